// The window picture against the window's own sequence of painting: what is still
// visible on the window's canvas after the steps that lead to a state is what the
// picture paints, operation for operation with the same pens, brushes and fonts.

#include "calculator.h"
#include "painting/diagram.h"
#include "painting/recording_canvas.h"
#include "painting/window_picture.h"

#include "canvas_queries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace kallistor::testing {
namespace {

// The pixels an operation may touch, clipped to the client area; px, right and
// bottom exclusive.
struct Reach {
    int left, top, right, bottom;
};

int code_points(const std::string &text)
{
    return static_cast<int>(std::ranges::count_if(
        text, [](char c) { return (static_cast<unsigned char>(c) & 0xc0U) != 0x80; }));
}

// Outlines lie on the pixel centres: a thin pen paints from the first corner to the
// pixel before the second (a line's end pixel included), a thicker one straddles
// that by half its width.
Reach reach_of(const CanvasOp &op)
{
    const int spread = std::max(op.pen_width, 1) / 2;
    const int line_end = op.kind == Kind::line ? 1 : 0;
    Reach r{};
    switch (op.kind) {
    case Kind::rectangle:
    case Kind::ellipse:
    case Kind::line:
        r = {std::min(op.x1, op.x2) - spread, std::min(op.y1, op.y2) - spread,
             std::max(op.x1, op.x2) + line_end + spread,
             std::max(op.y1, op.y2) + line_end + spread};
        break;
    case Kind::text:
        // Wider and taller than any glyph of the canvas fonts at 11 px.
        r = {op.x1, op.y1, op.x1 + 12 * code_points(op.text), op.y1 + 14};
        break;
    }
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, window_width),
            std::min(r.bottom, window_height)};
}

