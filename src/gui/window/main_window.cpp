/*
 * Wraps the form in a main window that adds menus, files, printing, export, a language switch and
 * the phasor and study windows. The form holds the circuit and its undo history and reports back
 * through two callbacks: on_results_changed refreshes the other windows, on_history_changed the
 * undo and redo entries. Unsaved changes are found by comparing the circuit's file text with
 * saved_circuit_, so loading and saving both renew that text. New, open, a recent file and closing
 * ask may_discard_changes first. A language switch replaces the whole form, after which form_ and
 * both callbacks have to be set again.
 */
#include "window/main_window.h"

#include "files/circuit_file.h"
#include "files/file_io.h"
#include "language/language.h"
#include "painting/report_grid.h"
#include "painting/report_text.h"
#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/message.h"
#include "window/client_export.h"
#include "window/language_choice.h"
#include "window/manual_window.h"
#include "window/phasor_window.h"
#include "window/screen_fit.h"
#include "window/study_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QTimer>

#include <utility>
#include <vector>

namespace kallistor {

namespace {

// The recent menu uses an entry's number as its mnemonic, of which only the first digit counts:
// beyond nine, entry 10 would share the key of entry 1.
constexpr int recent_file_count = 5;
const QString recent_files_key = QStringLiteral("recent_files");
const QString main_geometry_key = QStringLiteral("main_window/geometry");
const QString phasor_geometry_key = QStringLiteral("phasor_window/geometry");
const QString study_geometry_key = QStringLiteral("study_window/geometry");
// The menu entries keep their German text here, to be shown in the language in use.
constexpr char german_text_property[] = "kallistor_german_text";
// The menu entries whose keys work in every window of the program, on the main
// window's circuit: the manual, undo, redo and saving.
constexpr std::array<const char *, 4> keys_of_every_window{"action_manual", "action_undo",
                                                           "action_redo", "action_save"};

// `key` goes into the action's object name and into the call of export_picture, `suffix` selects
// the writer and completes the suggested file name. `menu_text` and `filter` are German and
// translated when they are shown.
struct ExportFormat {
    const char *key;
    const char *menu_text;
    const char *suffix;
    const char *filter;
};

constexpr std::array<ExportFormat, 4> export_formats{{
    {"pdf", "&PDF ...", "pdf", I18N_NOOP("PDF-Dokumente (*.pdf)")},
    {"png", "P&NG ...", "png", I18N_NOOP("PNG-Bilder (*.png)")},
    {"svg", "&SVG ...", "svg", I18N_NOOP("SVG-Bilder (*.svg)")},
    {"txt", "&Text ...", "txt", I18N_NOOP("Textdateien (*.txt)")},
}};

QString circuit_filter()
{
    return to_qstring(i18n("Kallistor-Schaltungen (*.json);;Alle Dateien (*)"));
}

QString untitled()
{
    return to_qstring(i18n("Unbenannt"));
}

// Copying and exporting the report need one; it exists once both consumers are entered.
void say_no_report_yet()
{
    show_message(MessageKind::information,
                 i18n("Es gibt noch keinen Bericht: vor der Berechnung müssen beide Verbraucher "
                      "bearbeitet sein."));
}

void show_error(const QString &text)
{
    show_message(MessageKind::error, text.toStdString());
}

} // namespace

QString window_title(const QString &file_path, const QString &program_title)
{
    const QString name = file_path.isEmpty() ? untitled() : QFileInfo(file_path).fileName();
    // Qt shows its modified mark at "[*]" while setWindowModified is on. "/tmp/netz.json" with the
    // title "Kallistor" gives "netz.json[*] – Kallistor". Both values go in with one call of arg,
    // so a "%2" inside a file name is not replaced.
    return QStringLiteral("%1[*] – %2").arg(name, program_title);
}

// form_ is taken from the unique_ptr before main_window receives the form, and stays a plain
// pointer to a widget that the central widget's tree owns. `available` is the room that the menu
// bar and the client area share.
MainWindow::MainWindow(std::unique_ptr<TForm1> form, QSize available, QSettings *settings)
    : form_(form.get()), settings_(settings), available_(available),
      language_shown_(language_in_use())
{
    setObjectName(QStringLiteral("MainWindow"));
    // Settings passed in are not owned and have to outlive the window, which writes to them up to
    // its closing. With null the window makes and owns its own.
    if (!settings_) {
        own_settings_ = std::make_unique<QSettings>();
        settings_ = own_settings_.get();
    }
    program_title_ = form_->windowTitle();
    setWindowIcon(QApplication::windowIcon());
    // The menus come first, because their height is taken off the room for the form: 1000 pixels
    // less a bar of 30 leave 970. This also creates the undo and redo actions that
    // update_undo_actions needs further down.
    build_menus();
    const int menu_height = menuBar()->sizeHint().height();
    std::unique_ptr<QWidget> central =
        main_window(std::move(form), available - QSize(0, menu_height));
    setCentralWidget(central.release());
    // A single shot of 0 ms fires once the event loop gets back to it, and starting it again while
    // it waits still gives one refresh, so a burst of key events costs one comparison of the
    // circuit.
    title_refresh_.setSingleShot(true);
    title_refresh_.setInterval(0);
    connect(&title_refresh_, &QTimer::timeout, this, &MainWindow::refresh_title);
    // The circuit shown at the start counts as saved: closing an untouched window asks nothing.
    mark_saved();
    form_->on_results_changed = [this] { results_changed(); };
    form_->on_history_changed = [this] { update_undo_actions(); };
    update_undo_actions();
    const QByteArray saved = settings_->value(main_geometry_key).toByteArray();
    if (!saved.isEmpty())
        restoreGeometry(saved);
    // Installed on the application, the filter sees events of the edit fields and the other
    // windows as well, not just those of the main window itself.
    qApp->installEventFilter(this);
}

// Child widgets are destroyed by the base class, after this class's members are gone. Events or
// callbacks arriving then would use those members, so the filter and both callbacks are taken off
// first.
MainWindow::~MainWindow()
{
    qApp->removeEventFilter(this);
    form_->on_results_changed = nullptr;
    form_->on_history_changed = nullptr;
}

namespace {

// A window's frame is the main window's guess until the window manager has framed it
// (and may then be larger: the main window has no borders when it fills the screen).
// Once it has, the window is brought onto the screen whole.
void keep_on_screen_when_framed(QWidget &window)
{
    constexpr int framed_after = 300; // ms after a window is shown
    // The window is also the timer's context object, so the call is dropped if the window is
    // destroyed within the 300 ms.
    QTimer::singleShot(framed_after, &window, [&window] { keep_on_screen(window); });
}

} // namespace

// While the window exists, further calls only bring it to the front. On creation a saved geometry
// wins, and place_phasors steps in when there is none or Qt cannot restore it.
void MainWindow::show_phasors()
{
    if (!phasors_) {
        phasors_ = new PhasorWindow(this);
        phasors_->setWindowIcon(windowIcon());
        share_keys(phasors_);
        const QByteArray saved = settings_->value(phasor_geometry_key).toByteArray();
        if (saved.isEmpty() || !phasors_->restoreGeometry(saved))
            place_phasors();
        // A window opened later has missed the earlier result changes, so it gets the current
        // state once here.
        update_phasors();
    }
    phasors_->show();
    phasors_->raise();
    phasors_->activateWindow();
    keep_on_screen_when_framed(*phasors_);
}

void MainWindow::show_study()
{
    if (!study_) {
        study_ = new StudyWindow(*this);
        study_->setWindowIcon(windowIcon());
        share_keys(study_);
        const QByteArray saved = settings_->value(study_geometry_key).toByteArray();
        if (saved.isEmpty() || !study_->restoreGeometry(saved))
            place_study();
    }
    study_->show();
    study_->raise();
    study_->activateWindow();
    keep_on_screen_when_framed(*study_);
}

// Gives the visible part of the report in screen coordinates. The form may lie in a scroll area,
// so its rows are mapped from the form and then cut to the view; rows scrolled out of sight give
// an empty rectangle.
QRect MainWindow::report_on_screen() const
{
    // The corner points of a QRect are inclusive, hence the -1: rows running from 400 to 600 give
    // a last line of 599 and a height of 200.
    const QRect rows(QPoint(0, report_rows.front()),
                     QPoint(form_->width() - 1, report_rows.back() - 1));
    const QWidget *view = centralWidget(); // the form, or the scroll area showing it
    return QRect(form_->mapToGlobal(rows.topLeft()), rows.size())
        .intersected(QRect(view->mapToGlobal(QPoint(0, 0)), view->size()));
}

// Where the report stays in view while the slider moves the circuit; on a screen too
// small for that, over the phasor window (or where it would open) rather than the
// report.
void MainWindow::place_study()
{
    const QScreen *shown_on = screen();
    if (!shown_on)
        return;
    const QRect outer = frameGeometry();
    // Places are worked out for whole frames, while resize sets the content, so the frame is added
    // first and taken off again at the end. An outer size of 1010 × 640 around 1000 × 600 gives a
    // frame of 10 × 40; a place of 410 × 340 then leaves a content of 400 × 300. move takes the
    // frame's corner and needs no correction.
    const QSize frame = outer.size() - geometry().size();
    const QRect available = shown_on->availableGeometry();
    const QSize least = study_->minimumSizeHint() + frame;
    const QRect phasors = phasors_ && phasors_->isVisible() ? phasors_->frameGeometry()
                                                            : place_beside(outer, least, available);
    const QRect place = place_clear_of(outer, report_on_screen(), study_->size() + frame, least,
                                       available, phasors);
    study_->resize(place.size() - frame);
    study_->move(place.topLeft());
}

void MainWindow::results_changed()
{
    update_phasors();
    // Either window may never have been opened. update_phasors tests for its own.
    if (study_)
        study_->circuit_changed();
}

// Beside the main window where the screen has room, and on the screen whole: the
// window's frame as the main window's frame is.
void MainWindow::place_phasors()
{
    const QScreen *shown_on = screen();
    if (!shown_on)
        return;
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    const QSize frame(outer.width() - inner.width(), outer.height() - inner.height());
    // The larger value counts in each direction: a size of 300 × 500 against a minimum hint of 400
    // × 350 asks for 400 × 500, plus the frame.
    const QSize wanted = phasors_->size().expandedTo(phasors_->minimumSizeHint()) + frame;
    const QRect place = place_beside(outer, wanted, shown_on->availableGeometry());
    phasors_->resize(place.size() - frame);
    phasors_->move(place.topLeft());
}

// The diagram follows the report: the results of each recalculation, nothing once
// they are wiped.
void MainWindow::update_phasors()
{
    if (!phasors_)
        return;
    if (form_->results_shown())
        phasors_->show_results(form_->circuit(), form_->solution());
    else
        phasors_->clear_results();
}

// The reference is valid whenever the call returns, because qFatal ends the program for an unknown
// name. build_menus looks up all of keys_of_every_window, so a misspelt name there shows at
// start-up.
QAction &MainWindow::action(const QString &object_name) const
{
    auto *found = findChild<QAction *>(object_name);
    if (!found)
        qFatal("the window has no action named %s", qPrintable(object_name));
    return *found;
}

// Every menu, action and group made here is owned by its Qt parent, which the
// analyzer cannot see.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
void MainWindow::build_menus()
{
    // Each entry keeps its German text: retranslate_menus shows it in the language in use.
    auto add = [this](QMenu *menu, const char *name, const char *text, auto handler,
                      const QKeySequence &shortcut = {}) {
        QAction *entry = menu->addAction(shown(text));
        // action() finds the entry by this name, so renaming one that keys_of_every_window lists
        // means changing both places.
        entry->setObjectName(QString::fromLatin1(name));
        entry->setProperty(german_text_property, QByteArray(text));
        if (!shortcut.isEmpty())
            entry->setShortcut(shortcut);
        connect(entry, &QAction::triggered, this, handler);
        return entry;
    };
    auto add_menu = [](auto *parent, const char *name, const char *text) {
        QMenu *menu = parent->addMenu(shown(text));
        menu->setObjectName(QString::fromLatin1(name));
        // The title of a menu is the text of its menuAction. With the German text stored there,
        // retranslate_menus treats menus and entries alike. `parent` may be the menu bar or
        // another menu, hence the generic parameter.
        menu->menuAction()->setProperty(german_text_property, QByteArray(text));
        return menu;
    };

    QMenu *file = add_menu(menuBar(), "menu_file", I18N_NOOP("&Datei"));
    add(file, "action_new", I18N_NOOP("&Neu"), [this] { new_circuit(); }, QKeySequence::New);
    add(file, "action_open", I18N_NOOP("Ö&ffnen ..."), [this] { open(); }, QKeySequence::Open);
    recent_menu_ = add_menu(file, "menu_recent", I18N_NOOP("&Zuletzt geöffnet"));
    file->addSeparator();
    add(file, "action_save", I18N_NOOP("&Speichern"), [this] { save(); }, QKeySequence::Save);
    // Some desktops define no key for "save as"; the common one stands in.
    const QKeySequence save_as_key = QKeySequence(QKeySequence::SaveAs).isEmpty()
                                         ? QKeySequence(QStringLiteral("Ctrl+Shift+S"))
                                         : QKeySequence(QKeySequence::SaveAs);
    add(file, "action_save_as", I18N_NOOP("Speichern &unter ..."), [this] { save_as(); },
        save_as_key);
    QMenu *exports = add_menu(file, "menu_export", I18N_NOOP("&Exportieren"));
    for (const ExportFormat &format : export_formats) {
        const QString key = QString::fromLatin1(format.key);
        // The joined name is a temporary that lives until the end of this statement; `add` copies
        // it into the object name before that.
        add(exports, (std::string("action_export_") + format.key).c_str(), format.menu_text,
            [this, key] { export_picture(key); });
    }
    add(file, "action_print", I18N_NOOP("&Drucken ..."), [this] { print(); },
        QKeySequence::Print);
    file->addSeparator();
    // Quitting goes through close(), and so through closeEvent with its question about unsaved
    // changes and its saving of the geometry.
    add(file, "action_quit", I18N_NOOP("&Beenden"), [this] { close(); }, QKeySequence::Quit);

    QMenu *edit = add_menu(menuBar(), "menu_edit", I18N_NOOP("&Bearbeiten"));
    // Inside an edit field these keys undo and redo its typing, as everywhere. Their
    // texts name the step (update_undo_actions).
    undo_action_ = add(edit, "action_undo", "", [this] { undo(); }, QKeySequence::Undo);
    redo_action_ = add(edit, "action_redo", "", [this] { redo(); });
    // An invalid QVariant removes the property that `add` has set. retranslate_menus then passes
    // these two by, which leaves their texts to update_undo_actions.
    for (QAction *step : {undo_action_, redo_action_})
        step->setProperty(german_text_property, QVariant());
    // The platform's own keys come first and the two common ones are added only where absent. A
    // platform that defines just Ctrl+Shift+Z ends up with Ctrl+Shift+Z and Ctrl+Y.
    QList<QKeySequence> redo_keys = QKeySequence::keyBindings(QKeySequence::Redo);
    for (const QKeySequence &key :
         {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))})
        if (!redo_keys.contains(key))
            redo_keys.append(key);
    redo_action_->setShortcuts(redo_keys);
    edit->addSeparator();
    add(edit, "action_copy_report", I18N_NOOP("Bericht &kopieren"), [this] { copy_report(); },
        QKeySequence::Copy);

    QMenu *view = add_menu(menuBar(), "menu_view", I18N_NOOP("&Ansicht"));
    add(view, "action_phasors", I18N_NOOP("&Zeigerdiagramm"), [this] { show_phasors(); },
        QKeySequence(QStringLiteral("Ctrl+D")));
    add(view, "action_study", I18N_NOOP("&Parameterstudie"), [this] { show_study(); });
    // The names of the languages read the same in every language, so that a person
    // who cannot read the one on show still finds their own.
    QMenu *languages = add_menu(view, "menu_language", I18N_NOOP("&Sprache"));
    auto *exclusive = new QActionGroup(languages);
    struct LanguageEntry {
        const char *name;
        const char *text;
        LanguageChoice choice;
    };
    for (const LanguageEntry &entry : {LanguageEntry{"action_language_de", "&Deutsch",
                                                     LanguageChoice::german},
                                       LanguageEntry{"action_language_en", "&English",
                                                     LanguageChoice::english},
                                       LanguageEntry{"action_language_system",
                                                     I18N_NOOP("&Wie das System"),
                                                     LanguageChoice::system}}) {
        const LanguageChoice choice = entry.choice;
        QAction *item = add(languages, entry.name, entry.text,
                            [this, choice] { choose_language(choice); });
        item->setCheckable(true);
        // The check mark follows the stored choice, not the language on show: "system" stays
        // checked while the environment gives German.
        item->setChecked(choice == remembered_language(*settings_));
        exclusive->addAction(item);
    }

    QMenu *help = add_menu(menuBar(), "menu_help", I18N_NOOP("&Hilfe"));
    const auto manual = [this] { share_keys(show_manual(this)); };
    add(help, "action_manual", I18N_NOOP("&Handbuch"), manual, QKeySequence::HelpContents);
    add(help, "action_shortcuts", I18N_NOOP("&Tastenkürzel"),
        [this] { share_keys(show_shortcuts(this)); });
    help->addSeparator();
    add(help, "action_about", I18N_NOOP("Über &Kallistor"), [this] { show_about(); });

    // Has to stay behind the creation of all entries, since action() ends the program for a name
    // it does not find.
    for (const char *name : keys_of_every_window)
        action(QString::fromLatin1(name)).setProperty(every_window_property, true);

    rebuild_recent_menu();
}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

