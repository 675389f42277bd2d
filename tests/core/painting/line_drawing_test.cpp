/*
 * Checks how the line section and the conductors running on to consumers A and B are drawn, by
 * painting onto a RecordingCanvas and picking operations out of the recording by kind and
 * position. The picture depends on the number of conductors, an ideal or real line, star or delta
 * at A and B, and the opened conductors. circuit_with sets these together; draw_line_conductors
 * also takes the first two as arguments, and the tests pass the same values in both places. The
 * filters split the picture at x 650, where consumer A begins, and at the gap between the
 * consumers' frames.
 */
#include "canvas_queries.h"

#include "painting/diagram.h"
#include "painting/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kallistor::testing {
namespace {

constexpr std::array<int, 3> conductor_y{20, 60, 100};
// Where the outer conductors stop at consumer B, whose frame starts at x 1024. In star they end
// 100 px apart; in delta L1 and L3 run on to x 1304 and L2 stops at 1154.
constexpr std::array<int, 3> ends_b_star{1044, 1144, 1244};
constexpr std::array<int, 3> ends_b_delta{1304, 1154, 1304};

Circuit circuit_with(bool three_wire, bool ideal_line, bool a_star, bool b_star,
                     OpenedConductors opened = {})
{
    Circuit circuit;
    circuit.three_wire = three_wire;
    circuit.ideal_line = ideal_line;
    circuit[ConsumerId::A].star = a_star;
    circuit[ConsumerId::B].star = b_star;
    circuit.opened = opened;
    return circuit;
}

// Lines drawn on the consumer side (from x 650 on) at height y.
std::vector<CanvasOp> consumer_side_lines(const std::vector<CanvasOp> &ops, int y)
{
    // The start point decides: a lead such as (305, 180) to (650, 180) starts left of 650 and is
    // left out, although it touches the consumer side. A conductor broken in the gap yields two
    // lines.
    return select(ops, [y](const CanvasOp &op) {
        return op.kind == Kind::line && op.y1 == y && op.y2 == y && op.x1 >= 650;
    });
}

struct ConsumerSideRow {
    bool three_wire;
    bool neutral_opened;
    bool a_star;
    bool b_star;
    std::vector<std::array<int, 2>> segments; // at y 180
    std::vector<int> dots_a;
    std::vector<int> dots_b;
    bool neutral_break; // end marks and "N" in the gap between the frames
};

// The end marks and the name of a conductor opened between the frames, written out
// independently of the drawing code: marks at x 944 and 996 from 5 px above the
// conductor to 1 px below it, the name centred between them 15 px above it.
std::vector<Shape> break_marks(int y)
{
    return {line(944, y - 5, 944, y + 1), line(996, y - 5, 996, y + 1)};
}

Text break_name(const std::string &name, int y)
{
    // Characters are taken as 7 px wide and the middle of the marks is x 970: one letter from 967
    // is centred at 970.5, two from 964 at 971. At y 180 the name starts at y 165.
    return {name, name.size() == 1 ? 967 : 964, y - 15};
}

// Everything drawn strictly between the frames' edges (x 931 ... 1023).
std::vector<CanvasOp> in_gap(const std::vector<CanvasOp> &ops)
{
    // Both halves of a broken conductor fall out, the left one because it starts at x 650, the
    // right one because it starts at 996 but ends beyond the gap. What remains is marks and names.
    // A text is judged by its start alone.
    return select(ops, [](const CanvasOp &op) {
        return op.x1 > 930 && op.x1 < 1024 && (op.kind == Kind::text || op.x2 < 1024);
    });
}

TEST(ConsumerSide, SixteenLineAndStructureCasesDrawTheirSegmentsConductorsAndDots)
{
    // The neutral is broken just where it would otherwise cross the gap: N opened, B in star, and
    // either four conductors or A in star. With three conductors and A in delta the segment from
    // 1044 to 1244 lies wholly inside B, so opening N leaves it as it is and merely reduces A's
    // dots from 7, 8 and 9 to 8.
    const std::vector<ConsumerSideRow> rows = {
        // 3 wire, N opened, A star, B star, segments at y 180, dots of A, dots of B, N broken
        {true, true, true, true, {{670, 944}, {996, 1244}}, {1, 2, 3, 5, 6}, {4, 5}, true},
        {true, true, true, false, {{670, 870}}, {1, 2, 3, 5}, {}, false},
        {true, true, false, true, {{1044, 1244}}, {8}, {5}, false},
        {true, true, false, false, {}, {}, {}, false},
        {true, false, true, true, {{670, 1244}}, {1, 2, 3, 5, 6}, {4, 5}, false},
        {true, false, true, false, {{670, 870}}, {1, 2, 3, 5}, {7}, false},
        {true, false, false, true, {{1044, 1244}}, {7, 8, 9}, {5}, false},
        {true, false, false, false, {}, {8}, {8}, false},
        {false, true, true, true, {{650, 944}, {996, 1244}}, {1, 2, 3, 4, 5, 6}, {4, 5}, true},
        {false, true, true, false, {{650, 870}}, {1, 2, 3, 4, 5}, {}, false},
        {false, true, false, true, {{650, 944}, {996, 1244}}, {8}, {4, 5}, true},
        {false, true, false, false, {}, {}, {}, false},
        {false, false, true, true, {{650, 1244}}, {1, 2, 3, 4, 5, 6}, {4, 5}, false},
        {false, false, true, false, {{650, 870}}, {1, 2, 3, 4, 5}, {7}, false},
        {false, false, false, true, {{650, 1244}}, {7, 8, 9}, {4, 5}, false},
        {false, false, false, false, {}, {8}, {8}, false},
    };

    for (const ConsumerSideRow &row : rows) {
        SCOPED_TRACE(::testing::Message() << (row.three_wire ? "3" : "4") << " conductors, N "
                                          << (row.neutral_opened ? "opened" : "closed") << ", A "
                                          << (row.a_star ? "star" : "delta") << ", B "
                                          << (row.b_star ? "star" : "delta"));
        OpenedConductors opened;
        opened.N = row.neutral_opened;
        const Circuit circuit = circuit_with(row.three_wire, true, row.a_star, row.b_star, opened);
        RecordingCanvas canvas;
        draw_line_conductors(circuit, canvas, row.three_wire, true);
        const std::vector<CanvasOp> &ops = canvas.ops();

        const std::vector<CanvasOp> segments = consumer_side_lines(ops, 180);
        std::vector<Shape> expected_segments;
        for (const auto &[from, to] : row.segments)
            expected_segments.push_back(line(from, 180, to, 180));
        EXPECT_EQ(shapes_of(segments), expected_segments);
        for (const CanvasOp &op : segments)
            EXPECT_TRUE(op.pen_color == colors::black && op.pen_width == 2);

        // The gap holds the three outer conductors crossing it and, for a broken N,
        // its marks and name; nothing else.
        std::vector<Shape> gap_shapes;
        std::vector<Text> gap_texts;
        if (row.neutral_break) {
            gap_shapes = break_marks(180);
            gap_texts = {break_name("N", 180)};
        }
        EXPECT_EQ(shapes_of(select(in_gap(ops), [](const CanvasOp &op) {
                      return op.kind != Kind::text;
                  })),
                  gap_shapes);
        EXPECT_EQ(texts_of(in_gap(ops)), gap_texts);

        const std::array<int, 3> &ends = row.b_star ? ends_b_star : ends_b_delta;
        std::size_t last_conductor = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            const int y = conductor_y[k];
            const std::vector<CanvasOp> conductor = consumer_side_lines(ops, y);
            EXPECT_EQ(shapes_of(conductor), std::vector<Shape>{line(650, y, ends[k], y)})
                << "conductor L" << k + 1;
            const auto it = std::find_if(ops.begin(), ops.end(), [&](const CanvasOp &op) {
                return shape(op) == line(650, y, ends[k], y);
            });
            // A conductor that was not found makes this ops.size(), one past the end; the loop
            // over the dots below therefore also checks i against ops.size().
            last_conductor = std::max(last_conductor, static_cast<std::size_t>(it - ops.begin()));
        }

        // Dots of A come before those of B in the recording. The first row expects seven: 1, 2, 3,
        // 5 and 6 at A, then 4 and 5 at B.
        std::vector<Dot> expected_dots;
        for (const int k : row.dots_a)
            expected_dots.push_back(consumer_dot(650, k));
        for (const int k : row.dots_b)
            expected_dots.push_back(consumer_dot(1024, k));
        EXPECT_EQ(dots_of(ops), expected_dots);

        // Dots go on top of the conductors, never beneath them, and keep the fill
        // the line section gave them.
        for (std::size_t i = 0; i <= last_conductor && i < ops.size(); ++i)
            EXPECT_FALSE(is_dot(ops[i])) << "dot drawn before a conductor at op " << i;
        for (const CanvasOp &op : select(ops, is_dot)) {
            EXPECT_EQ(op.pen_width, 3);
            EXPECT_TRUE(on_solid(op, colors::line));
        }
        EXPECT_EQ(canvas.pen_width(), 2);
    }
}

