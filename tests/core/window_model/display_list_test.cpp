#include "window_model/display_list.h"

#include "painting/recording_canvas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace kallistor {
namespace {

// A small raster: each pixel remembers the last operation that touched it, a
// rectangle its whole area, a line or ellipse its bounding box, a text six pixels a
// byte by thirteen. Coarser than a real canvas, but it tells what lies on top.
class Raster final : public Canvas {
public:
    static constexpr int size = 120;

    void rectangle(int left, int top, int right, int bottom) override
    {
        paint(left, top, right, bottom, brush_style() == BrushStyle::solid ? 1 : 2);
    }
    void ellipse(int left, int top, int right, int bottom) override
    {
        paint(left, top, right, bottom, 3);
    }
    void text_out(int x, int y, std::string_view text) override
    {
        paint(x, y, x + 6 * static_cast<int>(text.size()), y + 13, 4 + text.size());
    }
    [[nodiscard]] const std::vector<std::size_t> &pixels() const { return pixels_; }

protected:
    void draw_line(int x1, int y1, int x2, int y2) override { paint(x1, y1, x2 + 1, y2 + 1, 5); }

private:
    void paint(int left, int top, int right, int bottom, std::size_t kind)
    {
        order_corners(left, top, right, bottom);
        // What was painted, in the state it was painted in.
        const std::size_t mark = kind * 1000003U ^ pen_color().r * 7919U ^ brush_color().g;
        for (int y = std::max(top, 0); y < std::min(bottom, size); ++y)
            for (int x = std::max(left, 0); x < std::min(right, size); ++x)
                pixels_[static_cast<std::size_t>(y * size + x)] = mark;
    }
    std::vector<std::size_t> pixels_ = std::vector<std::size_t>(size * size, 0);
};

void paint_random(Canvas &canvas, std::mt19937 &random, int count)
{
    const auto at = [&random] { return static_cast<int>(random() % 130) - 5; };
    for (int k = 0; k < count; ++k) {
        canvas.set_pen_color({static_cast<std::uint8_t>(random() % 4), 0, 0});
        switch (random() % 6) {
        case 0:
        case 1:
            canvas.set_brush_color({0, static_cast<std::uint8_t>(random() % 4), 0});
            if (random() % 4 == 0)
                canvas.set_brush_style(BrushStyle::clear);
            canvas.rectangle(at(), at(), at(), at());
            break;
        case 2:
            canvas.ellipse(at(), at(), at(), at());
            break;
        case 3: {
            canvas.move_to(at(), at());
            const int x = at();
            canvas.line_to(x, x % 2 == 0 ? at() : x);
            break;
        }
        default:
            canvas.text_out(at(), at(), std::string(1 + random() % 5, 'x'));
            break;
        }
    }
}

// What is left out of a list is what later filled rectangles paint over: the list,
// replayed on a white canvas, paints the picture of the whole drawing, and a drawing
// that paints over itself keeps fewer operations.
TEST(DisplayList, ReplayedGivesThePictureOfTheWholeDrawing)
{
    std::mt19937 random(20261218);
    std::size_t painted = 0;
    std::size_t kept = 0;
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        Raster whole;
        DisplayListCanvas drawing(whole);
        for (int step = 0; step < 4; ++step) {
            paint_random(drawing, random, 40);
            painted += 40;
            const DisplayList list = drawing.list();
            Raster replayed;
            for (const auto &op : list.ops)
                replay(*op, replayed);
            ASSERT_EQ(replayed.pixels(), whole.pixels()) << "step " << step;
        }
        kept += drawing.list().ops.size();
    }
    EXPECT_LT(kept, painted);
}

// A restored list goes on as it was: the same drawing state, and what is painted
// next lies on the restored picture.
TEST(DisplayList, ARestoredListGoesOnInItsDrawingState)
{
    Raster first;
    DisplayListCanvas drawing(first);
    drawing.set_pen_color({3, 0, 0});
    drawing.set_brush_color({0, 2, 0});
    drawing.rectangle(10, 10, 50, 50);
    drawing.set_font_name("courier_new");
    drawing.text_out(12, 12, "U_q1");
    const DisplayList kept = drawing.list();
    drawing.rectangle(0, 0, 100, 100);
    EXPECT_FALSE(drawing.list() == kept);

    Raster second;
    DisplayListCanvas again(second);
    again.restore(kept);
    EXPECT_EQ(second.pixels(), [&] {
        Raster r;
        for (const auto &op : kept.ops)
            replay(*op, r);
        return r.pixels();
    }());
    EXPECT_TRUE(again.list() == kept);
    EXPECT_EQ(again.pen_color(), (Color{3, 0, 0}));
    EXPECT_EQ(again.brush_color(), (Color{0, 2, 0}));
    EXPECT_EQ(again.font_name(), "courier_new");
    EXPECT_GT(again.list().generation, 0U);
}

// A picture painted again the same shares its operations with the list before, so
// that a step of the undo history costs little more than its list of pointers.
TEST(DisplayList, APicturePaintedAgainSharesItsOperations)
{
    RecordingCanvas target;
    DisplayListCanvas drawing(target);
    const auto paint = [&drawing] {
        drawing.set_brush_color(colors::white);
        drawing.rectangle(0, 0, 400, 300);
        for (int row = 0; row < 20; ++row)
            drawing.text_out(10, 5 + 14 * row, "I_" + std::to_string(row) + " = 0.2300 A");
    };
    paint();
    const DisplayList before = drawing.list();
    paint();
    const DisplayList after = drawing.list(&before);
    // The first picture's texts lie under the second; its rectangle's outline, on the
    // edge, is not counted as covered by the second's inside.
    EXPECT_EQ(after.ops.size(), 22U);
    EXPECT_EQ(after.own_bytes(&before), after.ops.capacity() * sizeof(after.ops.front()));
    EXPECT_GT(before.own_bytes(), 21 * sizeof(CanvasOp));
    EXPECT_NE(after.generation, before.generation);
}

} // namespace
} // namespace kallistor