// The actions are the main window's: added to another window, their keys work there
// as well (a window shortcut works in every window its action was added to).
void MainWindow::share_keys(QWidget *window)
{
    // The results of show_manual and show_shortcuts are passed in untested, so null is accepted
    // and does nothing.
    if (!window)
        return;
    // Qt does not list an action twice in the same widget, so this may run again each time the
    // manual is opened.
    for (const char *name : keys_of_every_window)
        window->addAction(&action(QString::fromLatin1(name)));
}

void MainWindow::retranslate_menus()
{
    for (QAction *entry : findChildren<QAction *>()) {
        const QVariant german = entry->property(german_text_property);
        // Entries without a stored German text keep what they show, such as the recent files,
        // whose texts are file names.
        if (german.isValid())
            entry->setText(shown(german.toByteArray().constData()));
    }
    update_undo_actions();
}

void MainWindow::choose_language(LanguageChoice choice)
{
    // Stored before it is applied, so the choice is kept even if the English texts are not found.
    remember_language(*settings_, choice);
    const Language wanted = language_of(choice);
    const bool found = apply_language(wanted);
    // Compares languages, not choices: going from "de" to "system" in a German environment changes
    // the setting but leaves the form as it is.
    if (wanted != language_shown_)
        show_in_language_in_use();
    if (!found)
        show_message(MessageKind::error,
                     i18n("Die englischen Texte wurden nicht gefunden: das Programm bleibt "
                          "deutsch."));
}

