/*
 * Paints parts of the circuit diagram and of the results area onto a RecordingCanvas and compares
 * the recorded operations with the coordinates, pens, brushes and texts written out here. An
 * operation carries the pen and brush in force when it was drawn, so colour, width and painting
 * order can be checked after the painting has finished. Several tests first put the canvas into an
 * unsuitable state, such as a clear brush or a white pen, to show that the painting code sets what
 * it needs itself. Others read the pen or brush afterwards, because that state passes to whatever
 * paints next.
 */
#include "canvas_queries.h"

#include "painting/diagram.h"
#include "painting/recording_canvas.h"
#include "painting/report.h"
#include "results/solution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kallistor::testing {
namespace {

// Compares the shape alone and returns the first match, so pen, brush and later repeats play no
// part. The result is signed because -1 stands for a shape that was not drawn; a found shape gives
// 0 or more, so positions can be compared with less-than.
std::ptrdiff_t index_of(const std::vector<CanvasOp> &ops, const Shape &wanted)
{
    const auto it = std::find_if(ops.begin(), ops.end(),
                                 [&](const CanvasOp &op) { return shape(op) == wanted; });
    return it == ops.end() ? -1 : it - ops.begin();
}

TEST(DrawCircuit, WipesTheStripThenDrawsGeneratorConsumersAndLineInThisOrder)
{
    Circuit circuit;
    circuit[ConsumerId::A].star = true;
    circuit[ConsumerId::B].star = false;
    RecordingCanvas canvas;
    // Red pen and clear brush play the part of leftover state: if draw_circuit relied on the
    // canvas's current settings, the first rectangle would not come out solid white with a white
    // pen.
    canvas.set_pen_color(colors::red);
    canvas.set_brush_style(BrushStyle::clear);
    draw_circuit(circuit, canvas);
    const std::vector<CanvasOp> &ops = canvas.ops();

    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(shape(ops[0]), rect(0, 0, window_width, 299));
    EXPECT_EQ(ops[0].pen_color, colors::white);
    EXPECT_EQ(ops[0].pen_width, 1);
    EXPECT_TRUE(on_solid(ops[0], colors::white));

    const std::ptrdiff_t generator = index_of(ops, rect(1, 0, 281, 187));
    const std::ptrdiff_t frame_a = index_of(ops, rect(650, 0, 930, 188));
    const std::ptrdiff_t frame_b = index_of(ops, rect(1024, 0, 1304, 188));
    const std::ptrdiff_t frame_line = index_of(ops, rect(322, 0, 602, 187));
    // The leading 0 < generator rejects both a missing generator frame (-1) and one drawn before
    // the wipe at index 0. The chain passes this on: a missing frame_a would be -1 and could not
    // exceed generator, and likewise for the later frames.
    EXPECT_TRUE(0 < generator && generator < frame_a && frame_a < frame_b && frame_b < frame_line);
    // Consumer B's delta symbol is complete before the line section starts.
    EXPECT_LT(index_of(ops, line(1024 + 220, 160, 1024 + 228, 168)), frame_line);

    // The frame colours do not depend on the structures.
    const CanvasOp &a = ops[static_cast<std::size_t>(frame_a)];
    const CanvasOp &b = ops[static_cast<std::size_t>(frame_b)];
    EXPECT_TRUE(on_solid(ops[static_cast<std::size_t>(generator)], colors::generator));
    EXPECT_TRUE(on_solid(a, colors::consumer_a));
    EXPECT_TRUE(on_solid(b, colors::consumer_b));
    EXPECT_EQ(ops[static_cast<std::size_t>(generator)].pen_color, colors::black);
    EXPECT_EQ(a.pen_width, 1);
    EXPECT_EQ(b.pen_width, 0);

    const auto title_a = find_text(ops, "Verbraucher A");
    const auto title_b = find_text(ops, "Verbraucher B");
    ASSERT_TRUE(title_a && title_b);
    EXPECT_EQ(texts_of({*title_a, *title_b}),
              (std::vector<Text>{{"Verbraucher A", 750, 5}, {"Verbraucher B", 1120, 5}}));
    EXPECT_TRUE(on_solid(*title_a, colors::consumer_a));
    EXPECT_TRUE(on_solid(*title_b, colors::consumer_b));

    EXPECT_TRUE(find_text(ops, "SP A"));
    EXPECT_FALSE(find_text(ops, "SP B"));
    EXPECT_TRUE(find_text(ops, "I_31B"));

    // Nothing of the diagram reaches into the results area.
    for (const CanvasOp &op : ops)
        EXPECT_LT(std::max(op.y1, op.y2), 300) << shape(op);
}

TEST(Generator, LabelsSitOnWhiteAndTheSourceArrowsOnTheGeneratorColour)
{
    const Circuit circuit;
    RecordingCanvas canvas;
    draw_generator(circuit, canvas);
    const std::vector<CanvasOp> &ops = canvas.ops();

    // Texts are listed in painting order. The conductors lie at y 20, 60, 100 and 180, and the
    // labels keep fixed offsets from them: the terminal names 6 px below, the sources 5 px and the
    // currents 9 px. For L 3 that gives 106, 105 and 109.
    EXPECT_EQ(texts_of(ops), (std::vector<Text>{{"L 1", 292, 26},
                                                {"L 2", 292, 66},
                                                {"L 3", 292, 106},
                                                {" N", 292, 186},
                                                {"U_q1", 142, 25},
                                                {"U_q2", 142, 65},
                                                {"U_q3", 142, 105},
                                                {"I_1", 621, 29},
                                                {"I_2", 621, 69},
                                                {"I_3", 621, 109},
                                                {"I_N", 621, 189}}));
    for (const CanvasOp &op : canvas.texts()) {
        // The U_q labels stand inside the generator's frame, which reaches x 281, and so have its
        // colour behind them; the others start at x 292 or further right, on white.
        const bool source_label = op.text.starts_with("U_q");
        EXPECT_TRUE(on_solid(op, source_label ? colors::generator : colors::white)) << op.text;
    }

    const std::vector<CanvasOp> ellipses =
        select(ops, [](const CanvasOp &op) { return op.kind == Kind::ellipse; });
    // The indices used below follow from this order: 0 to 2 are the source circles, 3 and 4 the
    // dots at (50, 60) and (50, 100), which draw_junction_dot numbers 13 and 14, and 5 to 8 the
    // terminals. A new ellipse in the middle would shift the later checks.
    EXPECT_EQ(shapes_of(ellipses),
              (std::vector<Shape>{ellipse(113, 8, 138, 33), ellipse(113, 48, 138, 73),
                                  ellipse(113, 88, 138, 113), ellipse(48, 58, 53, 63),
                                  ellipse(48, 98, 53, 103), ellipse(298, 16, 307, 25),
                                  ellipse(298, 56, 307, 65), ellipse(298, 96, 307, 105),
                                  ellipse(298, 176, 307, 185)}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(on_solid(ellipses[i], colors::generator) && ellipses[i].pen_width == 2);
    EXPECT_EQ(ellipses[3].pen_width, 3);
    for (std::size_t i = 5; i < 9; ++i)
        EXPECT_TRUE(on_solid(ellipses[i], colors::white) && ellipses[i].pen_width == 2);

    // The terminal leads pass through the source circles, so they come after them.
    for (const int y : {20, 60, 100, 180})
        EXPECT_GT(index_of(ops, line(50, y, 302, y)), index_of(ops, ellipse(113, 88, 138, 113)));
    EXPECT_EQ(find_shape(ops, line(108, 40, 134, 40))->pen_width, 1);
    EXPECT_EQ(find_shape(ops, line(50, 20, 50, 180))->pen_width, 2);
    EXPECT_TRUE(find_shape(ops, line(633, 100, 625, 108)));
    EXPECT_EQ(canvas.pen_width(), 2);
}

TEST(Generator, ThreeConductorsDropTheNeutralCurrentArrowButKeepTheNTerminal)
{
    Circuit circuit;
    circuit.three_wire = true;
    RecordingCanvas canvas;
    draw_generator(circuit, canvas);
    const std::vector<CanvasOp> &ops = canvas.ops();
    // With three conductors the arrow has to vanish together with its text; its two head strokes
    // would meet at (625, 180).
    EXPECT_FALSE(find_text(ops, "I_N"));
    EXPECT_FALSE(find_shape(ops, line(625, 180, 633, 172)));
    EXPECT_FALSE(find_shape(ops, line(625, 180, 633, 188)));
    EXPECT_TRUE(find_text(ops, " N"));
    EXPECT_TRUE(find_shape(ops, ellipse(298, 176, 307, 185)));
    EXPECT_TRUE(find_shape(ops, line(50, 180, 302, 180)));
}

TEST(JunctionDot, EachNumberMarksItsPointForTheSelectedConsumer)
{
    for (const ConsumerId consumer : {ConsumerId::A, ConsumerId::B}) {
        // x0 is the left edge of the consumer's frame. Numbers 1 to 12 are placed relative to it,
        // while 13 and 14 are fixed points in the generator and come out the same for A and B.
        const int x0 = consumer == ConsumerId::A ? 650 : 1024;
        for (int k = 1; k <= 14; ++k) {
            RecordingCanvas canvas;
            // draw_junction_dot is expected to fill with the brush it finds, so the test supplies
            // the colour. The pen it sets itself, to 3 for the dot and to 2 afterwards.
            canvas.set_brush_color(colors::line);
            draw_junction_dot(canvas, consumer, k);
            ASSERT_EQ(canvas.ops().size(), 1u) << "k " << k;
            const Dot expected = k == 13   ? Dot{50, 60}
                                 : k == 14 ? Dot{50, 100}
                                           : consumer_dot(x0, k);
            EXPECT_EQ(dots_of(canvas.ops()), std::vector<Dot>{expected}) << "k " << k;
            EXPECT_EQ(canvas.ops()[0].pen_width, 3);
            EXPECT_TRUE(on_solid(canvas.ops()[0], colors::line)) << "drawn with the current brush";
            EXPECT_EQ(canvas.pen_width(), 2);
        }
    }
}

TEST(JunctionDot, NumbersOutsideOneToFourteenDrawNothing)
{
    for (const int k : {-1, 0, 15, 100}) {
        RecordingCanvas canvas;
        // Width 1 differs from the 2 that a valid number leaves behind, so finding it unchanged
        // shows that an invalid number does not touch the pen either.
        canvas.set_pen_width(1);
        draw_junction_dot(canvas, ConsumerId::A, k);
        EXPECT_TRUE(canvas.ops().empty()) << "k " << k;
        EXPECT_EQ(canvas.pen_width(), 1);
    }
}

TEST(NodeTags, TwelveYellowTagsInTheirOrderThenAClearBrush)
{
    struct Tag {
        int node, x, y;
    };
    const Tag expected[] = {{1, 293, 0},     {2, 293, 40}, {0, 293, 156}, {3, 293, 80},
                            {7, 603, 160},   {4, 603, 0},  {5, 603, 40},  {6, 603, 80},
                            {11, 1002, 160}, {8, 1002, 0}, {9, 1002, 40}, {10, 1002, 80}};
    RecordingCanvas canvas;
    canvas.set_pen_color(colors::white);
    canvas.set_pen_width(3);
    draw_node_tags(canvas);
    const std::vector<CanvasOp> &ops = canvas.ops();
    ASSERT_EQ(ops.size(), 24u);
    // Each tag takes two operations, box then number. For i = 2, node 0 at (293, 156), these are
    // ops[4] with the box (293, 156) to (313, 174) and ops[5] with the text at (296, 157).
    for (std::size_t i = 0; i < 12; ++i) {
        const Tag &tag = expected[i];
        const CanvasOp &box = ops[2 * i];
        const CanvasOp &number = ops[2 * i + 1];
        EXPECT_EQ(shape(box), rect(tag.x, tag.y, tag.x + 20, tag.y + 18));
        EXPECT_EQ(texts_of({number}),
                  (std::vector<Text>{{std::to_string(tag.node), tag.x + 3, tag.y + 1}}));
        EXPECT_TRUE(box.pen_color == colors::black && box.pen_width == 1);
        EXPECT_TRUE(on_solid(box, colors::tag_yellow));
        EXPECT_TRUE(on_solid(number, colors::tag_yellow));
    }
    EXPECT_EQ(canvas.brush_style(), BrushStyle::clear);
}

struct Cell {
    Shape rect;
    Color color;
};

// The cells in painting order: the generator column's background, then five cells
// per column from left to right.
std::vector<Cell> expected_report_cells()
{
    // Six borders, 85 px apart, enclose the five rows. A cell runs from rows[i] to one pixel past
    // rows[i + 1], so neighbours share the border line: in the column at x 650 the first cell is
    // (650, 303) to (931, 389) and the second starts at 388.
    const int rows[] = {303, 388, 473, 558, 643, 728};
    std::vector<Cell> expected{{rect(1, 303, 281, 728), colors::generator}};
    // The last row departs from the rule for the others and ends at last_bottom, because the
    // consumer columns reach 731 and the first two 729.
    const struct {
        int left, right;
        Color color;
        int last_bottom;
    } columns[] = {{1, 281, colors::generator, 729},
                   {322, 603, colors::line, 729},
                   {650, 931, colors::consumer_a, 731},
                   {1024, 1305, colors::consumer_b, 731}};
    for (const auto &column : columns)
        for (int i = 0; i < 5; ++i)
            expected.push_back({rect(column.left, rows[i], column.right,
                                     i == 4 ? column.last_bottom : rows[i + 1] + 1),
                                column.color});
    return expected;
}

void expect_report_cells(const std::vector<CanvasOp> &ops)
{
    const std::vector<Cell> expected = expected_report_cells();
    ASSERT_EQ(ops.size(), expected.size());
    for (std::size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(shape(ops[i]), expected[i].rect);
        EXPECT_TRUE(on_solid(ops[i], expected[i].color)) << expected[i].rect;
        EXPECT_TRUE(ops[i].pen_color == colors::black && ops[i].pen_width == 1);
    }
}

TEST(ReportCells, FillFourColumnsOfFiveSharedBorderCellsAndLeaveTheBrushClear)
{
    RecordingCanvas canvas;
    canvas.set_brush_style(BrushStyle::clear);
    canvas.set_pen_width(2);
    paint_report_cells(canvas);
    expect_report_cells(canvas.ops());
    EXPECT_EQ(canvas.brush_style(), BrushStyle::clear);
}

TEST(ReportCells, AreTheSameInEveryRecalculation)
{
    // Three conductors with two stars included: column 1 stays the line's colour
    // even where its second row stays empty.
    for (const bool three_wire : {false, true})
        for (const bool stars : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << "three_wire " << three_wire << ", stars " << stars);
            Circuit circuit = start_up_circuit();
            circuit.three_wire = three_wire;
            circuit[ConsumerId::A].star = circuit[ConsumerId::B].star = stars;
            RecordingCanvas canvas;
            paint_recalculation(circuit, solve(circuit, empty_solution()), canvas);
            // Below the diagram and above the table strip only the cells are shapes.
            expect_report_cells(select(canvas.ops(), [](const CanvasOp &op) {
                // Looks at the top edge alone, so the last row (y 643 to 729 or 731) counts as a
                // cell although it ends below 720. Texts are left out since they lie on the cells.
                return op.kind != Kind::text && op.y1 >= 300 && op.y1 < 720;
            }));
        }
}

TEST(ClearResults, PaintsTheWholeResultsAreaWhiteEvenAfterAClearBrush)
{
    RecordingCanvas canvas;
    canvas.set_brush_style(BrushStyle::clear);
    canvas.set_pen_color(colors::black);
    clear_results(canvas);
    ASSERT_EQ(canvas.ops().size(), 1u);
    const CanvasOp &wipe = canvas.ops()[0];
    EXPECT_EQ(shape(wipe), rect(0, 300, window_width, window_height));
    EXPECT_EQ(wipe.pen_color, colors::white);
    EXPECT_EQ(wipe.pen_width, 1);
    EXPECT_TRUE(on_solid(wipe, colors::white));
}

} // namespace
} // namespace kallistor::testing