struct GapCase {
    int k;
    bool b_star;
    // GoogleTest prints the parameter with this operator when a case fails; without it the message
    // would show the raw bytes of the struct.
    friend std::ostream &operator<<(std::ostream &out, const GapCase &c)
    {
        return out << "L" << c.k << (c.b_star ? " opened, B in star" : " opened, B in delta");
    }
};

class OpenedConductor : public ::testing::TestWithParam<GapCase> {};

// An opened conductor ends on both sides of the gap between the frames with an end
// mark, and its name stands between the ends: a visible break in every picture,
// which a white line over the gap, white on white, never was.
TEST_P(OpenedConductor, IsBrokenBetweenTheFramesWithEndMarksAndItsName)
{
    const GapCase gap = GetParam();
    OpenedConductors opened;
    opened.L1 = gap.k == 1;
    opened.L2 = gap.k == 2;
    opened.L3 = gap.k == 3;
    const Circuit circuit = circuit_with(false, true, true, gap.b_star, opened);
    RecordingCanvas canvas;
    draw_line_conductors(circuit, canvas, false, true);
    const std::vector<CanvasOp> &ops = canvas.ops();
    const std::array<int, 3> &ends = gap.b_star ? ends_b_star : ends_b_delta;

    for (int k = 1; k <= 3; ++k) {
        const int y = conductor_y[static_cast<std::size_t>(k - 1)];
        const int end = ends[static_cast<std::size_t>(k - 1)];
        const std::vector<CanvasOp> lines = consumer_side_lines(ops, y);
        if (k != gap.k) {
            ASSERT_EQ(lines.size(), 1u) << "L" << k;
            EXPECT_EQ(shape(lines[0]), line(650, y, end, y));
            EXPECT_EQ(lines[0].pen_color, colors::black);
            continue;
        }
        // For L2 with B in delta this is (650, 60) to (944, 60) and (996, 60) to (1154, 60).
        EXPECT_EQ(shapes_of(lines), (std::vector<Shape>{line(650, y, 944, y), line(996, y, end, y)}));
        // Braces build the string from its characters, so k = 2 gives "L2"; the cast is needed
        // because '0' + k is an int, which may not be narrowed inside braces.
        const std::string name{'L', static_cast<char>('0' + k)};
        EXPECT_EQ(shapes_of(select(in_gap(ops), [](const CanvasOp &op) {
                      return op.kind == Kind::line && op.x1 != op.x2;
                  })),
                  std::vector<Shape>{})
            << "only the crossing conductors run through the gap";
        EXPECT_EQ(shapes_of(select(in_gap(ops), [](const CanvasOp &op) {
                      return op.kind == Kind::line && op.x1 == op.x2;
                  })),
                  break_marks(y));
        EXPECT_EQ(texts_of(in_gap(ops)), (std::vector<Text>{break_name(name, y)}));
        const std::optional<CanvasOp> label = find_text(ops, name);
        ASSERT_TRUE(label.has_value());
        // The gap lies outside the coloured frames, so the name needs a white brush, and the line
        // section's colour has to be back in place for the dots that follow.
        EXPECT_TRUE(on_solid(*label, colors::white));
        for (const CanvasOp &op : select(ops, [](const CanvasOp &op) {
                 return op.kind == Kind::line && op.x1 >= 650;
             })) {
            EXPECT_EQ(op.pen_width, 2) << shape(op);
            EXPECT_EQ(op.pen_color, colors::black) << shape(op);
        }
    }
    // The dots after the break keep the line section's brush.
    for (const CanvasOp &op : select(ops, is_dot))
        EXPECT_TRUE(on_solid(op, colors::line));
}