// The client area is made afresh in the new language from the state of the old one
// (circuit, entries, what is on show), with a new undo history: the kept steps hold
// their texts in the old language. The circuit, its file and whether it has unsaved
// changes stay as they are.
void MainWindow::show_in_language_in_use()
{
    language_shown_ = language_in_use();
    auto fresh = std::make_unique<TForm1>(nullptr, false);
    // Has to run while form_ still points to the old form, whose state it takes. The widget it
    // returns goes to settle_focus once the new form is in place.
    QWidget *const focus = fresh->take_over(*form_);
    // The old form outlives this call. With its callbacks left on, it could still report changes
    // to a window whose form_ already points elsewhere.
    form_->on_results_changed = nullptr;
    form_->on_history_changed = nullptr;
    form_ = fresh.get();
    program_title_ = form_->windowTitle();
    const int menu_height = menuBar()->sizeHint().height();
    std::unique_ptr<QWidget> central =
        main_window(std::move(fresh), available_ - QSize(0, menu_height));
    // The old client area is hidden now and goes once the event that switched is
    // through.
    setCentralWidget(central.release());
    centralWidget()->show();
    // The callbacks are attached only after the exchange, so the new form's earlier changes were
    // not reported. The calls below make up for that: retranslate_menus ends with the undo
    // entries, and both other windows are brought up to date by hand.
    form_->on_results_changed = [this] { results_changed(); };
    form_->on_history_changed = [this] { update_undo_actions(); };
    form_->settle_focus(focus);
    retranslate_menus();
    if (phasors_) {
        phasors_->retranslate();
        update_phasors();
    }
    if (study_) {
        study_->retranslate();
        study_->circuit_changed();
    }
    refresh_title();
}

