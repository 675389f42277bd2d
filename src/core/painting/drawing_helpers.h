#pragma once

#include "language/language.h"
#include "painting/diagram.h"

#include <array>
#include <string>

namespace kallistor::diagram_detail {

// A straight line from (x1, y1) to (x2, y2) with the current pen; like every canvas
// line the end point itself is not painted.
inline void segment(Canvas &canvas, int x1, int y1, int x2, int y2)
{
    canvas.move_to(x1, y1);
    canvas.line_to(x2, y2);
}

// What the diagram draws differently for consumer A and consumer B, indexed by
// ConsumerId. Origin x and letter come from ConsumerFacts.
struct ConsumerLook {
    Color color;         // frame, star symbol and report column
    int frame_pen_width; // 0 is the thinnest line
    int frame_right;     // px, exclusive
    int frame_bottom;    // px, exclusive
    const char *title; // marked for the catalog
    int title_x;
    int title_y;
};

inline constexpr std::array<ConsumerLook, 2> consumer_looks{{
    {colors::consumer_a, 1, 930, 188, I18N_NOOP("Verbraucher A"), 750, 5},
    {colors::consumer_b, 0, 1304, 188, I18N_NOOP("Verbraucher B"), 1120, 5},
}};

inline const ConsumerLook &look_of(ConsumerId consumer)
{
    return consumer_looks[static_cast<std::size_t>(consumer)];
}

// A label stem followed by the consumer's letter: "Z_1" + 'A' = "Z_1A".
inline std::string with_letter(std::string_view stem, ConsumerId consumer)
{
    std::string label(stem);
    label += facts_of(consumer).letter;
    return label;
}

} // namespace kallistor::diagram_detail
