#pragma once

#include "circuit/circuit.h"
#include "painting/canvas.h"
#include "results/solution.h"

namespace kallistor {

// Paints what the window's canvas shows for this circuit, on a white client area of
// window_width x window_height px whatever the canvas held before: with results the
// picture of a recalculation; without, the diagram with its node tags above an empty
// results area, as the window shows it once its results are wiped. The window has
// recalculated at start-up, so its diagram texts are always in the report font.
// Without results the node tags show only when `node_tags` says so: a redraw of the
// diagram paints over them, and the window brings them back with the next
// recalculation (or when the node-potential table is on show).
void paint_window_picture(const Circuit &circuit, const Solution &solution, bool with_results,
                          Canvas &canvas, bool node_tags = true);

} // namespace kallistor