QStringList MainWindow::recent_files() const
{
    return settings_->value(recent_files_key).toStringList();
}

// Keeps the newest path first and each path once. With a, b, c, d, e stored, opening c gives c, a,
// b, d, e, and opening f gives f, a, b, c, d. Paths are made absolute before the comparison, so a
// relative path finds its earlier entry.
void MainWindow::remember_recent(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList files = recent_files();
    files.removeAll(absolute);
    files.prepend(absolute);
    while (files.size() > recent_file_count)
        files.removeLast();
    settings_->setValue(recent_files_key, files);
    rebuild_recent_menu();
}

void MainWindow::rebuild_recent_menu()
{
    recent_menu_->clear();
    const QStringList files = recent_files();
    recent_menu_->setEnabled(!files.isEmpty());
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString &path = files[i];
        QAction *entry = recent_menu_->addAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(path).fileName()));
        entry->setObjectName(QStringLiteral("action_recent_%1").arg(i + 1));
        entry->setToolTip(QDir::toNativeSeparators(path));
        entry->setStatusTip(QDir::toNativeSeparators(path));
        // The path is captured as a copy, because `files` is gone by the time the entry is
        // clicked.
        connect(entry, &QAction::triggered, this, [this, path] {
            if (may_discard_changes())
                open_file(path);
        });
    }
}