INSTANTIATE_TEST_SUITE_P(EachConductorAndStructureOfB, OpenedConductor,
                         ::testing::Values(GapCase{1, true}, GapCase{2, true}, GapCase{3, true},
                                           GapCase{1, false}, GapCase{2, false}, GapCase{3, false}),
                         [](const auto &info) {
                             // GoogleTest accepts only letters, digits and underscores in such
                             // names, and they must be unique: GapCase{2, false} becomes
                             // L2_BDelta. The parentheses matter: they ask for one 'L', whereas
                             // braces would make a string of two characters.
                             std::string name(1, 'L');
                             name.append(std::to_string(info.param.k));
                             name.append(info.param.b_star ? "_BStar" : "_BDelta");
                             return name;
                         });

// Whatever is opened, the break marks and names stay clear of the window's
// "aufgetrennt" check boxes (which lie over the canvas there) and of the node tags
// that a recalculation paints at x 1002 afterwards. Covered pixels: a line of pen
// width 2 takes its end pixels and one more right and below; a name its box.
TEST(OpenedConductors, BreaksOverlapNeitherTheCheckBoxesNorTheNodeTags)
{
    struct Box {
        int left, top, right, bottom; // exclusive right and bottom
    };
    // The first row holds the check boxes, the second the tags of nodes 8, 9, 10 and 11. A tag is
    // drawn from (1002, 0) to (1022, 18), which with exclusive ends becomes (1002, 0, 1023, 19).
    const std::vector<Box> keep_clear = {
        {932, 23, 1023, 40}, {932, 63, 1023, 80},  {932, 103, 1023, 120}, {932, 185, 1023, 202},
        {1002, 0, 1023, 19}, {1002, 40, 1023, 59}, {1002, 80, 1023, 99},  {1002, 160, 1023, 179},
    };
    OpenedConductors all;
    all.L1 = all.L2 = all.L3 = all.N = true;
    for (const bool three_wire : {true, false}) {
        for (const bool a_star : {true, false}) {
            RecordingCanvas canvas;
            // B stays in star because with B in delta the neutral does not cross the gap, and its
            // break would then go unchecked.
            draw_line_conductors(circuit_with(three_wire, true, a_star, true, all), canvas,
                                 three_wire, true);
            const std::vector<CanvasOp> gap = in_gap(canvas.ops());
            // Three names instead of four where three conductors meet A in delta: there the
            // neutral does not reach the gap and gets no break.
            EXPECT_EQ(texts_of(gap).size(), three_wire && !a_star ? 3U : 4U);
            for (const CanvasOp &op : gap) {
                // The tightest case is a mark of L1: it runs from y 15 to 21, has its exclusive
                // bottom at 23, and just touches the check box that begins there. The name "L1" at
                // (964, 5) covers (964, 5) to (978, 17).
                const Box covered =
                    op.kind == Kind::text
                        ? Box{op.x1, op.y1, op.x1 + 7 * static_cast<int>(op.text.size()), op.y1 + 12}
                        : Box{std::min(op.x1, op.x2), std::min(op.y1, op.y2),
                              std::max(op.x1, op.x2) + 2, std::max(op.y1, op.y2) + 2};
                for (const Box &box : keep_clear)
                    EXPECT_TRUE(covered.right <= box.left || covered.left >= box.right ||
                                covered.bottom <= box.top || covered.top >= box.bottom)
                        << shape(op) << " " << op.text << " overlaps (" << box.left << ','
                        << box.top << ")-(" << box.right << ',' << box.bottom << ')';
            }
        }
    }
}

