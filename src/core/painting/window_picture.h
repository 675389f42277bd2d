#pragma once

#include "circuit/circuit.h"
#include "language/language.h"
#include "painting/canvas.h"
#include "results/solution.h"

#include <array>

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

// Where the window lays out the four "aufgetrennt" check boxes, in the gap between the
// consumer frames (px), their control names and their captions (German; shown
// through i18n).
struct OpenedCheckBox {
    const char *name;
    int top;
    const char *caption;
};
inline constexpr int opened_check_box_left = 932;
inline constexpr int opened_check_box_width = 91;
inline constexpr int opened_check_box_height = 17;
inline constexpr std::array<OpenedCheckBox, 4> opened_check_boxes{{
    {"CB_l1auf", 23, I18N_NOOP("L1 aufgetrennt")},
    {"CB_l2auf", 63, I18N_NOOP("L2 aufgetrennt")},
    {"CB_l3auf", 103, I18N_NOOP(" L3 aufgetrennt")},
    {"CB_nauf", 185, I18N_NOOP("N aufgetrennt")},
}};

// The four "aufgetrennt" check boxes that the window shows over its canvas in the gap
// between the consumer frames, as it paints them: each on red when its conductor is
// opened (then with a check mark), else on white, with its caption in the language
// in use. For pictures of the window made without its controls (SVG); paint them
// over paint_window_picture. Leaves the canvas's pen, brush and font as it found them.
void paint_opened_check_boxes(const OpenedConductors &opened, Canvas &canvas);

} // namespace kallistor