// Text typed into a field but not yet entered counts as a change too, unless the field is hidden
// or read-only. The circuit itself is compared by its file text, so a value changed and then
// changed back leaves nothing unsaved.
bool MainWindow::has_unsaved_changes() const
{
    for (const Edit *field : form_->findChildren<Edit *>()) {
        if (field->isModified() && field->isVisible() && !field->isReadOnly())
            return true;
    }
    return write_circuit(form_->calculator()) != saved_circuit_;
}

QString MainWindow::document_name() const
{
    return file_path_.isEmpty() ? untitled() : QFileInfo(file_path_).fileName();
}

void MainWindow::refresh_title()
{
    setWindowTitle(window_title(file_path_, program_title_));
    setWindowModified(has_unsaved_changes());
}

void MainWindow::mark_saved()
{
    // To be called after the circuit and file_path_ are both final, since it also renews the title
    // from them.
    saved_circuit_ = write_circuit(form_->calculator());
    refresh_title();
}

// Any key or click may change the circuit or type into a field: the title catches up
// once the event has been handled.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The phasor window's place and size are remembered whenever it goes away.
    if (phasors_ && watched == phasors_ && event->type() == QEvent::Hide)
        settings_->setValue(phasor_geometry_key, phasors_->saveGeometry());
    if (study_ && watched == study_ && event->type() == QEvent::Hide)
        settings_->setValue(study_geometry_key, study_->saveGeometry());
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusOut:
        // The watched object has not handled the event yet, so comparing the circuit right here
        // would still see the old state.
        title_refresh_.start();
        break;
    default:
        break;
    }
    // The filter only watches; it holds no event back on its own account.
    return QMainWindow::eventFilter(watched, event);
}

