#include "window_model/control_state.h"

namespace kallistor {

bool ControlState::same_step_as(const ControlState &other) const
{
    // Typed text is compared only where it was committed (or shown by the program).
    const bool texts_count = !modified && !other.modified;
    return name == other.name && hidden == other.hidden && enabled == other.enabled &&
           geometry == other.geometry && color == other.color && item == other.item &&
           checked == other.checked && lines == other.lines && (!texts_count || text == other.text);
}

} // namespace kallistor
