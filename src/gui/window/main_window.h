#pragma once

#include "window/form1.h"
#include "window/language_choice.h"

#include <QMainWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <string>

class QAction;
class QMenu;
class QSettings;

namespace kallistor {

class PhasorWindow;
class StudyWindow;

// The program's window: the menu bar above the fixed client area of TForm1 (or, on a
// screen too small for it, above a scroll area holding it), the circuit file the
// window shows, and whether it has changes not yet saved.
//
// A change is unsaved when the circuit file the window would write differs from the
// one last opened or saved, or when an edit field holds typed text not yet
// committed. Saving first commits the field being typed in, as leaving it would; a
// text the field refuses stops the saving, so nothing typed is lost silently. A
// consumer whose entry is still running is saved with the values committed so far
// and opens converted.
class MainWindow final : public QMainWindow {
public:
    // `available` is the screen's area for windows; `settings` keeps the recent files
    // (the application's settings when null).
    MainWindow(std::unique_ptr<TForm1> form, QSize available, QSettings *settings = nullptr);
    ~MainWindow() override;

    [[nodiscard]] TForm1 &form() const { return *form_; }
    [[nodiscard]] const QString &file_path() const { return file_path_; }
    [[nodiscard]] bool has_unsaved_changes() const;
    [[nodiscard]] QStringList recent_files() const;
    [[nodiscard]] QAction &action(const QString &object_name) const;

    // The menu entries, each asking before unsaved changes would be lost. They return
    // false when the user cancelled or the file could not be read or written (the
    // reason has been shown).
    void new_circuit();
    bool open();
    bool open_file(const QString &path);
    bool save();
    bool save_as();
    bool save_to(const QString &path);
    void export_picture(const QString &format); // "pdf", "png", "svg", "txt"
    void print();
    void copy_report();
    // Bearbeiten > Rückgängig / Wiederherstellen: one step of the window's history.
    void undo();
    void redo();
    void show_about();
    // Shows the phasor diagram's window (made on first use) and brings it to the front.
    void show_phasors();
    // The phasor diagram's window; null until it was first shown.
    [[nodiscard]] PhasorWindow *phasor_window() const { return phasors_; }
    // Ansicht > Parameterstudie: shows the study's window (made on first use, placed
    // so that the report stays in view: see place_clear_of) and brings it to the front.
    void show_study();
    // The report's rows as the screen shows them, in screen coordinates; empty while
    // none of them is in view.
    [[nodiscard]] QRect report_on_screen() const;
    // The parameter study's window; null until it was first shown.
    [[nodiscard]] StudyWindow *study_window() const { return study_; }

    // The report as kallistor-calc prints it: empty while no results are on show.
    [[nodiscard]] std::string report_text() const;

    // Commits every edit field holding typed text, as leaving it would; false when one
    // refused its text (the field has said why).
    bool commit_typed_fields();

    // Updates the title (file name and "*") to the current state.
    void refresh_title();

    // Ansicht > Sprache: remembers the choice and shows the window in its language at
    // once, the phasor window too, keeping the circuit, its file and whether it has
    // unsaved changes; the undo history starts afresh.
    void choose_language(LanguageChoice choice);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build_menus();
    // Makes the keys of the menu entries that act from every window (F1, undo, redo,
    // save) work in `window` too (none: nothing to do).
    void share_keys(QWidget *window);
    // The menu entries in the language in use.
    void retranslate_menus();
    void show_in_language_in_use();
    void rebuild_recent_menu();
    void remember_recent(const QString &path);
    // Asks about unsaved changes; true when the window may go on (saved or discarded).
    bool may_discard_changes();
    void mark_saved();
    void update_phasors();
    // What follows every recalculation and wipe of the results: the phasor diagram
    // and the study's choice of values.
    void results_changed();
    void update_undo_actions();
    void place_phasors();
    void place_study();
    [[nodiscard]] QString document_name() const;
    [[nodiscard]] QString suggested_path(const QString &suffix) const;

    TForm1 *form_;
    QSettings *settings_;
    std::unique_ptr<QSettings> own_settings_;
    QString file_path_;
    std::string saved_circuit_;
    QMenu *recent_menu_ = nullptr;
    QAction *undo_action_ = nullptr;
    QAction *redo_action_ = nullptr;
    PhasorWindow *phasors_ = nullptr;
    StudyWindow *study_ = nullptr;
    // Brings the title up to date once the events of a key or click are through.
    QTimer title_refresh_;
    QString program_title_;
    QSize available_; // the screen's area for windows, given at construction
    Language language_shown_ = Language::german;
};

// The window title for a file (empty: not yet saved) and the program's own title.
[[nodiscard]] QString window_title(const QString &file_path, const QString &program_title);

} // namespace kallistor
