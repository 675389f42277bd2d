#include "painting/window_picture.h"

#include "painting/diagram.h"
#include "painting/report.h"

#include "language/language.h"

#include <array>
#include <cstdint>
#include <cstddef>
#include <string>

namespace kallistor {

namespace {

// The window's style draws the indicator as a 13 px square 2 px below the control's
// top, its outline the background darkened to 200/255, and the caption from x + 15
// in the window font; the check mark is a black tick of width 2.
constexpr int indicator_size = 13;
constexpr int indicator_top = 2;
constexpr int caption_left = 15;
constexpr int caption_top = 2;

Color indicator_outline(Color background)
{
    const auto darken = [](std::uint8_t part) {
        return static_cast<std::uint8_t>(part * 200 / 255);
    };
    return {darken(background.r), darken(background.g), darken(background.b)};
}

} // namespace

void paint_window_picture(const Circuit &circuit, const Solution &solution, bool with_results,
                          Canvas &canvas, bool node_tags)
{
    canvas.set_pen_color(colors::white);
    canvas.set_pen_width(1);
    canvas.set_brush_color(colors::white);
    canvas.rectangle(0, 0, window_width, window_height);
    if (with_results) {
        paint_recalculation(circuit, solution, canvas);
        return;
    }
    // The diagram and tags of the last recalculation stay when the window wipes its
    // results; what the recalculation painted below them is all gone.
    canvas.set_font_name("courier_new");
    draw_circuit(circuit, canvas);
    if (node_tags)
        draw_node_tags(canvas);
    clear_results(canvas);
}

void paint_opened_check_boxes(const OpenedConductors &opened, Canvas &canvas)
{
    const std::array<bool, 4> checked{opened.L1, opened.L2, opened.L3, opened.N};

    const Color pen = canvas.pen_color();
    const int pen_width = canvas.pen_width();
    const Color brush = canvas.brush_color();
    const BrushStyle brush_style = canvas.brush_style();
    const std::string font = canvas.font_name();

    for (std::size_t i = 0; i < opened_check_boxes.size(); ++i) {
        const int left = opened_check_box_left;
        const int top = opened_check_boxes[i].top;
        const Color background = checked[i] ? colors::red : colors::white;
        canvas.set_pen_width(1);
        canvas.set_pen_color(background);
        canvas.set_brush_color(background);
        canvas.rectangle(left, top, left + opened_check_box_width, top + opened_check_box_height);

        const int box_top = top + indicator_top;
        canvas.set_pen_color(indicator_outline(background));
        canvas.set_brush_color(colors::white);
        canvas.rectangle(left, box_top, left + indicator_size, box_top + indicator_size);
        if (checked[i]) {
            canvas.set_pen_color(colors::black);
            canvas.set_pen_width(2);
            canvas.move_to(left + 3, box_top + 6);
            canvas.line_to(left + 5, box_top + 9);
            canvas.line_to(left + 9, box_top + 3);
        }

        canvas.set_font_name("Arial");
        canvas.set_brush_style(BrushStyle::clear);
        canvas.text_out(left + caption_left, top + caption_top,
                        i18n(opened_check_boxes[i].caption));
    }

    canvas.set_pen_color(pen);
    canvas.set_pen_width(pen_width);
    canvas.set_brush_color(brush);
    canvas.set_brush_style(brush_style);
    canvas.set_font_name(font);
}

} // namespace kallistor
