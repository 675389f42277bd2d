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

// The four "aufgetrennt" check boxes that the window shows over its canvas in the gap
// between the consumer frames, as it paints them: each on red when its conductor is
// opened (then with a check mark), else on white, with its caption in the language
// in use. For pictures of the window made without its controls (SVG); paint them
// over paint_window_picture. Leaves the canvas's pen, brush and font as it found them.
void paint_opened_check_boxes(const OpenedConductors &opened, Canvas &canvas);

} // namespace kallistor