TEST(OpenedConductors, NothingOpenedDrawsNoBreak)
{
    for (const bool three_wire : {true, false}) {
        for (const bool b_star : {true, false}) {
            RecordingCanvas canvas;
            draw_line_conductors(circuit_with(three_wire, false, true, b_star), canvas, three_wire,
                                 false);
            // Unbroken conductors start at x 650 and so are not in the gap's selection; a text or
            // vertical line found there would be part of a break.
            EXPECT_TRUE(select(in_gap(canvas.ops()), [](const CanvasOp &op) {
                            return op.kind != Kind::line || op.x1 == op.x2;
                        }).empty());
            for (const CanvasOp &op : canvas.ops())
                EXPECT_NE(op.pen_color, colors::white) << shape(op);
        }
    }
}

TEST(IdealLine, RunsStraightFromTheTerminalsToConsumerAWithoutBoxesArrowsOrLabels)
{
    for (const bool three_wire : {true, false}) {
        const Circuit circuit = circuit_with(three_wire, true, true, true);
        RecordingCanvas canvas;
        draw_line_conductors(circuit, canvas, three_wire, true);
        const std::vector<CanvasOp> generator_side = select(
            canvas.ops(), [](const CanvasOp &op) { return op.kind == Kind::line && op.x1 < 650; });
        // With four conductors the neutral is drawn first, then L1 to L3. Comparing the complete
        // list also rules out arrows, since their strokes would be additional lines.
        std::vector<Shape> expected;
        if (!three_wire)
            expected.push_back(line(305, 180, 650, 180));
        for (const int y : conductor_y)
            expected.push_back(line(305, y, 650, y));
        EXPECT_EQ(shapes_of(generator_side), expected);
        EXPECT_TRUE(shapes_of(canvas.ops(), Kind::rectangle).empty());
        EXPECT_TRUE(canvas.texts().empty());
    }
}