bool empty(const Reach &r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

bool overlap(const Reach &a, const Reach &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// A rectangle on a solid brush paints every pixel from its left-top corner to its
// right-bottom corner (exclusive), with the pen or the brush.
bool hides(const CanvasOp &later, const Reach &r)
{
    if (later.kind != Kind::rectangle || later.brush_style != BrushStyle::solid)
        return false;
    return std::min(later.x1, later.x2) <= r.left && std::min(later.y1, later.y2) <= r.top &&
           std::max(later.x1, later.x2) >= r.right && std::max(later.y1, later.y2) >= r.bottom;
}

bool white_wipe(const CanvasOp &op)
{
    return op.kind == Kind::rectangle && op.brush_style == BrushStyle::solid &&
           op.brush_color == colors::white && op.pen_color == colors::white;
}

// The operations that leave a mark on the final picture of a canvas that starts
// white: those no later rectangle paints over entirely, less the white wipes of
// areas that show nothing but white.
std::vector<CanvasOp> visible(const std::vector<CanvasOp> &ops)
{
    std::vector<CanvasOp> uncovered;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Reach r = reach_of(ops[i]);
        if (empty(r))
            continue;
        const bool hidden = std::any_of(ops.begin() + static_cast<std::ptrdiff_t>(i) + 1, ops.end(),
                                        [&](const CanvasOp &later) { return hides(later, r); });
        if (!hidden)
            uncovered.push_back(ops[i]);
    }
    std::vector<CanvasOp> result;
    for (std::size_t i = 0; i < uncovered.size(); ++i) {
        const CanvasOp &op = uncovered[i];
        const bool on_white_only =
            white_wipe(op) &&
            std::none_of(uncovered.begin(), uncovered.begin() + static_cast<std::ptrdiff_t>(i),
                         [&](const CanvasOp &earlier) {
                             return !white_wipe(earlier) &&
                                    overlap(reach_of(earlier), reach_of(op));
                         });
        if (!on_white_only)
            result.push_back(op);
    }
    return result;
}

std::string describe(const CanvasOp &op)
{
    static const char *const names[] = {"rectangle", "ellipse", "line", "text"};
    const auto colour = [](Color c) {
        return std::to_string(c.r) + '/' + std::to_string(c.g) + '/' + std::to_string(c.b);
    };
    return std::string(names[static_cast<int>(op.kind)]) + ' ' + std::to_string(op.x1) + ',' +
           std::to_string(op.y1) + ' ' + std::to_string(op.x2) + ',' + std::to_string(op.y2) +
           " \"" + op.text + "\" pen " + colour(op.pen_color) + " w" +
           std::to_string(op.pen_width) + " brush " + colour(op.brush_color) +
           (op.brush_style == BrushStyle::solid ? " solid" : " clear") + " font " + op.font_name;
}

void expect_same_ops(const std::vector<CanvasOp> &got, const std::vector<CanvasOp> &want)
{
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        ASSERT_EQ(describe(got[i]), describe(want[i])) << "first difference at operation " << i;
    EXPECT_EQ(got.size(), want.size());
}

// A new window canvas is a white image: the same as a white client area painted
// with a white pen.
void fresh_window_canvas(Canvas &canvas)
{
    canvas.set_pen_color(colors::white);
    canvas.set_pen_width(1);
    canvas.set_brush_color(colors::white);
    canvas.rectangle(0, 0, window_width, window_height);
}

// The window's start: node tags and diagram in the canvas's first font, then the
// first recalculation.
void window_start(Calculator &calculator, Canvas &canvas)
{
    fresh_window_canvas(canvas);
    draw_node_tags(canvas);
    draw_circuit(calculator.circuit(), canvas);
    calculator.recalculate(&canvas);
}

void unbalanced_deltas_real_line(Circuit &c)
{
    Consumer &a = c[ConsumerId::A];
    a.star = false;
    a.delta_Z = {{{330, 120}, {150, -60}, {680, 10}}};
    Consumer &b = c[ConsumerId::B];
    b.star = false;
    b.delta_Z = {{{120, 90}, {560, -20}, {82, 40}}};
    c.ideal_line = false;
    c.Z_L1 = {0.5L, 0.25L};
    c.Z_L2 = {0.75L, 0.3L};
    c.Z_L3 = {1.2L, -0.1L};
    c.Z_N = {0.4L, 0.2L};
    c.opened.L1 = true;
    c.display_polar = false;
}

void three_wire_star_b(Circuit &c)
{
    c.three_wire = true;
    c[ConsumerId::A].star = false;
    c[ConsumerId::B].star_Z = {{{1000, 300}, {50, 0}, {270, -270}}};
    c.opened.L2 = true;
}

struct WindowCase {
    const char *name;
    std::function<void(Circuit &)> change; // the user's changes after the start
    bool with_results;
};

void PrintTo(const WindowCase &c, std::ostream *out)
{
    *out << c.name;
}

const WindowCase window_cases[] = {
    {"StartUp", [](Circuit &) {}, true},
    {"StartUpResultsWiped", [](Circuit &) {}, false},
    {"UnbalancedDeltasOnARealLine", unbalanced_deltas_real_line, true},
    {"UnbalancedDeltasOnARealLineResultsWiped", unbalanced_deltas_real_line, false},
    {"ThreeWiresWithAnOpenedConductor", three_wire_star_b, true},
    {"ThreeWiresWithAnOpenedConductorResultsWiped", three_wire_star_b, false},
};

class WindowPicture : public ::testing::TestWithParam<WindowCase> {};

// After the start the window takes the new circuit as a change of the line does:
// results wiped, diagram redrawn, recalculated; a state without results then wipes
// them again (editing a consumer, typing a value).
TEST_P(WindowPicture, IsWhatTheWindowCanvasShows)
{
    const WindowCase &c = GetParam();
    Calculator calculator;
    RecordingCanvas window;
    window_start(calculator, window);
    Circuit circuit = calculator.circuit();
    c.change(circuit);
    Calculator changed(circuit);
    clear_results(window);
    draw_circuit(changed.circuit(), window);
    changed.recalculate(&window);
    if (!c.with_results)
        clear_results(window);

    RecordingCanvas picture;
    paint_window_picture(changed.circuit(), changed.solution(), c.with_results, picture);
    expect_same_ops(visible(picture.ops()), visible(window.ops()));
}

// The picture needs nothing from the canvas it is painted on: a canvas that held
// another picture, in another font, gets the same operations as a new one.
TEST_P(WindowPicture, DoesNotDependOnWhatTheCanvasHeld)
{
    const WindowCase &c = GetParam();
    Circuit circuit = start_up_circuit();
    c.change(circuit);
    Calculator calculator(circuit);
    calculator.recalculate(nullptr);

    RecordingCanvas fresh;
    paint_window_picture(calculator.circuit(), calculator.solution(), c.with_results, fresh);
    RecordingCanvas used;
    paint_window_picture(calculator.circuit(), calculator.solution(), !c.with_results, used);
    used.set_font_name("Arial");
    used.set_pen_width(3);
    used.set_brush_style(BrushStyle::clear);
    used.clear();
    paint_window_picture(calculator.circuit(), calculator.solution(), c.with_results, used);
    expect_same_ops(used.ops(), fresh.ops());
}

INSTANTIATE_TEST_SUITE_P(States, WindowPicture, ::testing::ValuesIn(window_cases),
                         [](const ::testing::TestParamInfo<WindowCase> &info) {
                             return std::string(info.param.name);
                         });

// With results the picture shows the report; without, nothing below the diagram
// strip but white.
TEST(WindowPicture, ShowsTheReportOnlyWithResults)
{
    Calculator calculator;
    calculator.recalculate(nullptr);
    for (const bool with_results : {true, false}) {
        RecordingCanvas picture;
        paint_window_picture(calculator.circuit(), calculator.solution(), with_results, picture);
        const std::vector<CanvasOp> shown = visible(picture.ops());
        const auto below_strip = std::ranges::count_if(
            shown, [](const CanvasOp &op) { return op.kind == Kind::text && op.y1 >= 300; });
        EXPECT_EQ(below_strip > 0, with_results);
        EXPECT_TRUE(find_text(shown, "Verbraucher A").has_value());
        // The node-number tags on yellow, whatever the results.
        const std::vector<CanvasOp> tags =
            select(shown, [](const CanvasOp &op) { return op.kind == Kind::text && op.x1 == 296; });
        ASSERT_EQ(tags.size(), 4U);
        EXPECT_TRUE(on_solid(tags.front(), colors::tag_yellow));
        EXPECT_EQ(tags.front().font_name, "courier_new");
    }
}

} // namespace
} // namespace kallistor::testing
