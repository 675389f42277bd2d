#include "study/sweep_plot.h"

#include "../in_language.h"
#include "painting/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kallistor::test {
namespace {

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
    SweepTable table = empty_table("consumer_a.impedances[0][0]", {1, 10000, 5, logarithmic}, selected("I_N.abs,U_SPA.abs"));
    const std::vector<double> xs = sweep_values(table.plan.range);
    const std::vector<std::optional<Real>> current{3.0L, 2.5L, std::nullopt, 0.5L, 0.25L};
    const std::vector<std::optional<Real>> voltage{40.0L, std::nullopt, 120.0L, std::nullopt,
                                                   200.0L};
    for (std::size_t r = 0; r < xs.size(); ++r)
        table.rows.push_back({xs[r], {current[r], voltage[r]}, {}, {}});
    table.rows[2].refusal = "Z_1A zu niederohmig: 0 Ohm"; // for the cursor's note
    return table;
}

// Where a value lies, worked out from the area and the axis alone.
int expected_x(const DrawnPlot &plot, double value)
{
    const PlotAxis &axis = plot.x_axis;
    const double f =
        axis.logarithmic
            ? (std::log10(value) - std::log10(axis.from)) / (std::log10(axis.to) - std::log10(axis.from))
            : (value - axis.from) / (axis.to - axis.from);
    return plot.left + static_cast<int>(std::lround(f * (plot.right - 1 - plot.left)));
}

int expected_y(const DrawnPlot &plot, const PlotAxis &axis, double value)
{
    const double f = (value - axis.from) / (axis.to - axis.from);
    return plot.bottom - 1 - static_cast<int>(std::lround(f * (plot.bottom - 1 - plot.top)));
}

std::vector<CanvasOp> ops_of(const RecordingCanvas &canvas, CanvasOp::Kind kind, Color color)
{
    std::vector<CanvasOp> out;
    for (const CanvasOp &op : canvas.ops())
        if (op.kind == kind && op.pen_color == color)
            out.push_back(op);
    return out;
}