TEST(IdealLine, FourConductorsNothingOpenedBothStarsJoinsTheNeutralThroughToB)
{
    const Circuit circuit = circuit_with(false, true, true, true);
    RecordingCanvas canvas;
    draw_line_conductors(circuit, canvas, false, true);
    const std::vector<CanvasOp> neutral = select(
        canvas.ops(), [](const CanvasOp &op) { return op.kind == Kind::line && op.y1 == 180; });
    EXPECT_EQ(shapes_of(neutral),
              (std::vector<Shape>{line(305, 180, 650, 180), line(650, 180, 1244, 180)}));
}

TEST(RealLine, ThreeConductorsShowThreeBoxesArrowsAndLabelsButNoNeutral)
{
    const Circuit circuit = circuit_with(true, false, true, true);
    RecordingCanvas canvas;
    draw_line_conductors(circuit, canvas, true, false);
    const std::vector<CanvasOp> &ops = canvas.ops();

    // The Z_L names stand 15 px above their conductors and U_ZL1 and U_ZL2 5 px below theirs, but
    // U_ZL3 sits 21 px below and further left, at (368, 121).
    EXPECT_EQ(texts_of(ops), (std::vector<Text>{{"Z_L1", 400, 5},
                                                {"Z_L2", 400, 45},
                                                {"Z_L3", 400, 85},
                                                {"U_ZL1", 397, 25},
                                                {"U_ZL2", 397, 65},
                                                {"U_ZL3", 368, 121}}));
    for (const CanvasOp &op : canvas.texts())
        EXPECT_TRUE(on_solid(op, colors::line)) << op.text;

    const std::vector<CanvasOp> boxes =
        select(ops, [](const CanvasOp &op) { return op.kind == Kind::rectangle; });
    // The corners are given bottom first: the box on y 20 goes from 25 up to 14, 5 px below and 6
    // px above the conductor.
    EXPECT_EQ(shapes_of(boxes), (std::vector<Shape>{rect(368, 25, 393, 14), rect(368, 65, 393, 54),
                                                    rect(368, 105, 393, 94)}));
    for (const CanvasOp &box : boxes)
        EXPECT_TRUE(on_solid(box, colors::line) && box.pen_width == 2);

    // The leads stop at the box instead of passing through it: the first ends at its left edge,
    // 368, and the second starts at 392, one pixel inside its right edge.
    for (const int y : conductor_y) {
        EXPECT_TRUE(find_shape(ops, line(305, y, 368, y)));
        EXPECT_TRUE(find_shape(ops, line(392, y, 650, y)));
    }
    for (const int v : {33, 73, 113})
        for (const Shape &part :
             {line(392, v, 362, v), line(392, v, 386, v + 6), line(392, v, 386, v - 6)}) {
            // Shaft and both head strokes begin at x 392, so the arrow points towards the
            // consumers, 13 px below its conductor.
            const auto op = find_shape(ops, part);
            ASSERT_TRUE(op) << part;
            EXPECT_EQ(op->pen_width, 1) << part;
        }

    // In the four-conductor picture the neutral's topmost item on this side is U_ZN at y 142; the
    // label of L3 at y 121 stays above that limit.
    EXPECT_TRUE(select(ops, [](const CanvasOp &op) { return op.y1 >= 142 && op.x1 < 650; }).empty())
        << "nothing of the neutral on the generator side";
}

