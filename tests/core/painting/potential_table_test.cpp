/*
 * Checks the text table of node potentials and the canvas strip kept for it. The formatter tests
 * pass a plain array to node_potential_lines and compare whole lines; the strip tests read back
 * the rectangle that a RecordingCanvas stored. A Calculator then joins the two: its recalculation
 * wipes the strip on the given canvas, and hands out the lines only after
 * set_show_potentials(true).
 */
#include "painting/potential_table.h"

#include "calculator.h"
#include "painting/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

namespace kallistor {
namespace {

// Node k stands in lines[k + 1], after the header and the rule, so node 10 is lines[11]. An
// imaginary part of 0 is expected with a minus sign, its angle with a plus sign.
TEST(NodePotentialLines, HeaderRuleAndOneLinePerNodeInBothForms)
{
    NodePotentials potentials{};
    potentials[1] = {230, 0};
    potentials[2] = {-115, -199.18584287042089L};
    potentials[10] = {-115, 199.18584287042089L};
    const NodePotentialLines lines = node_potential_lines(potentials);

    EXPECT_EQ(lines[0], "  POTENTIALE AN DEN NUMMERIERTEN KNOTEN GEGENÜBER DEM (BEZUGS-)PUNKT  N  "
                        "(KNOTEN 0)");
    EXPECT_EQ(lines[1], std::string(88, '='));
    EXPECT_EQ(lines[2], "Knoten Nr. 1 : U_ 1 N =  230.0000 V  - j    0.0000 V   =    230.0000 V · "
                        "exp(+j   0.00°)");
    EXPECT_EQ(lines[3], "Knoten Nr. 2 : U_ 2 N = -115.0000 V  - j  199.1858 V   =    230.0000 V · "
                        "exp(-j 120.00°)");
    EXPECT_EQ(lines[11], "Knoten Nr.10 : U_10 N = -115.0000 V  + j  199.1858 V   =    230.0000 V · "
                         "exp(+j 120.00°)");
    // Node 11, never written here, is at 0 V.
    EXPECT_EQ(lines[12], "Knoten Nr.11 : U_11 N =    0.0000 V  - j    0.0000 V   =      0.0000 V · "
                         "exp(+j   0.00°)");
}

TEST(NodePotentialLines, LargePotentialWidensItsFieldAndShiftsTheRest)
{
    NodePotentials potentials{};
    // The tiny negative imaginary part rounds to 0.0000, and its angle must then read +j 0.00, not
    // -j 0.00.
    potentials[5] = {12345.6L, -0.00001L};
    EXPECT_EQ(node_potential_lines(potentials)[6],
              "Knoten Nr. 5 : U_ 5 N = 12345.6000 V  - j    0.0000 V   =   12345.6000 V · "
              "exp(+j   0.00°)");
}

constexpr auto strip_wipe = std::make_tuple(0, 720, 1304, 1280);

bool is_strip_wipe(const CanvasOp &op)
{
    return op.kind == CanvasOp::Kind::rectangle &&
           std::tie(op.x1, op.y1, op.x2, op.y2) == strip_wipe;
}

TEST(TableStrip, IsWipedWhiteWithTheCurrentPenAndLeavesTheBrushClear)
{
    RecordingCanvas canvas;
    // Red beforehand, so that the white brush can only come from the wipe and the red pen shows
    // that the wipe leaves the pen alone.
    canvas.set_brush_color(colors::red);
    canvas.set_pen_color(colors::red);
    wipe_table_strip(canvas);
    ASSERT_EQ(canvas.ops().size(), 1u);
    const CanvasOp &wipe = canvas.ops()[0];
    EXPECT_TRUE(is_strip_wipe(wipe));
    EXPECT_EQ(wipe.brush_color, colors::white);
    EXPECT_EQ(wipe.brush_style, BrushStyle::solid);
    EXPECT_EQ(wipe.pen_color, colors::red);
    EXPECT_EQ(canvas.brush_style(), BrushStyle::clear);
}

TEST(TableStrip, EveryRecalculationWipesItButReturnsTheLinesOnlyWhenRequested)
{
    Calculator calculator;
    RecordingCanvas canvas;
    EXPECT_FALSE(calculator.recalculate(&canvas).table_lines.has_value());
    EXPECT_EQ(std::count_if(canvas.ops().begin(), canvas.ops().end(), is_strip_wipe), 1);

    calculator.set_show_potentials(true);
    // Drops the first run's operations; otherwise the count below would be 2.
    canvas.clear();
    const auto first = calculator.recalculate(&canvas).table_lines;
    EXPECT_EQ(std::count_if(canvas.ops().begin(), canvas.ops().end(), is_strip_wipe), 1);
    // Without a canvas nothing is painted, yet the lines must come out the same.
    const auto second = calculator.recalculate(nullptr).table_lines;
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*first, *second);
    EXPECT_EQ(*first, node_potential_lines(calculator.solution().node_potential));
}

} // namespace
} // namespace kallistor
