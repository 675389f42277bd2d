#pragma once

// The plot of a sweep: the chosen quantities against the swept value, painted on a
// core Canvas, so the window, its PNG and SVG exports and kallistor-calc --plot show
// the same picture.

#include "painting/canvas.h"
#include "painting/phasor_diagram.h"
#include "study/sweep.h"

#include <optional>
#include <string>
#include <vector>

namespace kallistor {

// A plot shows quantities of at most two units: the first unit chosen on the left
// axis, the second on the right one.
inline constexpr int max_plot_units = 2;

// Why `selection` cannot be plotted, in the language in use (empty: it can): more
// units than max_plot_units.
[[nodiscard]] std::string plot_problem(const Selection &selection);

struct PlotOptions {
    int width = 800; // px, the whole picture
    int height = 500;
    // The point whose values the cursor reads: a vertical line through it and a box
    // with the swept value and every quantity's value there. None: no cursor.
    std::optional<int> cursor;
};

// One axis as drawn: the values at its two ends. The x axis runs from `from` at the
// plotting area's left to `to` at its right, a y axis from `from` at the bottom to `to`
// at the top; a logarithmic axis is even in log10 |value|.
struct PlotAxis {
    double from = 0;
    double to = 1;
    bool logarithmic = false;
    std::string unit; // a y axis: "A", "V", "VA", "°", "%"; the x axis: none
};

// px between the frame of the plotting area and the rows of a y axis' ends: a curve
// along an end (a quantity at zero, a constant one) runs inside the frame, not on it.
inline constexpr int plot_inset = 4;

// Where the plot was drawn, for the cursor and for tests.
//
// A value v lies at the pixel left + round(f (right - 1 - left)) across and
// bottom - 1 - plot_inset - round(f (bottom - 1 - top - 2 plot_inset)) down, f its
// fraction of its axis: (v - from) / (to - from), logarithmic (log10 |v| - log10 |from|)
// / (log10 |to| - log10 |from|). On a y axis whose values agree to within 1e-9 of their
// size, every value lies at the row of the value between the smallest and the largest.
struct DrawnPlot {
    // The plotting area inside the axes, px; right and bottom exclusive.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    // Each quantity's points in the order of the rows; none where the row has no
    // value (a gap in the curve, never a zero).
    std::vector<std::vector<std::optional<CanvasPoint>>> points;
    // The x pixel of each row.
    std::vector<int> row_x;
    PlotAxis x_axis;              // the swept value, from the range's smaller end to its larger
    std::vector<PlotAxis> y_axes; // the left one, and the right one for a second unit
    std::vector<int> axis_of;     // each quantity's y axis, an index of y_axes
    std::vector<Color> colors;    // each quantity's colour: its curve and its legend

    // The row whose point lies nearest to pixel column `x` (none without rows): what
    // the cursor reads while the mouse rests at x.
    [[nodiscard]] std::optional<int> nearest_row(int x) const;
};

// The name of the swept number as the plot shows it, in the language in use:
// "Verbraucher B: Z_1 Imaginärteil (Ohm)" (number_label).
[[nodiscard]] std::string swept_value_label(const SweepTable &table);

// What the cursor at row `r` reads, line by line, in the language in use: the swept
// value ("Verbraucher A: Z_1 Realteil (Ohm) = 50"), each quantity by its label ("|I_N|
// (A) = 2.5", "–" without a value), and "zurückgewiesen" for a refused row. None for a
// row the table lacks.
[[nodiscard]] std::vector<std::string> cursor_readout(const SweepTable &table, std::size_t r);

// The plot in words, for those who cannot see it: what is swept over which range, and
// for each quantity its smallest and largest value (or that it has none), and how many
// points were refused.
[[nodiscard]] std::string plot_description(const SweepTable &table);

// Paints the plot on a white area of options.width x options.height px from (0, 0):
// the swept value on the x axis (logarithmic for a logarithmic range), titled by
// swept_value_label; the quantities on one or two y axes with their units; ticks at
// 1-2-5 steps (an angle axis from 30° steps up at 30°, 45°, 90° or 180°) with their
// numbers, all numbers of an axis in one form; one curve per quantity in its own
// colour, broken where a row has no value; a legend naming each curve by its
// quantity_label; with options.cursor the cursor, reading cursor_readout. A y axis whose values
// agree to within 1e-9 of their size shows them as one flat curve in a span of 5 % either way, one
// that is zero throughout runs 0 ... 1. A table without any value shows a note instead of curves.
DrawnPlot paint_sweep_plot(const SweepTable &table, const PlotOptions &options, Canvas &canvas);

// The star points' locus of a sweep, for paint_phasor_diagram.
[[nodiscard]] StarPointLocus star_point_locus(const SweepTable &table);

} // namespace kallistor
