#pragma once

#include "circuit/circuit.h"
#include "painting/phasor_diagram.h"
#include "results/solution.h"

#include <QPointF>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPaintEvent;
class QPushButton;
class QTableWidget;

namespace kallistor {

// How far from an arrow's shaft the mouse may rest for its tooltip, px.
inline constexpr double phasor_tooltip_reach = 5;

// The arrows whose shaft passes within `reach` px of `point`, nearest first; among
// equally near ones (arrows drawn over each other) the one drawn last, on top, first.
[[nodiscard]] std::vector<const DrawnPhasor *> phasors_near(const std::vector<DrawnPhasor> &drawn,
                                                            QPointF point,
                                                            double reach = phasor_tooltip_reach);

// The tooltip at `point`: the nearest arrow's value, and below it those of the arrows
// lying on it (with an ideal line the sources and a consumer's star voltages are one
// and the same arrows); empty where no arrow is near.
[[nodiscard]] QString phasor_tooltip(const std::vector<DrawnPhasor> &drawn, QPointF point);

// The picture of the phasor window: paints the diagram at its own size on each paint
// event and keeps the arrows drawn for the tooltips.
class PhasorView final : public QWidget {
public:
    explicit PhasorView(QWidget *parent = nullptr);

    // What to paint; null circuit: no results, a hint instead.
    void set_results(const Circuit *circuit, const Solution *solution);
    void set_options(const PhasorOptions &options);
    // The star points' locus to draw with the results; null: none. The view keeps the
    // pointer, the caller the locus.
    void set_locus(const StarPointLocus *locus);

    [[nodiscard]] const std::vector<DrawnPhasor> &drawn() const { return drawn_; }
    // The options with this view's size.
    [[nodiscard]] PhasorOptions options() const;

    // The picture at this view's size through `painter`, which maps view pixels: the
    // same as on screen, also for a larger image or another device.
    std::vector<DrawnPhasor> paint_on(QPainter &painter) const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    const Circuit *circuit_ = nullptr;
    const Solution *solution_ = nullptr;
    PhasorOptions options_;
    const StarPointLocus *locus_ = nullptr;
    std::vector<DrawnPhasor> drawn_;
};

// The phasor diagram of the last results beside the table of sequence figures, in a
// window of its own: non-modal, resizable. A branch voltage outside the band of
// EN 50160 is marked in the picture (band_ink, a note in its tooltip) and in the table
// (its row tinted, "zu hoch" / "zu niedrig"); a line under the table counts them.
class PhasorWindow final : public QWidget {
public:
    explicit PhasorWindow(QWidget *parent = nullptr); // a top-level window titled "Zeigerdiagramm"

    // Shows the results of a recalculation; the window keeps its own copies. A
    // refused solution shows as a note in picture and table.
    void show_results(const Circuit &circuit, const Solution &solution);
    // An empty picture with a short hint and an empty table.
    void clear_results();
    // The star points' locus of a parameter study, drawn into the voltage panel (and
    // into the exports) until it is cleared or replaced; it stays while the results
    // change, so the slider's star point can be seen moving along it.
    void show_locus(const StarPointLocus &locus);
    void clear_locus();
    [[nodiscard]] const StarPointLocus &locus() const;
    [[nodiscard]] bool has_results() const { return circuit_.has_value(); }
    // Results with arrows to draw and export: not while a consumer stands refused,
    // when picture and table show a note instead.
    [[nodiscard]] bool has_diagram() const;

    // The arrows of the picture's last paint.
    [[nodiscard]] const std::vector<DrawnPhasor> &drawn() const;
    // The check boxes and the picture's size.
    [[nodiscard]] PhasorOptions options() const;
    [[nodiscard]] PhasorView &view() const { return *view_; }

    // Write the picture (paint_phasor_picture: the diagram at its size on screen with
    // its legend, and the sequence table when its check box is ticked), the whole file
    // or nothing. On failure they return false with the reason in `error`. The PNG has
    // twice the picture's pixels, so that it stays sharp when printed.
    bool export_png(const QString &path, QString &error);
    bool export_svg(const QString &path, QString &error);

    // Every text of the window in the language in use.
    void retranslate();

    // The buttons: ask for a file name and report a failure.
    void save_png();
    void save_svg();

private:
    void options_changed();
    void save_as(const QString &suffix, const QString &filter);
    void fill_table();
    void update_controls();

    std::optional<Circuit> circuit_;
    std::optional<Solution> solution_;
    StarPointLocus locus_;
    PhasorView *view_;
    QGroupBox *voltages_ = nullptr;
    QGroupBox *currents_ = nullptr;
    std::array<QCheckBox *, phasor_set_count> set_boxes_{};
    QTableWidget *table_;
    QLabel *band_note_; // under the table: how many branch voltages lie outside the band
    QCheckBox *table_box_; // the exports add the sequence table
    QPushButton *png_button_;
    QPushButton *svg_button_;
    QString folder_; // where the last picture was saved
};

} // namespace kallistor