bool has_text(const RecordingCanvas &canvas, std::string_view text)
{
    const auto &ops = canvas.ops();
    return std::ranges::any_of(ops, [&](const CanvasOp &op) {
        return op.kind == CanvasOp::Kind::text && op.text == text;
    });
}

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
        ASSERT_EQ(plot.y_axes.size(), 2U);
        EXPECT_EQ(plot.y_axes[0].unit, "A");
        EXPECT_EQ(plot.y_axes[1].unit, "V");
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
            EXPECT_NEAR(plot.row_x[2], (plot.left + plot.right - 1) / 2.0, 0.5);
        }

        ASSERT_EQ(plot.points.size(), 2U);
        for (std::size_t q = 0; q < 2; ++q) {
            const PlotAxis &axis = plot.y_axes[static_cast<std::size_t>(plot.axis_of[q])];
            for (std::size_t r = 0; r < 5; ++r) {
                const auto &value = table.rows[r].values[q];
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
        const std::vector<std::pair<CanvasPoint, CanvasPoint>> expected{
            {point(0, 0), point(0, 1)}, {point(0, 3), point(0, 4)}};
        EXPECT_EQ(segments, expected);
        EXPECT_TRUE(ops_of(canvas, CanvasOp::Kind::ellipse, plot.colors[0]).empty());

        // U_SPA.abs: no neighbours anywhere, so three dots and no curve line.
        const std::vector<CanvasOp> dots = ops_of(canvas, CanvasOp::Kind::ellipse, plot.colors[1]);
        ASSERT_EQ(dots.size(), 3U);
        for (std::size_t i = 0; i < 3; ++i) {
            const CanvasPoint centre = point(1, std::array<std::size_t, 3>{0, 2, 4}[i]);
            EXPECT_EQ((dots[i].x1 + dots[i].x2 - 1) / 2, centre.x);
            EXPECT_EQ((dots[i].y1 + dots[i].y2 - 1) / 2, centre.y);
            EXPECT_EQ(dots[i].brush_color, plot.colors[1]);
        }
        for (const CanvasOp &op : ops_of(canvas, CanvasOp::Kind::line, plot.colors[1]))
            EXPECT_LT(op.y1, plot.top) << "only the legend's sample";

        // Axis titles, units, legend, tick numbers.
        EXPECT_TRUE(has_text(canvas, "consumer_a.impedances[0][0]"));
        EXPECT_TRUE(has_text(canvas, "A"));
        EXPECT_TRUE(has_text(canvas, "V"));
        EXPECT_TRUE(has_text(canvas, "I_N.abs [A]"));
        EXPECT_TRUE(has_text(canvas, "U_SPA.abs [V]"));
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
    const std::vector<Case> cases{
        {{0, 1, 3, false}, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {{-5, 5, 3, false}, {"-4", "-2", "0", "2", "4"}},
        {{0.01, 100, 3, true}, {"0.01", "0.1", "1", "10", "100"}},
        {{20, 60, 3, true}, {"20", "50"}},
        {{10, 1000, 3, true}, {"10", "20", "50", "100", "200", "500", "1000"}},
        {{1e-6, 1e20, 3, true}, {"1e-06", "0.001", "1", "1000", "1e+06", "1e+09", "1e+12",
                                 "1e+15", "1e+18"}},
        {{1e5, 1e8, 3, true}, {"1e+05", "1e+06", "1e+07", "1e+08"}},
        {{1e6, 3e6, 3, false}, {"1.0e+06", "1.5e+06", "2.0e+06", "2.5e+06", "3.0e+06"}},
    };
    for (const Case &c : cases) {
        SweepTable table = empty_table("line.Z_N[0]", c.range, selected("I_N.abs"));
        for (const double x : sweep_values(c.range))
            table.rows.push_back({x, {Real{1}}, {}, {}});
        RecordingCanvas canvas;
        const DrawnPlot plot = paint_sweep_plot(table, {}, canvas);
        std::vector<std::string> below; // the texts between the area and the path's title
        for (const CanvasOp &op : canvas.ops())
            if (op.kind == CanvasOp::Kind::text && op.y1 >= plot.bottom &&
                op.text != "line.Z_N[0]")
                below.push_back(op.text);
        EXPECT_EQ(below, c.ticks) << c.range.from << ":" << c.range.to;
    }
}

TEST(SweepPlot, ACursorReadsItsRowAndNearestRowFindsIt)
{
    const SweepTable table = small_table(false);
    RecordingCanvas canvas;
    PlotOptions options;
    options.cursor = 2;
    const DrawnPlot plot = paint_sweep_plot(table, options, canvas);
    const int x = plot.row_x[2];
    const auto &ops = canvas.ops();
    EXPECT_TRUE(std::ranges::any_of(ops, [&](const CanvasOp &op) {
        return op.kind == CanvasOp::Kind::line && op.x1 == x && op.x2 == x &&
               op.y1 == plot.top && op.y2 == plot.bottom - 1;
    }));
    EXPECT_TRUE(has_text(canvas, "consumer_a.impedances[0][0] = 5000.5"));
    EXPECT_TRUE(has_text(canvas, "I_N.abs = –"));
    EXPECT_TRUE(has_text(canvas, "U_SPA.abs = 120 V"));
    EXPECT_TRUE(has_text(canvas, "zurückgewiesen"));

    EXPECT_EQ(plot.nearest_row(-100), 0);
    EXPECT_EQ(plot.nearest_row(x), 2);
    EXPECT_EQ(plot.nearest_row(x + 3), 2);
    EXPECT_EQ(plot.nearest_row(10000), 4);
    EXPECT_EQ(DrawnPlot{}.nearest_row(5), std::nullopt);
}

TEST(SweepPlot, WithoutAnyValueSaysSoInTheLanguageInUse)
{
    SweepTable table = empty_table("line.Z_N[0]", {0, 1, 2, false}, selected("I_N.abs"));
    table.rows.push_back({0, {std::nullopt}, {}, "refused"});
    table.rows.push_back({1, {std::nullopt}, {}, "refused"});
    RecordingCanvas canvas;
    const DrawnPlot plot = paint_sweep_plot(table, {}, canvas);
    EXPECT_TRUE(has_text(canvas, "Keine Werte"));
    EXPECT_EQ(plot.points[0], (std::vector<std::optional<CanvasPoint>>{std::nullopt, std::nullopt}));
    const InLanguage english(Language::english);
    if (!english.found())
        GTEST_SKIP() << "no English catalog";
    RecordingCanvas english_canvas;
    (void)paint_sweep_plot(table, {}, english_canvas);
    EXPECT_TRUE(has_text(english_canvas, "No values"));
}

TEST(PlotProblem, RefusesAThirdUnit)
{
    EXPECT_EQ(plot_problem(selected("I_N.abs,I_1.abs,U_SPA.abs")), "");
    EXPECT_EQ(plot_problem(selected("U_SPA.deg,sequence.A.unbalance_percent")), "");
    EXPECT_EQ(plot_problem(selected("I_N.abs,U_SPA.abs,U_SPA.deg")),
              "Ein Bild zeigt Größen von höchstens zwei Einheiten, gewählt sind Größen in A, V, °.");
}

TEST(StarPointLocus, FollowsTheRowsAndIsEmptyForAConsumerWithoutStarPoint)
{
    SweepTable table = empty_table("line.Z_N[0]", {0, 1, 3, false}, selected("I_N.abs"));
    table.rows.push_back({0, {Real{1}}, {Complex{1, 2}, std::nullopt}, {}});
    table.rows.push_back({0.5, {std::nullopt}, {std::nullopt, std::nullopt}, "refused"});
    table.rows.push_back({1, {Real{1}}, {Complex{3, -4}, std::nullopt}, {}});
    const StarPointLocus locus = star_point_locus(table);
    ASSERT_EQ(locus.points[0].size(), 3U);
    EXPECT_EQ(locus.points[0][0]->re, 1);
    EXPECT_EQ(locus.points[0][0]->im, 2);
    EXPECT_FALSE(locus.points[0][1].has_value());
    EXPECT_EQ(locus.points[0][2]->re, 3);
    EXPECT_EQ(locus.points[0][2]->im, -4);
    EXPECT_TRUE(locus.points[1].empty());
}

} // namespace
} // namespace kallistor::test