// The field being typed in first, then any other field showing typed text (undo can
// bring back a text that was refused and left standing), each as leaving it would:
// one step to undo.
bool MainWindow::commit_typed_fields()
{
    // Just candidates are gathered here. Whether a field is modified and visible is tested when
    // its turn comes, because the on_exit of an earlier field may have changed the others.
    std::vector<Edit *> typed;
    if (auto *focused = dynamic_cast<Edit *>(QApplication::focusWidget());
        focused && form_->isAncestorOf(focused))
        typed.push_back(focused);
    for (Edit *field : form_->findChildren<Edit *>())
        if (field != QApplication::focusWidget())
            typed.push_back(field);
    for (Edit *field : typed) {
        if (!field->isModified() || !field->isVisible() || field->isReadOnly())
            continue;
        if (field->on_exit)
            field->on_exit(*field);
        // A field still modified after its on_exit has not accepted the text. The false return
        // makes save_as and save_to give up, while fields handled before it stay entered.
        if (field->isModified())
            return false;
    }
    return true;
}

void MainWindow::undo()
{
    form_->undo();
    // A step may lead back to the saved circuit or away from it, so the modified mark is worked
    // out again.
    refresh_title();
}

void MainWindow::redo()
{
    form_->redo();
    refresh_title();
}

void MainWindow::update_undo_actions()
{
    const auto &history = form_->history();
    // The history keeps the German names of its steps.
    const auto entry_text = [](const char *verb, const char *verb_with_step,
                               const std::string &step) {
        // Without a step name the plain verb is shown. Otherwise the German name serves as the key
        // for its translation and fills the "%1": a step named "X" gives "&Rückgängig: X" in
        // German.
        if (step.empty())
            return shown(verb);
        return to_qstring(fill_in(i18n(verb_with_step), {i18n(step.c_str())}));
    };
    undo_action_->setEnabled(history.can_undo());
    undo_action_->setText(
        entry_text(I18N_NOOP("&Rückgängig"), I18N_NOOP("&Rückgängig: %1"), history.undo_name()));
    redo_action_->setEnabled(history.can_redo());
    redo_action_->setText(entry_text(I18N_NOOP("&Wiederherstellen"),
                                     I18N_NOOP("&Wiederherstellen: %1"), history.redo_name()));
}

