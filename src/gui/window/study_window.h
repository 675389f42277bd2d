#pragma once

#include "calculator.h"
#include "study/quantity_labels.h"
#include "study/sweep.h"
#include "study/sweep_plot.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;

namespace kallistor {

class MainWindow;

// The plot of the last sweep at the view's size, with a cursor that follows the
// mouse and, with the focus, the left and right arrow keys (Home, End: first and last
// point).
class SweepPlotView final : public QWidget {
public:
    explicit SweepPlotView(QWidget *parent = nullptr);

    // What to plot; none: a hint instead. The cursor goes, and the plot is current.
    void set_table(const SweepTable *table);
    // A plot that no longer shows what the study is set to (its value, range,
    // quantities or circuit changed) is drawn in grey under "Neu berechnen".
    void set_stale(bool stale);
    [[nodiscard]] bool stale() const { return stale_; }
    // Its name and text alternative in the language in use: the plot in words and
    // what the cursor reads.
    void retranslate();
    [[nodiscard]] std::optional<int> cursor() const { return cursor_; }
    void set_cursor(std::optional<int> row);
    // Where the last paint drew.
    [[nodiscard]] const DrawnPlot &drawn() const { return drawn_; }
    [[nodiscard]] PlotOptions options() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void describe();

    const SweepTable *table_ = nullptr;
    std::optional<int> cursor_;
    bool stale_ = false;
    DrawnPlot drawn_;
};

// Ansicht > Parameterstudie: one number of the main window's circuit moves over a
// range. A slider shows each of its values in the main window at once (report,
// phasor diagram, the number's panel), a drag being one step to undo; a sweep plots
// chosen results over the range, hands the star points' locus to the phasor
// diagram, and exports the plot (PNG, SVG) and its table (CSV). Non-modal, beside
// the main window.
class StudyWindow final : public QWidget {
public:
    explicit StudyWindow(MainWindow &main);

    // The main window's circuit changed (a recalculation, a wipe, undo, a language
    // switch): the choice of values follows it, keeping the chosen one while it is
    // still there. A change the slider made itself leaves everything as it is.
    void circuit_changed();
    // Every text of the window in the language in use.
    void retranslate();

    // The JSON paths the value choice offers, in its order, and the chosen one.
    [[nodiscard]] std::vector<std::string> paths() const;
    [[nodiscard]] std::string chosen_path() const;
    // Chooses the value at `path` (false: not offered) and resets the range to it.
    bool choose_path(std::string_view path);
    // The range as the fields say; none while range_problem (or the text of an end)
    // refuses it, with the reason beside the fields.
    [[nodiscard]] std::optional<SweepRange> range() const;
    [[nodiscard]] QString range_note() const;

    // The chosen quantities, in the list's order. Until quantities are chosen (here or
    // in the list), the study offers default_quantities of the main window's circuit.
    [[nodiscard]] std::vector<std::string> chosen_quantities() const;
    void choose_quantities(const std::vector<std::string> &names);

    // Runs the sweep over the range on the main window's circuit, plots it and
    // draws the locus into the phasor diagram (shown). False with the reason beside
    // the button when the range, the quantities or the circuit do not allow it.
    bool run_sweep();
    [[nodiscard]] const std::optional<SweepTable> &table() const { return table_; }
    [[nodiscard]] SweepPlotView &plot() const { return *plot_; }
    [[nodiscard]] QSlider &slider() const { return *slider_; }
    // The values the slider's positions stand for, and the one at `position` in the
    // unit of the value ("40 Ohm", "30°"); empty where the range has no such point.
    [[nodiscard]] const std::vector<double> &slider_values() const { return slider_values_; }
    [[nodiscard]] QString value_text(int position) const;
    [[nodiscard]] QString in_unit(double value) const;
    // What the study says about the slider's point and the sweep's refused points.
    [[nodiscard]] QString point_note() const;
    [[nodiscard]] QString sweep_note() const;

    // Write the plot (PNG at twice its pixels, SVG) or the table (CSV), the whole file
    // or nothing; false with the reason in `error`.
    bool export_png(const QString &path, QString &error) const;
    bool export_svg(const QString &path, QString &error) const;
    bool export_csv(const QString &path, QString &error) const;
    // The buttons: ask for a file name and report a failure.
    void save_png();
    void save_svg();
    void save_csv();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A window shown again catches up with the circuit it did not follow while hidden.
    void showEvent(QShowEvent *event) override;

private:
    void fill_paths();
    void path_chosen();
    void range_changed();
    // Why the fields' range cannot be swept, in the language in use.
    [[nodiscard]] QString range_reason() const;
    void update_sweep_note();
    void slider_moved(int position);
    void end_gesture();
    void fill_quantities();
    void label_quantities();
    void name_slider();
    // Ticks the quantities of `names` in the list, and no other.
    void check_quantities(const std::vector<std::string> &names);
    void quantities_changed();
    // Marks the plot stale when the settings or the circuit differ from its sweep's.
    void update_stale();
    // The main window's circuit without the swept number: what a sweep along `path`
    // does not change.
    [[nodiscard]] nlohmann::json circuit_apart_from(std::string_view path) const;
    void update_controls();
    void save_as(const QString &suffix, const QString &filter,
                 const std::function<bool(const QString &, QString &)> &write);
    [[nodiscard]] std::optional<double> current_value() const;
    [[nodiscard]] Selection selection() const;

    MainWindow &main_;
    Calculator start_up_;
    // The circuit the slider moves from: the main window's when the slider was taken.
    nlohmann::json base_;
    std::vector<double> slider_values_;
    bool gesture_ = false;  // a drag or a run of keys on the slider is going on
    bool joins_ = false;    // the next point joins the step of the last one
    bool applying_ = false; // the slider is changing the main window
    std::optional<SweepTable> table_;
    nlohmann::json swept_circuit_; // circuit_apart_from the table's path at the sweep
    // The person has chosen quantities: the defaults no longer follow the circuit.
    bool quantities_chosen_ = false;
    QString folder_; // where the last export went
    // Brings the study back to the front once the phasor window it has just shown is
    // mapped (see run_sweep).
    QTimer front_timer_;

    QGroupBox *value_group_;
    QLabel *path_label_;
    QComboBox *path_box_;
    QLabel *from_label_;
    QLineEdit *from_edit_;
    QLabel *to_label_;
    QLineEdit *to_edit_;
    QLabel *points_label_;
    QSpinBox *points_box_;
    QCheckBox *log_box_;
    QLabel *range_note_;
    QLabel *slider_label_;
    QSlider *slider_;
    QLabel *slider_value_;
    QLabel *point_note_;
    QGroupBox *sweep_group_;
    QListWidget *quantity_list_;
    QLabel *plot_note_;
    QPushButton *run_button_;
    QLabel *sweep_note_;
    SweepPlotView *plot_;
    QPushButton *png_button_;
    QPushButton *svg_button_;
    QPushButton *csv_button_;
};

} // namespace kallistor
