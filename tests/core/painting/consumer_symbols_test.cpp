/*
 * Pins down the drawing of a consumer's star and delta symbols pixel by pixel, together with the
 * captions the drawing functions return. The drawing tests record on a RecordingCanvas and compare
 * the operations with expected values laid out from the consumer's origin x0. The parameterised
 * tests run for A and for B; a further one shifts B's drawing onto A's and compares the two
 * directly. The last tests go through draw_consumer_frame, equivalence_row_captions and
 * draw_circuit, where the structure flag in the circuit selects the symbol.
 */
#include "canvas_queries.h"

#include "painting/diagram.h"
#include "painting/recording_canvas.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace kallistor::testing {
namespace {

// What differs between the consumers in these tests: id, origin, letter and fill colour. The
// stream operator names the case in test output.
struct ConsumerCase {
    ConsumerId id;
    int x0;
    std::string letter;
    Color fill;
    friend std::ostream &operator<<(std::ostream &out, const ConsumerCase &c)
    {
        return out << "consumer " << c.letter;
    }
};

const ConsumerCase consumer_a{ConsumerId::A, 650, "A", colors::consumer_a};
// The origins lie 374 pixels apart, the shift that as_if_consumer_a takes back.
const ConsumerCase consumer_b{ConsumerId::B, 1024, "B", colors::consumer_b};

class Symbol : public ::testing::TestWithParam<ConsumerCase> {
protected:
    // The brush as the consumer frame leaves it: solid in the frame colour.
    static void give_frame_brush(Canvas &canvas) { canvas.set_brush_color(GetParam().fill); }
};

TEST_P(Symbol, StarWritesItsLabelsOnTheFillColourAndFillsItsBoxes)
{
    const ConsumerCase c = GetParam();
    const int x0 = c.x0;
    const std::string &L = c.letter;
    RecordingCanvas canvas;
    // No brush is set beforehand: the star symbol has to choose its fill itself.
    draw_star_symbol(canvas, c.id);
    const std::vector<CanvasOp> &ops = canvas.ops();

    // Comparing whole vectors also fixes the drawing order and rules out additional texts.
    EXPECT_EQ(texts_of(ops), (std::vector<Text>{{"Z_1" + L, x0 + 30, 105},
                                                {"Z_2" + L, x0 + 130, 105},
                                                {"Z_3" + L, x0 + 230, 105},
                                                {"I_1" + L, x0 + 35, 159},
                                                {"I_2" + L, x0 + 135, 159},
                                                {"I_3" + L, x0 + 235, 159},
                                                {"U_Z1" + L, x0 + 40, 131},
                                                {"U_Z2" + L, x0 + 140, 131},
                                                {"U_Z3" + L, x0 + 240, 131},
                                                {"SP " + L, x0 + 80, 163}}));
    for (const CanvasOp &op : canvas.texts())
        EXPECT_TRUE(on_solid(op, c.fill)) << op.text;

    const std::vector<CanvasOp> boxes =
        select(ops, [](const CanvasOp &op) { return op.kind == Kind::rectangle; });
    // The boxes are recorded with the lower edge first, y 152 before 127, and Shape keeps that
    // order.
    EXPECT_EQ(shapes_of(boxes), (std::vector<Shape>{rect(x0 + 15, 152, x0 + 26, 127),
                                                    rect(x0 + 115, 152, x0 + 126, 127),
                                                    rect(x0 + 215, 152, x0 + 226, 127)}));
    for (const CanvasOp &box : boxes)
        EXPECT_TRUE(on_solid(box, c.fill) && box.pen_width == 2);

    const int branch_x[] = {x0 + 20, x0 + 120, x0 + 220};
    const int conductor_y[] = {20, 60, 100};
    // Each branch runs from its conductor at y 20, 60 or 100 down to the box at 127, and from 152
    // on to the row at 180. The slanted stroke at 170 is drawn with pen width 2 and the vertical
    // one beside the box with width 1, so the pen changes within the symbol.
    for (int k = 0; k < 3; ++k) {
        const int x = branch_x[k];
        EXPECT_TRUE(find_shape(ops, line(x, conductor_y[k], x, 127))) << "branch " << k + 1;
        EXPECT_TRUE(find_shape(ops, line(x, 152, x, 180))) << "branch " << k + 1;
        EXPECT_EQ(find_shape(ops, line(x, 170, x - 8, 162))->pen_width, 2);
        EXPECT_EQ(find_shape(ops, line(x + 15, 150, x + 15, 130))->pen_width, 1);
    }

    // The state left on the canvas matters to whatever is drawn next: thin pen, solid brush in the
    // fill colour.
    EXPECT_EQ(canvas.pen_width(), 1);
    EXPECT_EQ(canvas.brush_style(), BrushStyle::solid);
    EXPECT_EQ(canvas.brush_color(), c.fill);
}

TEST_P(Symbol, DeltaWritesItsLabelsTransparentlyAndOnlyOutlinesItsBoxes)
{
    const ConsumerCase c = GetParam();
    const int x0 = c.x0;
    const std::string &L = c.letter;
    RecordingCanvas canvas;
    // Starting from a solid brush shows that the delta symbol switches to a clear one on its own.
    give_frame_brush(canvas);
    draw_delta_symbol(canvas, c.id);
    const std::vector<CanvasOp> &ops = canvas.ops();

    EXPECT_EQ(texts_of(ops), (std::vector<Text>{{"U_12" + L, x0 + 87, 30},
                                                {"U_23" + L, x0 + 189, 63},
                                                {"U_31" + L, x0 + 231, 65},
                                                {"Z_12" + L, x0 + 70, 135},
                                                {"Z_23" + L, x0 + 180, 135},
                                                {"Z_31" + L, x0 + 115, 165},
                                                {"I_1" + L, x0 + 25, 40},
                                                {"I_2" + L, x0 + 100, 80},
                                                {"I_3" + L, x0 + 198, 107},
                                                {"I_12" + L, x0 + 25, 138},
                                                {"I_23" + L, x0 + 140, 138},
                                                {"I_31" + L, x0 + 217, 165}}));
    // Covers the whole recording, dots and lines included, not just the labels.
    for (const CanvasOp &op : ops)
        EXPECT_EQ(op.brush_style, BrushStyle::clear) << shape(op);

    EXPECT_EQ(
        shapes_of(ops, Kind::rectangle),
        (std::vector<Shape>{rect(x0 + 73, 135, x0 + 98, 124), rect(x0 + 183, 135, x0 + 208, 124),
                            rect(x0 + 118, 165, x0 + 143, 154)}));
    for (const CanvasOp &box :
         select(ops, [](const CanvasOp &op) { return op.kind == Kind::rectangle; }))
        EXPECT_EQ(box.pen_width, 2);

    // In drawing order, seen from the origin: (20, 20), (20, 130), (240, 130), (130, 130) and
    // (240, 100).
    EXPECT_EQ(dots_of(ops),
              (std::vector<Dot>{consumer_dot(x0, 7), consumer_dot(x0, 10), consumer_dot(x0, 12),
                                consumer_dot(x0, 11), consumer_dot(x0, 9)}));

    // The delta: Z_12 and Z_23 on the row at y 130 between the L1 and L3 columns and
    // the L2 riser, Z_31 on the row at y 160 joining the foot of both columns.
    for (const Shape &wire :
         {line(x0 + 20, 130, x0 + 73, 130), line(x0 + 97, 130, x0 + 130, 130),
          line(x0 + 130, 130, x0 + 183, 130), line(x0 + 207, 130, x0 + 240, 130),
          line(x0 + 20, 20, x0 + 20, 160), line(x0 + 130, 60, x0 + 130, 130),
          line(x0 + 240, 100, x0 + 240, 160), line(x0 + 20, 160, x0 + 118, 160),
          line(x0 + 142, 160, x0 + 240, 160)}) {
        // The wires leave gaps for the boxes. Z_12 spans 73 to 98, with one wire ending at 73 and
        // the next starting at 97, one pixel inside the recorded edge. The assertion stops the
        // test before a missing wire would be dereferenced.
        const auto op = find_shape(ops, wire);
        ASSERT_TRUE(op) << wire;
        EXPECT_EQ(op->pen_width, 2) << wire;
    }
    for (const Shape &arrow : {line(x0 + 125, 55, x0 + 25, 25), line(x0 + 235, 95, x0 + 135, 65),
                               line(x0 + 271, 25, x0 + 271, 95)})
        EXPECT_EQ(find_shape(ops, arrow)->pen_width, 1) << arrow;

    // Unlike the star symbol, the delta symbol ends with the wide pen and a clear brush, so later
    // drawing cannot rely on one common state.
    EXPECT_EQ(canvas.pen_width(), 2);
    EXPECT_EQ(canvas.brush_style(), BrushStyle::clear);
}

TEST_P(Symbol, NamesTheImpedancesOfItsStructureForTheEquivalencePanel)
{
    const ConsumerCase c = GetParam();
    const std::string &L = c.letter;
    RecordingCanvas canvas;
    // Entries 0 to 2 are the real-part captions of the three impedances, entries 3 to 5 the
    // imaginary ones, which name no impedance.
    EXPECT_EQ(draw_star_symbol(canvas, c.id),
              (EquivalenceCaptions{"Z_1" + L + " : Real =", "Z_2" + L + " : Real =",
                                   "Z_3" + L + " : Real =", "Imag =", "Imag =", "Imag ="}));
    EXPECT_EQ(draw_delta_symbol(canvas, c.id),
              (EquivalenceCaptions{"Z_12" + L + " : Real =", "Z_23" + L + " : Real =",
                                   "Z_31" + L + " : Real =", "Imag =", "Imag =", "Imag ="}));
}

// The name generator makes the cases show as ConsumerA and ConsumerB instead of 0 and 1.
INSTANTIATE_TEST_SUITE_P(ConsumersAAndB, Symbol, ::testing::Values(consumer_a, consumer_b),
                         [](const auto &info) { return "Consumer" + info.param.letter; });

// Consumer B's drawing moved 374 px to the left, with its letter turned into A.
std::vector<CanvasOp> as_if_consumer_a(std::vector<CanvasOp> ops)
{
    for (CanvasOp &op : ops) {
        // Texts are placed by x1 and y1 alone, so their x2 stays as recorded; shape() compares
        // that field too.
        op.x1 -= 374;
        if (op.kind != Kind::text)
            op.x2 -= 374;
        // Labels end in the consumer letter, so "U_Z1B" becomes "U_Z1A". The test for empty comes
        // first because back() needs at least one character.
        if (!op.text.empty() && op.text.back() == 'B')
            op.text.back() = 'A';
    }
    return ops;
}

TEST(Symbols, OfBothConsumersDifferOnlyInOriginLetterAndFillColour)
{
    using Draw = EquivalenceCaptions (*)(Canvas &, ConsumerId);
    // Both functions are converted to the same pointer type, so that the braced list has a single
    // element type.
    for (const Draw draw : {Draw{&draw_star_symbol}, Draw{&draw_delta_symbol}}) {
        RecordingCanvas a;
        RecordingCanvas b;
        draw(a, ConsumerId::A);
        draw(b, ConsumerId::B);
        const std::vector<CanvasOp> moved = as_if_consumer_a(b.ops());
        // With unequal sizes the loop could index past the end of A's list, so the test stops
        // here.
        ASSERT_EQ(moved.size(), a.ops().size());
        for (std::size_t i = 0; i < moved.size(); ++i) {
            EXPECT_EQ(shape(moved[i]), shape(a.ops()[i]));
            EXPECT_EQ(moved[i].text, a.ops()[i].text);
            EXPECT_EQ(moved[i].pen_width, a.ops()[i].pen_width);
            // The brush colour is left out of the comparison, since the fill differs between the
            // consumers.
            EXPECT_EQ(moved[i].brush_style, a.ops()[i].brush_style);
        }
    }
}

TEST(ConsumerFrame, DrawsTheSymbolOfItsOwnConsumerWhateverWasDrawnBefore)
{
    Circuit circuit;
    circuit[ConsumerId::B].star = false;
    RecordingCanvas canvas;
    // Consumer A's frame first, on the same canvas, as the diagram draws them.
    EXPECT_EQ(draw_consumer_frame(circuit, canvas, ConsumerId::A)[0], "Z_1A : Real =");
    // Drops A's operations, so that the checks below see only B's drawing.
    canvas.clear();
    const EquivalenceCaptions captions = draw_consumer_frame(circuit, canvas, ConsumerId::B);
    EXPECT_EQ(captions[0], "Z_12B : Real =");
    const std::vector<Dot> dots = dots_of(canvas.ops());
    // An empty list would let the loop below pass without testing anything. Its limit of 1024 is
    // B's origin; A's dots reach no further than 650 + 240 = 890.
    ASSERT_FALSE(dots.empty());
    for (const Dot &dot : dots)
        EXPECT_GE(dot.x, 1024);
    EXPECT_TRUE(find_text(canvas.ops(), "U_12B"));
}

TEST(EquivalenceCaptions, FollowTheStructureFlagOfEachConsumer)
{
    Circuit circuit;
    circuit[ConsumerId::A].star = true;
    circuit[ConsumerId::B].star = false;
    // Index 2 is the third real part, index 1 the second, and index 5 the last imaginary part.
    EXPECT_EQ(equivalence_row_captions(circuit, ConsumerId::A)[2], "Z_3A : Real =");
    EXPECT_EQ(equivalence_row_captions(circuit, ConsumerId::B)[1], "Z_23B : Real =");
    EXPECT_EQ(equivalence_row_captions(circuit, ConsumerId::B)[5], "Imag =");
}

TEST(EquivalenceCaptions, DrawCircuitReportsThemForTheStructuresOnShow)
{
    Circuit circuit;
    circuit[ConsumerId::A].star = true;
    circuit[ConsumerId::B].star = true;
    RecordingCanvas canvas;
    EXPECT_EQ(draw_circuit(circuit, canvas).b[0], "Z_1B : Real =");
    // Only the flag changes between two drawings on the same canvas, so the captions must come
    // from the circuit as it is at each call.
    circuit[ConsumerId::B].star = false;
    const DiagramCaptions captions = draw_circuit(circuit, canvas);
    // The captions gathered while drawing and those worked out from the circuit alone have to
    // agree.
    EXPECT_EQ(captions.b, equivalence_row_captions(circuit, ConsumerId::B));
    EXPECT_EQ(captions.b[0], "Z_12B : Real =");
    EXPECT_EQ(captions.a[0], "Z_1A : Real =");
}

} // namespace
} // namespace kallistor::testing