// True means the caller may go on and replace the circuit. The result of save() is passed on, so a
// refused entry, a file dialog left without a path or a failed write also keeps the circuit.
bool MainWindow::may_discard_changes()
{
    if (!has_unsaved_changes())
        return true;
    switch (ask_save_changes(this, document_name())) {
    case SaveChoice::save:
        return save();
    case SaveChoice::discard:
        return true;
    case SaveChoice::cancel:
        return false;
    }
    return false;
}

void MainWindow::new_circuit()
{
    if (!may_discard_changes())
        return;
    form_->load(start_up_calculator());
    // Cleared before mark_saved, which would otherwise put the old file's name in the title. With
    // no path, the next save asks for one.
    file_path_.clear();
    mark_saved();
}

bool MainWindow::open()
{
    if (!may_discard_changes())
        return false;
    const QString start = file_path_.isEmpty() ? QDir::homePath() : QFileInfo(file_path_).path();
    const QString path = choose_file(this, FileDialogKind::open, to_qstring(i18n("Schaltung öffnen")),
                                     start, circuit_filter());
    // An empty path means that no file was chosen; nothing is opened and no error is shown.
    return !path.isEmpty() && open_file(path);
}

// Does not ask about unsaved changes itself, so open() and the recent entries call
// may_discard_changes beforehand. The path, the recent list and the saved text change only once
// the circuit is loaded; a refused file leaves them as they were.
bool MainWindow::open_file(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const auto refuse = [&](const QString &reason) {
        show_error(to_qstring(i18n("Die Datei „%1“ kann nicht geöffnet werden.\r%2")).arg(name, reason));
        return false;
    };
    // Only a regular file: a FIFO or a device would hold the window up, or never end.
    const FileRead read = read_regular_file(QFile::encodeName(path).toStdString(),
                                            max_circuit_file_bytes);
    if (read.outcome == FileRead::Outcome::failed)
        return refuse(to_qstring(read.reason));
    if (read.outcome == FileRead::Outcome::too_large)
        return refuse(to_qstring(i18n("Sie ist mit %1 Bytes zu groß für eine Schaltung "
                            "(höchstens %2 Bytes)."))
                          .arg(read.size)
                          .arg(max_circuit_file_bytes));
    try {
        // The file is read into a separate Calculator, so an error thrown here comes before the
        // form is touched.
        Calculator loaded = read_circuit(read.bytes, start_up_calculator());
        form_->load(std::move(loaded));
    } catch (const CircuitFileError &error) {
        return refuse(to_qstring(error.what()));
    }
    file_path_ = QFileInfo(path).absoluteFilePath();
    remember_recent(file_path_);
    mark_saved();
    return true;
}

bool MainWindow::save()
{
    if (file_path_.isEmpty())
        return save_as();
    return save_to(file_path_);
}

QString MainWindow::suggested_path(const QString &suffix) const
{
    if (file_path_.isEmpty())
        return QDir(QDir::homePath())
            .filePath(QString::fromUtf8(i18nc("Dateiname", "Schaltung")) + QLatin1Char('.') +
                      suffix);
    const QFileInfo info(file_path_);
    // completeBaseName drops only the last suffix: "netz.v2.json" with the suffix "pdf" suggests
    // "netz.v2.pdf" in the same directory.
    return info.dir().filePath(info.completeBaseName() + QLatin1Char('.') + suffix);
}

bool MainWindow::save_as()
{
    // Done before the dialog, so that a refused entry stops the saving before a name is picked.
    // save_to repeats it because save() can call it directly.
    if (!commit_typed_fields())
        return false;
    const QString path =
        choose_file(this, FileDialogKind::save, to_qstring(i18n("Schaltung speichern")),
                    suggested_path(QStringLiteral("json")), circuit_filter(),
                    QStringLiteral("json"));
    return !path.isEmpty() && save_to(path);
}

