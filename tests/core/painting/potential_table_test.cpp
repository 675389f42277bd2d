#include "painting/potential_table.h"

#include "painting/recording_canvas.h"

#include <gtest/gtest.h>

namespace kallistor {
namespace {

TEST(NodePotentialLines, HeaderRuleAndOneLinePerNodeInBothForms)
{
    CircuitState state;
    state.node_potential[1] = {230, 0};
    state.node_potential[2] = {-115, -199.18584287042089L};
    state.node_potential[10] = {-115, 199.18584287042089L};
    const NodePotentialLines lines = node_potential_lines(state);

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
    CircuitState state;
    state.node_potential[5] = {12345.6L, -0.00001L};
    EXPECT_EQ(node_potential_lines(state)[6],
              "Knoten Nr. 5 : U_ 5 N = 12345.6000 V  - j    0.0000 V   =   12345.6000 V · "
              "exp(-j   0.00°)");
}

TEST(ListNodePotentials, WipesTheBottomStripAndReturnsLinesOnlyWhenRequested)
{
    CircuitState state;
    RecordingCanvas canvas;
    canvas.set_brush_color(colors::red);
    EXPECT_FALSE(list_node_potentials(state, canvas).has_value());
    ASSERT_EQ(canvas.ops().size(), 1u);
    const CanvasOp &wipe = canvas.ops()[0];
    EXPECT_EQ(wipe.kind, CanvasOp::Kind::rectangle);
    EXPECT_EQ(std::tie(wipe.x1, wipe.y1, wipe.x2, wipe.y2), std::make_tuple(0, 720, 1304, 1280));
    EXPECT_EQ(wipe.brush_color, colors::white);
    EXPECT_EQ(wipe.brush_style, BrushStyle::solid);
    EXPECT_EQ(canvas.brush_style(), BrushStyle::clear);

    state.show_potentials = true;
    const auto first = list_node_potentials(state, canvas);
    const auto second = list_node_potentials(state, canvas);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, *second);
}

} // namespace
} // namespace kallistor
