/*
 * Paints sweep tables onto a canvas that records each drawing operation, then compares the
 * recorded lines, dots and texts with the geometry the same call returns as a DrawnPlot. Helpers
 * at the top build the tables, work out pixel positions from the axes independently of the
 * painter, and pick operations by kind, colour or place. A table must have its rows before it is
 * painted, and each row holds its values in the order of the selection. Expected texts are German
 * until a test puts English in use, which therefore comes after its German checks. The remaining
 * tests cover the functions that need no canvas: the limit on units and the path of the star
 * points.
 */
#include "study/sweep_plot.h"

#include "../in_language.h"
#include "painting/recording_canvas.h"
#include "painting/svg_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kallistor::test {
namespace {

// A list that does not parse is reported as a failure with the parser's own message. The empty
// selection returned then lets the caller go on without dereferencing an empty optional.
Selection selected(const char *list)
{
    std::string error;
    std::optional<Selection> selection = parse_selection(list, error);
    EXPECT_TRUE(selection) << error;
    return selection.value_or(Selection{});
}

// A table with no rows yet (built member by member: GCC 12 warns wrongly about a
// braced SweepTable holding a path).
SweepTable empty_table(std::string path, SweepRange range, Selection selection)
{
    SweepTable table;
    table.plan.path = std::move(path);
    table.plan.range = range;
    table.selection = std::move(selection);
    return table;
}

// Five rows: I_N.abs has a gap at row 2, U_SPA.abs only an isolated value at row 2
// (on the right axis, in V) besides the ends.
SweepTable small_table(bool logarithmic)
{
    SweepTable table = empty_table("consumer_a.impedances[0][0]", {1, 10000, 5, logarithmic},
                                   selected("I_N.abs,U_SPA.abs"));
    // Linearly the five values are 2499.75 apart: 1, 2500.75, 5000.5, 7500.25, 10000.
    // Logarithmically they are 1, 10, 100, 1000, 10000. Tests below rely on both series.
    const std::vector<double> xs = sweep_values(table.plan.range);
    const std::vector<std::optional<Real>> current{3.0L, 2.5L, std::nullopt, 0.5L, 0.25L};
    const std::vector<std::optional<Real>> voltage{40.0L, std::nullopt, 120.0L, std::nullopt,
                                                   200.0L};
    // The members of a row are the swept value, the recorded values in selection order, the star
    // points and the refusal text. An empty optional among the values is a gap in that curve.
    for (std::size_t r = 0; r < xs.size(); ++r)
        table.rows.push_back({xs[r], {current[r], voltage[r]}, {}, {}});
    table.rows[2].refusal = "Z_1A zu niederohmig: 0 Ohm"; // for the cursor's note
    return table;
}

// Where a value lies, worked out from the area and the axis alone.
int expected_x(const DrawnPlot &plot, double value)
{
    const PlotAxis &axis = plot.x_axis;
    // The fraction of the way along the axis, 0 at its start and 1 at its end. On a logarithmic
    // axis from 1 to 10000 the value 10 gives (1 - 0) / (4 - 0) = 0.25.
    const double f = axis.logarithmic ? (std::log10(value) - std::log10(axis.from)) /
                                            (std::log10(axis.to) - std::log10(axis.from))
                                      : (value - axis.from) / (axis.to - axis.from);
    // The right edge is exclusive: the last pixel of the area is right - 1, and a fraction of 1
    // must land exactly there.
    return plot.left + static_cast<int>(std::lround(f * (plot.right - 1 - plot.left)));
}

// Pixel rows count downwards, so a larger value is subtracted from the bottom. The inset is kept
// free at both ends: a fraction of 0 gives bottom - 1 - plot_inset and a fraction of 1 gives top +
// plot_inset. The y axes are treated as linear throughout.
int expected_y(const DrawnPlot &plot, const PlotAxis &axis, double value)
{
    const double f = (value - axis.from) / (axis.to - axis.from);
    return plot.bottom - 1 - plot_inset -
           static_cast<int>(std::lround(f * (plot.bottom - 1 - plot.top - 2 * plot_inset)));
}

// Keeps the order of drawing, which the comparisons of segments and dots depend on.
std::vector<CanvasOp> ops_of(const RecordingCanvas &canvas, CanvasOp::Kind kind, Color color)
{
    std::vector<CanvasOp> out;
    for (const CanvasOp &op : canvas.ops())
        if (op.kind == kind && op.pen_color == color)
            out.push_back(op);
    return out;
}

// Compares whole texts, so looking for the unit "A" is not satisfied by a legend entry such as
// "|I_N| (A)".
bool has_text(const RecordingCanvas &canvas, std::string_view text)
{
    const auto &ops = canvas.ops();
    return std::ranges::any_of(ops, [&](const CanvasOp &op) {
        return op.kind == CanvasOp::Kind::text && op.text == text;
    });
}

// Runs the same table through both kinds of x axis. The y positions and the gaps follow the same
// rules in both; the x positions and the tick numbers differ.
TEST(SweepPlot, PutsEveryPointWhereItsValuesSayJoinsNeighboursAndLeavesGaps)
{
    for (const bool logarithmic : {false, true}) {
        SCOPED_TRACE(logarithmic ? "logarithmic" : "linear");
        const SweepTable table = small_table(logarithmic);
        RecordingCanvas canvas;
        const DrawnPlot plot = paint_sweep_plot(table, {}, canvas);
        ASSERT_LT(plot.left, plot.right);
        ASSERT_LT(plot.top, plot.bottom);
        EXPECT_EQ(plot.x_axis.from, 1);
        EXPECT_EQ(plot.x_axis.to, 10000);
        EXPECT_EQ(plot.x_axis.logarithmic, logarithmic);
        // The indexing below reads two axes, so a wrong count must end the test here.
        ASSERT_EQ(plot.y_axes.size(), 2U);
        EXPECT_EQ(plot.y_axes[0].unit, "A");
        EXPECT_EQ(plot.y_axes[1].unit, "V");
        // Maps each quantity to its axis by index: I_N to the left axis in A, U_SPA to the right
        // one in V.
        EXPECT_EQ(plot.axis_of, (std::vector<int>{0, 1}));
        // Each axis holds its values, ending no further out than one step beyond.
        EXPECT_LE(plot.y_axes[0].from, 0.25);
        EXPECT_GE(plot.y_axes[0].to, 3);
        EXPECT_LE(plot.y_axes[1].from, 40);
        EXPECT_GE(plot.y_axes[1].to, 200);
        EXPECT_NE(plot.colors[0], plot.colors[1]);

        ASSERT_EQ(plot.row_x.size(), 5U);
        for (std::size_t r = 0; r < 5; ++r)
            EXPECT_EQ(plot.row_x[r], expected_x(plot, table.rows[r].value)) << r;
        EXPECT_EQ(plot.row_x.front(), plot.left);
        EXPECT_EQ(plot.row_x.back(), plot.right - 1);
        if (logarithmic) { // a decade each: evenly spaced
            // Row 2 is the value 100, two decades out of four, hence the middle. The tolerance of
            // half a pixel is for an area with an even number of columns, whose centre falls
            // between two pixels.
            EXPECT_NEAR(plot.row_x[2], (plot.left + plot.right - 1) / 2.0, 0.5);
        }

        ASSERT_EQ(plot.points.size(), 2U);
        for (std::size_t q = 0; q < 2; ++q) {
            // Each curve has to be scaled by the axis of its own unit; with the other axis the
            // expected heights would be wrong.
            const PlotAxis &axis = plot.y_axes[static_cast<std::size_t>(plot.axis_of[q])];
            for (std::size_t r = 0; r < 5; ++r) {
                const auto &value = table.rows[r].values[q];
                // Gaps must match row by row. This is an ASSERT because the comparison below
                // dereferences the drawn point whenever the table has a value.
                ASSERT_EQ(plot.points[q][r].has_value(), value.has_value()) << q << " " << r;
                if (value) {
                    EXPECT_EQ(*plot.points[q][r],
                              (CanvasPoint{expected_x(plot, table.rows[r].value),
                                           expected_y(plot, axis, static_cast<double>(*value))}))
                        << q << " " << r;
                }
            }
        }

        // I_N.abs: lines 0-1 and 3-4 exactly, nothing across the gap at row 2.
        const auto point = [&](std::size_t q, std::size_t r) { return *plot.points[q][r]; };
        const std::vector<CanvasOp> current = ops_of(canvas, CanvasOp::Kind::line, plot.colors[0]);
        std::vector<std::pair<CanvasPoint, CanvasPoint>> segments;
        for (const CanvasOp &op : current)
            if (op.pen_width == 2 && op.y1 >= plot.top) // the legend's sample lies above
                segments.push_back({{op.x1, op.y1}, {op.x2, op.y2}});
        // The vectors are compared in sequence, so the order of the segments and their direction
        // from left to right are checked too.
        const std::vector<std::pair<CanvasPoint, CanvasPoint>> expected{{point(0, 0), point(0, 1)},
                                                                        {point(0, 3), point(0, 4)}};
        EXPECT_EQ(segments, expected);
        // Every value of I_N has a neighbour, 0 with 1 and 3 with 4, so none of them needs a dot
        // to be visible.
        EXPECT_TRUE(ops_of(canvas, CanvasOp::Kind::ellipse, plot.colors[0]).empty());

        // U_SPA.abs: no neighbours anywhere, so three dots and no curve line.
        const std::vector<CanvasOp> dots = ops_of(canvas, CanvasOp::Kind::ellipse, plot.colors[1]);
        ASSERT_EQ(dots.size(), 3U);
        for (std::size_t i = 0; i < 3; ++i) {
            // The dots are expected in row order, at the three rows that hold a voltage.
            const CanvasPoint centre = point(1, std::array<std::size_t, 3>{0, 2, 4}[i]);
            // The far edge of an ellipse is exclusive. One from 10 to 15 covers the pixels 10 to
            // 14, and its centre is (10 + 15 - 1) / 2 = 12.
            EXPECT_EQ((dots[i].x1 + dots[i].x2 - 1) / 2, centre.x);
            EXPECT_EQ((dots[i].y1 + dots[i].y2 - 1) / 2, centre.y);
            EXPECT_EQ(dots[i].brush_color, plot.colors[1]);
        }
        for (const CanvasOp &op : ops_of(canvas, CanvasOp::Kind::line, plot.colors[1]))
            EXPECT_LT(op.y1, plot.top) << "only the legend's sample";

        // Axis titles, units, legend, tick numbers: names a person reads.
        EXPECT_TRUE(has_text(canvas, "Verbraucher A: Z_1 Realteil (Ohm)"));
        EXPECT_TRUE(has_text(canvas, "A"));
        EXPECT_TRUE(has_text(canvas, "V"));
        EXPECT_TRUE(has_text(canvas, "|I_N| (A)"));
        EXPECT_TRUE(has_text(canvas, "|U_SPA| (V)"));
        for (const CanvasOp &op : canvas.texts())
            EXPECT_EQ(op.text.find(".abs"), std::string::npos) << op.text;
        // The linear axis starts at 1, so the tick 0 lies outside it and the first multiple of the
        // step 2000 is 2000 itself. The logarithmic axis has one tick per decade.
        const std::vector<std::string> ticks =
            logarithmic ? std::vector<std::string>{"1", "10", "100", "1000", "10000"}
                        : std::vector<std::string>{"2000", "4000", "6000", "8000", "10000"};
        for (const std::string &tick : ticks)
            EXPECT_TRUE(has_text(canvas, tick)) << tick;
    }
}

TEST(SweepPlot, TickNumbersAreShortAndOnOneTwoFiveSteps)
{
    struct Case {
        SweepRange range;
        std::vector<std::string> ticks;
    };
    // Ticks are multiples of the step that lie within the range, so -5 to 5 in steps of 2 begins
    // at -4. Over two decades a logarithmic axis shows 1, 2 and 5 of each, over four the powers of
    // ten alone, and over 26 every third power, which ends at 1e+18 because 1e+21 would lie
    // outside. From 20 to 60 just 20 and 50 remain.
    const std::vector<Case> cases{
        {{0, 1, 3, false}, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {{-5, 5, 3, false}, {"-4", "-2", "0", "2", "4"}},
        {{0.01, 100, 3, true}, {"0.01", "0.1", "1", "10", "100"}},
        {{20, 60, 3, true}, {"20", "50"}},
        {{10, 1000, 3, true}, {"10", "20", "50", "100", "200", "500", "1000"}},
        {{1e-6, 1e20, 3, true},
         {"1e-06", "1e-03", "1e+00", "1e+03", "1e+06", "1e+09", "1e+12", "1e+15", "1e+18"}},
        {{1, 1e6, 3, true}, {"1e+00", "1e+01", "1e+02", "1e+03", "1e+04", "1e+05", "1e+06"}},
        {{0, 1e5, 3, false}, {"0", "20000", "40000", "60000", "80000", "100000"}},
        {{1e5, 1e8, 3, true}, {"1e+05", "1e+06", "1e+07", "1e+08"}},
        {{1e6, 3e6, 3, false}, {"1.0e+06", "1.5e+06", "2.0e+06", "2.5e+06", "3.0e+06"}},
    };
    for (const Case &c : cases) {
        SweepTable table = empty_table("line.Z_N[0]", c.range, selected("I_N.abs"));
        // The recorded value is the same in all rows, because this test looks at the x axis alone.
        for (const double x : sweep_values(c.range))
            table.rows.push_back({x, {Real{1}}, {}, {}});
        RecordingCanvas canvas;
        const DrawnPlot plot = paint_sweep_plot(table, {}, canvas);
        std::vector<std::string> below; // the texts between the area and the path's title
        for (const CanvasOp &op : canvas.ops())
            if (op.kind == CanvasOp::Kind::text && op.y1 >= plot.bottom &&
                op.text != "Leitung: Z_N Realteil (Ohm)")
                below.push_back(op.text);
        // Compares the full sequence, so a missing, extra or misplaced number fails, not just a
        // wrong one.
        EXPECT_EQ(below, c.ticks) << c.range.from << ":" << c.range.to;
    }
}

// A table of `range` whose quantities of `list` take, row by row, the values of
// their column.
SweepTable table_of(SweepRange range, const char *list,
                    const std::vector<std::vector<double>> &columns)
{
    SweepTable table = empty_table("line.Z_N[0]", range, selected(list));
    const std::vector<double> xs = sweep_values(range);
    // The range decides how many rows there are. A column that is too short makes at() throw
    // instead of reading past its end, and surplus values in a column are ignored.
    for (std::size_t r = 0; r < xs.size(); ++r) {
        SweepRow row{xs[r], {}, {}, {}};
        for (const std::vector<double> &column : columns)
            row.values.emplace_back(Real{column.at(r)});
        table.rows.push_back(row);
    }
    return table;
}

// The numbers of the left y axis (the right one with `right_axis`), top to bottom or
// bottom to top as drawn; not the unit above the axis.
std::vector<std::string> y_tick_texts(const RecordingCanvas &canvas, const DrawnPlot &plot,
                                      bool right_axis = false)
{
    // A text belongs to an axis by where it starts: left of the area, or at or beyond its right
    // edge. Texts inside the area, such as the cursor's box, are left out. A start up to 8 pixels
    // above the area still counts.
    std::vector<std::string> texts;
    for (const CanvasOp &op : canvas.texts())
        if (op.y1 >= plot.top - 8 && op.y1 < plot.bottom &&
            (right_axis ? op.x1 >= plot.right : op.x1 < plot.left))
            texts.push_back(op.text);
    return texts;
}

// The numbers under the x axis: not the path's name below them.
std::vector<std::string> x_tick_texts(const RecordingCanvas &canvas, const DrawnPlot &plot,
                                      const std::string &path)
{
    // The path to pass is the title as it is shown, for example "Leitung: Z_N Realteil (Ohm)", not
    // the machine name, since it is compared with the drawn text.
    std::vector<std::string> texts;
    for (const CanvasOp &op : canvas.texts())
        if (op.y1 >= plot.bottom && op.text != path)
            texts.push_back(op.text);
    return texts;
}

// Requires the whole text to be a number, so trailing characters fail the test. The reading does
// not depend on the locale and takes both "-120" and "1e+06".
double number_of(const std::string &text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    EXPECT_TRUE(error == std::errc() && end == text.data() + text.size()) << text;
    return value;
}

// The form a number is written in: with an exponent or not, and its digits after the
// point.
std::pair<bool, std::size_t> form_of(const std::string &text)
{
    // For "1.5e+06" the mantissa is "1.5" and the result is {true, 1}. For "20000" no 'e' is
    // found, substr then takes the whole text, and the result is {false, 0}.
    const std::size_t e = text.find('e');
    const std::string mantissa = text.substr(0, e);
    const std::size_t point = mantissa.find('.');
    return {e != std::string::npos, point == std::string::npos ? 0 : mantissa.size() - point - 1};
}

// An axis fitted to the tiny spread of such values would blow rounding noise up to the full height
// of the picture. The expected axes are wide compared with that noise, so the curve shows as a
// level line.
TEST(SweepPlot, ACurveConstantButForRoundingLiesFlatInsideTheFrameOnShortNumbers)
{
    struct Case {
        const char *quantity;
        std::vector<double> values;
        double from; // the y axis
        double to;
        std::vector<std::string> ticks; // bottom to top
    };
    // The expected ends for the values other than zero agree with five percent to either side,
    // widened to whole steps: 230 gives 218.5 and 241.5, and in steps of 5 that is 215 and 245.
    // Zero has no such margin and gets the axis 0 to 1. The negative cases check that the margin
    // is not turned round, and the angle shows that a narrow axis may use steps of 2 degrees.
    const std::vector<Case> cases{
        {"U_Z1A.abs",
         {229.99999999995, 230, 229.99999999998, 230.00000000001},
         215,
         245,
         {"215", "220", "225", "230", "235", "240", "245"}},
        {"I_N.abs", {0, 0, 0, 0}, 0, 1, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {"U_Z1A.deg",
         {-120.00000000001, -120, -119.99999999999, -120},
         -126,
         -114,
         {"-126", "-124", "-122", "-120", "-118", "-116", "-114"}},
        {"I_1A.abs",
         {2.4194, 2.4194, 2.4194, 2.4194},
         2.25,
         2.55,
         {"2.25", "2.30", "2.35", "2.40", "2.45", "2.50", "2.55"}},
        {"S_Ages.re",
         {-3.1e7, -3.1e7 * (1 + 1e-12), -3.1e7, -3.1e7},
         -3.3e7,
         -2.9e7,
         {"-3.30e+07", "-3.25e+07", "-3.20e+07", "-3.15e+07", "-3.10e+07", "-3.05e+07", "-3.00e+07",
          "-2.95e+07", "-2.90e+07"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        const SweepTable table = table_of({0, 3, 4, false}, c.quantity, {c.values});
        RecordingCanvas canvas;
        const DrawnPlot plot = paint_sweep_plot(table, {}, canvas);
        ASSERT_EQ(plot.y_axes.size(), 1U);
        EXPECT_DOUBLE_EQ(plot.y_axes[0].from, c.from);
        EXPECT_DOUBLE_EQ(plot.y_axes[0].to, c.to);
        EXPECT_EQ(y_tick_texts(canvas, plot), c.ticks);
        // One row for every point, the value's own (whichever side of a pixel's edge
        // the rounding put each), strictly between the frame's lines.
        const int y = plot.points[0][0]->y;
        // One pixel of tolerance, because the curve has a single common row while the row worked
        // out for the first value alone may round to the next one.
        EXPECT_NEAR(y, expected_y(plot, plot.y_axes[0], c.values[0]), 1);
        EXPECT_GT(y, plot.top);
        EXPECT_LT(y, plot.bottom - 1);
        for (const std::optional<CanvasPoint> &point : plot.points[0])
            EXPECT_EQ(point->y, y);
        for (const CanvasOp &op : ops_of(canvas, CanvasOp::Kind::line, plot.colors[0]))
            if (op.pen_width == 2 && op.y1 > plot.top - 4) { // not the legend's sample
                EXPECT_EQ(op.y1, y);
                EXPECT_EQ(op.y2, y);
            }
    }
}

// Both quantities are in A and so share one axis, which makes it possible for one curve to lie
// exactly on the end of the scale.
TEST(SweepPlot, ACurveAlongAnAxisEndRunsInsideTheFrame)
{
    // I_N is zero throughout, I_1 rises to 10 A: the axis runs 0 ... 10 A and I_N lies
    // on its lower end, which must not be the frame's bottom line.
    const SweepTable table =
        table_of({0, 4, 5, false}, "I_N.abs,I_1.abs", {{0, 0, 0, 0, 0}, {0, 2.5, 5, 7.5, 10}});
    RecordingCanvas canvas;
    const DrawnPlot plot = paint_sweep_plot(table, {}, canvas);
    ASSERT_EQ(plot.y_axes.size(), 1U);
    EXPECT_EQ(plot.y_axes[0].from, 0);
    EXPECT_EQ(plot.y_axes[0].to, 10);
    // These are the rows that expected_y gives for the fractions 0 and 1.
    const int lowest = plot.bottom - 1 - plot_inset;
    const int highest = plot.top + plot_inset;
    for (std::size_t r = 0; r < 5; ++r) {
        EXPECT_EQ(plot.points[0][r]->y, lowest) << r;
        // The second column is 2.5 times the row number, so the expected height can be worked out
        // without keeping the column.
        EXPECT_EQ(plot.points[1][r]->y, expected_y(plot, plot.y_axes[0], 2.5 * r)) << r;
    }
    EXPECT_EQ(plot.points[1][4]->y, highest);
    // Every curve line lies inside the frame; the frame is one black rectangle.
    for (std::size_t q = 0; q < 2; ++q)
        for (const CanvasOp &op : ops_of(canvas, CanvasOp::Kind::line, plot.colors[q]))
            if (op.y1 > plot.top - 4) {
                EXPECT_GT(std::min(op.y1, op.y2), plot.top) << q;
                EXPECT_LT(std::max(op.y1, op.y2), plot.bottom - 1) << q;
            }
    EXPECT_EQ(std::ranges::count_if(canvas.ops(),
                                    [&](const CanvasOp &op) {
                                        return op.kind == CanvasOp::Kind::rectangle &&
                                               op.x1 == plot.left && op.y1 == plot.top &&
                                               op.x2 == plot.right && op.y2 == plot.bottom;
                                    }),
              1);
    // The grid's lowest and highest lines are the ticks 0 and 10, inside the frame too.
    const std::vector<std::string> ticks = y_tick_texts(canvas, plot);
    // The tick texts come in the order they were drawn, which is from the bottom upwards on this
    // axis.
    EXPECT_EQ(ticks.front(), "0");
    EXPECT_EQ(ticks.back(), "10");
}

// Numbers side by side must agree both in having an exponent and in their digits after the point,
// so that their sizes can be compared at a glance.
TEST(SweepPlot, EveryNumberOfAnAxisIsWrittenInOneForm)
{
    struct Case {
        SweepRange range;
        std::vector<double> values; // of I_N.abs, row by row
    };
    // The cases mix what pulls towards different forms: zero beside 1.2e6, a spread of 1e-5 around
    // 2.4194 that needs many digits, tiny values on both sides of zero, and 99999 next to 1e5.
    const std::vector<Case> cases{
        {{1, 1e6, 4, true}, {0, 5e5, 9e5, 1.2e6}},
        {{1e-5, 1e4, 6, true}, {1e-4, 1e-3, 1e-2, 0.1, 1, 12.0965}},
        {{0, 2e6, 3, false}, {2.41940, 12.0965, 3}},
        {{0, 1, 3, false}, {2.41940, 2.41941, 2.419405}},
        {{-0.5, 0.5, 3, false}, {-2e-4, 1e-5, 3e-4}},
        {{0, 1e5, 3, false}, {0, 99999, 1e5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.from << ":" << c.range.to);
        const SweepTable table = table_of(c.range, "I_N.abs", {c.values});
        RecordingCanvas canvas;
        const DrawnPlot plot = paint_sweep_plot(table, {}, canvas);
        for (const std::vector<std::string> &ticks :
             {y_tick_texts(canvas, plot),
              x_tick_texts(canvas, plot, "Leitung: Z_N Realteil (Ohm)")}) {
            // With a single tick the comparison below would set it against itself and prove
            // nothing.
            ASSERT_GE(ticks.size(), 2U);
            for (const std::string &tick : ticks) {
                EXPECT_EQ(form_of(tick), form_of(ticks.front()))
                    << tick << " beside " << ticks.front();
                // The limit keeps the agreement from being reached by simply writing long numbers
                // everywhere.
                EXPECT_LE(tick.size(), 9U) << tick;
            }
        }
    }
}

TEST(SweepPlot, AnAngleAxisTicksAtThirtyFortyFiveOrNinetyDegrees)
{
    struct Case {
        std::vector<double> values; // of U_Z1A.deg, row by row
        std::vector<double> steps;  // the tick steps allowed, degrees
    };
    // Several steps are allowed where more than one reads well. A full span of 720 degrees needs
    // 90 or 180, while 90 degrees must be divided by 30 or 45.
    const std::vector<Case> cases{
        {{-360, 0, 360}, {90, 180}},        {{-170, 10, 170}, {30, 45}},
        {{-180, -100, -30}, {30, 45}},      {{0, 45, 90}, {30, 45}},
        {{-179.5, 0, 179.5}, {30, 45, 90}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.values.front() << " ... " << c.values.back());
        const SweepTable table = table_of({0, 2, 3, false}, "U_Z1A.deg", {c.values});
        RecordingCanvas canvas;
        const DrawnPlot plot = paint_sweep_plot(table, {}, canvas);
        std::vector<double> ticks;
        for (const std::string &text : y_tick_texts(canvas, plot))
            ticks.push_back(number_of(text));
        ASSERT_GE(ticks.size(), 3U);
        // Sorted so that the step is positive whichever way the axis was drawn.
        std::ranges::sort(ticks);
        const double step = ticks[1] - ticks[0];
        EXPECT_NE(std::ranges::find(c.steps, step), c.steps.end()) << step;
        for (std::size_t i = 0; i < ticks.size(); ++i) {
            // Ticks must be whole multiples of the step, not merely evenly spaced: -100, -70, -40
            // would fail. Comparing exactly is fine because whole degrees have exact doubles.
            EXPECT_EQ(std::fmod(ticks[i], step), 0) << ticks[i];
            if (i > 0) {
                EXPECT_EQ(ticks[i] - ticks[i - 1], step);
            }
        }
        // The outermost ticks may stop short of the smallest and largest value, but by no more
        // than one step.
        EXPECT_LE(ticks.front() - step, *std::ranges::min_element(c.values));
        EXPECT_GE(ticks.back() + step, *std::ranges::max_element(c.values));
    }
}

// Feeds in ranges and values for which the plain formulas fail. The width of a range from -max to
// max overflows to infinity, a range of one value has the width zero, and the logarithm of a
// negative number does not exist.
TEST(SweepPlot, RangesAndValuesAtTheEndsOfTheDoublesStayInsideThePicture)
{
    const double most = std::numeric_limits<double>::max();
    struct Case {
        SweepRange range;
        std::vector<double> values;
    };
    // The first range runs downwards and the last is negative although logarithmic. 5e-324 is the
    // smallest positive double, so halving it gives zero.
    const std::vector<Case> cases{
        {{1e308, -1e308, 3, false}, {1, 2, 3}},
        {{-most, most, 3, false}, {-most, 0, most}},
        {{1e-307, 1000, 4, true}, {1e308, -1e308, 0, 1e-300}},
        {{most, most, 2, false}, {most, most}},
        {{most, most, 2, true}, {5e-324, 5e-324}},
        {{-5e-324, -5e-324, 2, true}, {-most, -most}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.range.from << ":" << c.range.to);
        const SweepTable table = table_of(c.range, "I_N.abs", {c.values});
        RecordingCanvas canvas;
        const DrawnPlot plot = paint_sweep_plot(table, {}, canvas);
        ASSERT_EQ(plot.row_x.size(), c.values.size());
        for (std::size_t r = 0; r < c.values.size(); ++r) {
            // Sideways a point may touch the first and the last column; vertically the checks
            // below demand that it stays clear of the frame's lines.
            EXPECT_GE(plot.row_x[r], plot.left) << r;
            EXPECT_LT(plot.row_x[r], plot.right) << r;
            ASSERT_TRUE(plot.points[0][r]);
            EXPECT_GT(plot.points[0][r]->y, plot.top) << r;
            EXPECT_LT(plot.points[0][r]->y, plot.bottom - 1) << r;
        }
        for (const PlotAxis &axis : {plot.x_axis, plot.y_axes[0]}) {
            EXPECT_TRUE(std::isfinite(axis.from) && std::isfinite(axis.to));
            // Holds even for the descending range and for those of a single value, so an axis is
            // always widened or turned until it has a positive width.
            EXPECT_LT(axis.from, axis.to);
        }
        for (const CanvasOp &op : canvas.texts()) {
            // Numbers that are not finite are printed as "inf" or "nan", so these pieces in a text
            // would give away an overflow in a tick.
            EXPECT_EQ(op.text.find("inf"), std::string::npos) << op.text;
            EXPECT_EQ(op.text.find("nan"), std::string::npos) << op.text;
        }
    }
}

TEST(SweepPlot, ACursorReadsItsRowAndNearestRowFindsIt)
{
    const SweepTable table = small_table(false);
    RecordingCanvas canvas;
    PlotOptions options;
    // The cursor is a row index, not a pixel position. Row 2 is the one with a gap in I_N, a value
    // for U_SPA and a refusal, so one readout covers all three.
    options.cursor = 2;
    const DrawnPlot plot = paint_sweep_plot(table, options, canvas);
    const int x = plot.row_x[2];
    const auto &ops = canvas.ops();
    EXPECT_TRUE(std::ranges::any_of(ops, [&](const CanvasOp &op) {
        return op.kind == CanvasOp::Kind::line && op.x1 == x && op.x2 == x && op.y1 == plot.top &&
               op.y2 == plot.bottom - 1;
    }));
    EXPECT_TRUE(has_text(canvas, "Verbraucher A: Z_1 Realteil (Ohm) = 5000.5"));
    EXPECT_TRUE(has_text(canvas, "|I_N| (A) = –"));
    EXPECT_TRUE(has_text(canvas, "|U_SPA| (V) = 120"));
    EXPECT_TRUE(has_text(canvas, "zurückgewiesen"));
    // The readout holds the swept value, one line for each quantity and the mark for a refused
    // row. A gap reads as a dash, and the refusal's own text does not appear.
    EXPECT_EQ(cursor_readout(table, 2),
              (std::vector<std::string>{"Verbraucher A: Z_1 Realteil (Ohm) = 5000.5",
                                        "|I_N| (A) = –", "|U_SPA| (V) = 120", "zurückgewiesen"}));
    // The rows are 0 to 4, so 5 is just past the end and gives an empty readout instead of a
    // failure.
    EXPECT_TRUE(cursor_readout(table, 5).empty());

    // Positions outside the area go to the first or the last row. A plot without rows has nothing
    // to return and gives an empty optional.
    EXPECT_EQ(plot.nearest_row(-100), 0);
    EXPECT_EQ(plot.nearest_row(x), 2);
    EXPECT_EQ(plot.nearest_row(x + 3), 2);
    EXPECT_EQ(plot.nearest_row(10000), 4);
    EXPECT_EQ(DrawnPlot{}.nearest_row(5), std::nullopt);
}

// The plot, its cursor and its words in the language on show; a delta's branch named as
// the swept circuit names it.
TEST(SweepPlot, SpeaksInReadableNamesInBothLanguages)
{
    SweepTable table = small_table(true);
    // Changing the path and the stars changes just the names; the numbers stay those of the small
    // table. Index 2 of a delta is the branch Z_31 and part 1 the imaginary part.
    table.plan.path = "consumer_b.impedances[2][1]";
    table.stars = {true, false};
    struct Expected {
        const char *title;
        const char *legend;
        const char *cursor;
        const char *description;
    };
    // The smallest and largest values pass over the gaps: I_N lies between 0.25 and 3, U_SPA
    // between 40 and 200. The one refused row also checks the singular, "1 Punkt" and "1 point".
    const Expected german{
        "Verbraucher B: Z_31 Imaginärteil (Ohm)", "|U_SPA| (V)",
        "Verbraucher B: Z_31 Imaginärteil (Ohm) = 1",
        "Verlauf über Verbraucher B: Z_31 Imaginärteil (Ohm) von 1 bis 10000, 5 Punkte, "
        "logarithmisch. |I_N| (A) zwischen 0.25 und 3. |U_SPA| (V) zwischen 40 und 200. 1 Punkt "
        "zurückgewiesen."};
    const Expected english{
        "Load B: Z_31 imaginary part (ohm)", "|U_SPA| (V)", "Load B: Z_31 imaginary part (ohm) = 1",
        "Plotted over Load B: Z_31 imaginary part (ohm) from 1 to 10000, 5 points, logarithmic. "
        "|I_N| (A) between 0.25 and 3. |U_SPA| (V) between 40 and 200. 1 point refused."};
    // Takes its language from the moment of the call, so the same lambda serves both passes once
    // English is in use.
    const auto check = [&](const Expected &expected) {
        RecordingCanvas canvas;
        PlotOptions options;
        options.cursor = 0;
        const DrawnPlot plot = paint_sweep_plot(table, options, canvas);
        EXPECT_TRUE(has_text(canvas, expected.title));
        EXPECT_TRUE(has_text(canvas, expected.legend));
        EXPECT_TRUE(has_text(canvas, expected.cursor));
        EXPECT_EQ(plot_description(table), expected.description);
        // The swept value's name stands centred below the axis numbers.
        const std::vector<CanvasOp> texts = canvas.texts();
        const auto title = std::ranges::find_if(
            texts, [&](const CanvasOp &op) { return op.text == expected.title; });
        // Guards the dereference below. Inside the lambda ASSERT leaves the lambda, not the test.
        ASSERT_NE(title, texts.end());
        EXPECT_GT(title->y1, plot.bottom);
    };
    check(german);
    const InLanguage in_english(Language::english);
    if (!in_english.found())
        GTEST_SKIP() << "no English catalog";
    check(english);
    // The count in the description is that of the rows present, so a range planned with 2 points
    // but not yet run reads "0 points".
    EXPECT_EQ(plot_description(empty_table("line.Z_N[0]", {0, 1, 2, false}, selected("I_N.abs"))),
              "Plotted over Line: Z_N real part (ohm) from 0 to 1, 0 points. |I_N| (A) without "
              "values.");
}

// Long names stay inside the picture: the legend wraps, the cursor's box stays in it.
TEST(SweepPlot, LongNamesStayInsideThePicture)
{
    SweepTable table = empty_table("consumer_b.motor.P_mech", {1, 2, 3, false},
                                   selected("sequence.B.load.zero_unbalance_percent,"
                                            "sequence.A.line_voltage_deviation_percent,"
                                            "sequence.currents.unbalance_percent"));
    for (const double x : sweep_values(table.plan.range))
        table.rows.push_back({x, {Real{1}, Real{2}, Real{3}}, {}, {}});
    // Narrow and wide pictures, each with the cursor on the first, middle and last row, so its box
    // is tried near both edges of the area.
    for (const int width : {420, 800}) {
        for (int cursor = 0; cursor < 3; ++cursor) {
            RecordingCanvas canvas;
            PlotOptions options;
            options.width = width;
            options.height = 300;
            options.cursor = cursor;
            (void)paint_sweep_plot(table, options, canvas);
            for (const CanvasOp &op : canvas.texts()) {
                EXPECT_GE(op.x1, 0) << op.text;
                // A recorded text carries its left edge alone, so the right edge is found by
                // adding the measured width.
                EXPECT_LE(op.x1 + svg_text_width("Arial", op.text), width) << op.text;
            }
        }
    }
}

TEST(SweepPlot, WithoutAnyValueSaysSoInTheLanguageInUse)
{
    SweepTable table = empty_table("line.Z_N[0]", {0, 1, 2, false}, selected("I_N.abs"));
    // Rows exist here, but neither holds a value. That differs from a table without rows and has
    // to be noticed from the values.
    table.rows.push_back({0, {std::nullopt}, {}, "refused"});
    table.rows.push_back({1, {std::nullopt}, {}, "refused"});
    RecordingCanvas canvas;
    const DrawnPlot plot = paint_sweep_plot(table, {}, canvas);
    EXPECT_TRUE(has_text(canvas, "Keine Werte"));
    // The curve keeps one empty entry per row, so indexing points by row still works.
    EXPECT_EQ(plot.points[0],
              (std::vector<std::optional<CanvasPoint>>{std::nullopt, std::nullopt}));
    const InLanguage english(Language::english);
    if (!english.found())
        GTEST_SKIP() << "no English catalog";
    // A fresh canvas keeps the German texts recorded above out of the English check.
    RecordingCanvas english_canvas;
    (void)paint_sweep_plot(table, {}, english_canvas);
    EXPECT_TRUE(has_text(english_canvas, "No values"));
}

// What is limited is the number of units, not of quantities.
TEST(PlotProblem, RefusesAThirdUnit)
{
    // Three quantities, but two units: I_N and I_1 share A, and U_SPA adds V. An empty text means
    // that the selection can be drawn.
    EXPECT_EQ(plot_problem(selected("I_N.abs,I_1.abs,U_SPA.abs")), "");
    EXPECT_EQ(plot_problem(selected("U_SPA.deg,sequence.A.unbalance_percent")), "");
    // The magnitude and the angle of U_SPA count separately, as V and °, which makes three units
    // with A. The message lists them in the order of the selection.
    EXPECT_EQ(
        plot_problem(selected("I_N.abs,U_SPA.abs,U_SPA.deg")),
        "Ein Bild zeigt Größen von höchstens zwei Einheiten, gewählt sind Größen in A, V, °.");
}

TEST(StarPointLocus, FollowsTheRowsAndIsEmptyForAConsumerWithoutStarPoint)
{
    SweepTable table = empty_table("line.Z_N[0]", {0, 1, 3, false}, selected("I_N.abs"));
    // The third member holds one star point per consumer. The second consumer has none in any row,
    // while the first lacks it just in the refused row.
    table.rows.push_back({0, {Real{1}}, {Complex{1, 2}, std::nullopt}, {}});
    table.rows.push_back({0.5, {std::nullopt}, {std::nullopt, std::nullopt}, "refused"});
    table.rows.push_back({1, {Real{1}}, {Complex{3, -4}, std::nullopt}, {}});
    const StarPointLocus locus = star_point_locus(table);
    // The refused row keeps its empty place, so the positions in the locus stay those of the
    // table's rows and the path shows a gap there.
    ASSERT_EQ(locus.points[0].size(), 3U);
    EXPECT_EQ(locus.points[0][0]->re, 1);
    EXPECT_EQ(locus.points[0][0]->im, 2);
    EXPECT_FALSE(locus.points[0][1].has_value());
    EXPECT_EQ(locus.points[0][2]->re, 3);
    EXPECT_EQ(locus.points[0][2]->im, -4);
    // Without a star point in any row the list is empty altogether, not filled with three empty
    // entries, so a caller can tell such a consumer from one with gaps.
    EXPECT_TRUE(locus.points[1].empty());
}

} // namespace
} // namespace kallistor::test