TEST(RealLine, FourConductorsAddTheNeutralBoxAboveTheNeutralLineWithItsArrowAndLabels)
{
    const Circuit circuit = circuit_with(false, false, true, true);
    RecordingCanvas canvas;
    draw_line_conductors(circuit, canvas, false, false);
    const std::vector<CanvasOp> &ops = canvas.ops();

    const std::vector<Text> texts = texts_of(ops);
    ASSERT_EQ(texts.size(), 8u);
    EXPECT_EQ(texts[6], (Text{"U_ZN", 370, 142}));
    EXPECT_EQ(texts[7], (Text{"Z_N", 400, 165}));

    const std::vector<Shape> neutral = shapes_of(select(ops, [](const CanvasOp &op) {
        return op.kind != Kind::text && op.x1 < 650 && (op.y1 >= 150 || op.y2 >= 150);
    }));
    // The through line first, then the filled box over it, then the leads.
    EXPECT_EQ(neutral, (std::vector<Shape>{line(305, 180, 650, 180), line(370, 163, 400, 163),
                                           line(370, 163, 376, 169), line(370, 163, 376, 157),
                                           rect(368, 185, 393, 174), line(305, 180, 368, 180),
                                           line(392, 180, 625, 180)}));
    const auto box = find_shape(ops, rect(368, 185, 393, 174));
    EXPECT_TRUE(on_solid(*box, colors::line));
    EXPECT_EQ(box->pen_width, 2);
    // The neutral's head strokes start at x 370, so its arrow points towards the generator,
    // opposite to those of the outer conductors.
    EXPECT_EQ(find_shape(ops, line(370, 163, 400, 163))->pen_width, 1);
}

TEST(LineSection, FrameKeepsThePenWidthThatConsumerBsSymbolLeft)
{
    for (const bool b_star : {true, false}) {
        const Circuit circuit = circuit_with(false, true, true, b_star);
        RecordingCanvas canvas;
        // Needs draw_circuit rather than draw_line_conductors: the frame takes the width it finds
        // after consumer B, whose symbol leaves 1 in star and 2 in delta. Setting another width
        // between the two changes the frame and fails this test.
        draw_circuit(circuit, canvas);
        const auto frame = find_shape(canvas.ops(), rect(322, 0, 602, 187));
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->pen_width, b_star ? 1 : 2);
        EXPECT_EQ(frame->pen_color, colors::black);
        EXPECT_TRUE(on_solid(*frame, colors::line));
    }
}

} // namespace
} // namespace kallistor::testing
