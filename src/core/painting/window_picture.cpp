#include "painting/window_picture.h"

#include "painting/diagram.h"
#include "painting/report.h"

namespace kallistor {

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

} // namespace kallistor