bool MainWindow::save_to(const QString &path)
{
    if (!commit_typed_fields())
        return false;
    // Written out only after the typed fields are entered, so the file holds their values too.
    const std::string text = write_circuit(form_->calculator());
    QString error;
    // After a failed write the path, the recent list and saved_circuit_ stay unchanged, and the
    // circuit still counts as unsaved.
    if (!write_text_file(path, QByteArray::fromStdString(text), error)) {
        show_error(error);
        return false;
    }
    file_path_ = QFileInfo(path).absoluteFilePath();
    remember_recent(file_path_);
    // The very text that was written becomes the reference for later comparisons.
    saved_circuit_ = text;
    refresh_title();
    return true;
}

std::string MainWindow::report_text() const
{
    // copy_report takes the empty text as the sign that there is no report.
    if (!form_->results_shown())
        return {};
    const Solution &solution = form_->solution();
    // The qualification is needed: the member function of the same name hides the free one.
    return kallistor::report_text(form_->circuit(), solution, solution.messages);
}

void MainWindow::export_picture(const QString &format)
{
    const auto found = std::ranges::find_if(
        export_formats, [&](const ExportFormat &f) { return format == QLatin1String(f.key); });
    // A format name that the table does not hold is ignored without a message.
    if (found == export_formats.end())
        return;
    const QString suffix = QString::fromLatin1(found->suffix);
    // Only the text format needs results; the other formats are made from the form itself,
    // whatever it shows.
    if (suffix == QLatin1String("txt") && !form_->results_shown()) {
        say_no_report_yet();
        return;
    }
    const QString path = choose_file(this, FileDialogKind::save, to_qstring(i18n("Exportieren")),
                                     suggested_path(suffix), shown(found->filter), suffix);
    if (path.isEmpty())
        return;
    QString error;
    bool written = false;
    if (suffix == QLatin1String("pdf"))
        written = export_pdf(*form_, path, document_name(), error);
    else if (suffix == QLatin1String("png"))
        written = export_png(*form_, path, error);
    else if (suffix == QLatin1String("svg"))
        written = export_svg(*form_, path, error);
    else
        written = write_text_file(path, QByteArray::fromStdString(report_text()), error);
    if (!written)
        show_error(error);
}

void MainWindow::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog is made from the printer, so landscape A4 is what the dialog starts
    // with.
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(document_name());
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(to_qstring(i18n("Drucken")));
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!paint_client_page(*form_, printer, document_name()))
        show_error(to_qstring(i18n("Der Drucker kann nicht angesprochen werden.")));
}

void MainWindow::copy_report()
{
    const std::string text = report_text();
    if (text.empty()) {
        say_no_report_yet();
        return;
    }
    QApplication::clipboard()->setText(to_qstring(text));
}

// As QMessageBox::about shows it (the program's icon, one OK button), with the OK
// button's mnemonic.
void MainWindow::show_about()
{
    QMessageBox box(this);
    box.setWindowTitle(to_qstring(i18n("Über Kallistor")));
    const QIcon icon = box.windowIcon();
    // actualSize never returns more than the 64 × 64 asked for, but may return less: an icon that
    // exists only at 48 × 48 is shown at that size.
    if (!icon.isNull())
        box.setIconPixmap(icon.pixmap(icon.actualSize(QSize(64, 64))));
    box.setTextFormat(Qt::RichText);
    box.setText(
        to_qstring(
            i18n("<h3>Kallistor %1</h3>"
                 "<p>Berechnet ein Dreiphasennetz 230 V / 400 V, 50 Hz: drei Spannungsquellen, "
                 "eine Leitung mit drei oder vier Leitern (ideal oder mit Impedanzen) und zwei "
                 "Verbraucher A und B in Stern- oder Dreieckschaltung. Gezeigt werden alle Ströme, "
                 "Spannungen und Leistungen, die Knotenpotentiale und das Schaltbild.</p>"
                 "<p>Ohne Fenster rechnet <tt>kallistor-calc</tt> dieselben Schaltungen, etwa "
                 "<tt>kallistor-calc --json schaltung.json</tt>; <tt>kallistor-calc --help</tt> "
                 "nennt alle Möglichkeiten.</p>"))
            .arg(QApplication::applicationVersion()));
    box.setStandardButtons(QMessageBox::Ok);
    mark_ok_button(box);
    box.exec();
}

// An ignored event keeps the window open. The geometry is saved only when the window really
// closes, for the constructor to restore at the next start.
void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!may_discard_changes()) {
        event->ignore();
        return;
    }
    settings_->setValue(main_geometry_key, saveGeometry());
    event->accept();
}

} // namespace kallistor
