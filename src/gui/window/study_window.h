#pragma once

#include "calculator.h"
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

// The name a person reads for the number at `path` of the circuit file `document`, in
// the language in use: "Verbraucher A: Z_1 Realteil (Ohm)", "Leitung: Z_N
// Imaginärteil (Ohm)", "Quelle U_q2: Winkel (°)", a delta's branches as 12, 23, 31.
// The path itself for a number it does not know.
[[nodiscard]] std::string number_label(const nlohmann::json &document, std::string_view path);

// The quantities a sweep can plot: every result's magnitude ("I_N.abs", "U_SPA.abs",
// ...) and the unbalance factors, in the order of quantity_names().
[[nodiscard]] std::vector<std::string> plottable_quantities();

// A start for the range of a number: half to twice its value, an angle 90° either
// side, up to 1 for a power factor or an efficiency, -100 ... 100 for an imaginary
// part of zero, 0 ... 1 for another zero.
[[nodiscard]] SweepRange default_range(std::string_view path, double value);

// The plot of the last sweep at the view's size, with a cursor that follows the
// mouse and, with the focus, the left and right arrow keys (Home, End: first and last
// point).
class SweepPlotView final : public QWidget {
public:
    explicit SweepPlotView(QWidget *parent = nullptr);

    // What to plot; none: a hint instead. The cursor goes.
    void set_table(const SweepTable *table);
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
    const SweepTable *table_ = nullptr;
    std::optional<int> cursor_;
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

    // The chosen quantities, in the list's order.
    [[nodiscard]] std::vector<std::string> chosen_quantities() const;
    void choose_quantities(const std::vector<std::string> &names);

    // Runs the sweep over the range on the main window's circuit, plots it and
    // draws the locus into the phasor diagram (shown). False with the reason beside
    // the button when the range, the quantities or the circuit do not allow it.
    bool run_sweep();
    [[nodiscard]] const std::optional<SweepTable> &table() const { return table_; }
    [[nodiscard]] SweepPlotView &plot() const { return *plot_; }
    [[nodiscard]] QSlider &slider() const { return *slider_; }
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
    void quantities_changed();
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
