#pragma once

#include "painting/canvas.h"

#include <string>
#include <vector>

namespace kallistor {

// A control's place in its parent, client pixels.
struct ControlRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    friend bool operator==(const ControlRect &, const ControlRect &) = default;
};

// What the user can see of one control and what the handlers change of it. Fields
// that do not apply to the control's kind keep their defaults.
struct ControlState {
    std::string name;    // the control's name in the control table
    bool hidden = false; // hidden by the program (not merely inside a hidden panel)
    bool enabled = true;
    ControlRect geometry;
    Color color{};
    std::string text;               // of an edit field or a label (UTF-8)
    bool modified = false;          // an edit field holding typed text not committed
    int cursor = 0;                 // an edit field's cursor position
    int item = -1;                  // a radio group's selected item
    bool checked = false;           // a check box
    std::vector<std::string> lines; // a list box

    // Equal for what the user sees as a change of the window: typed text not yet
    // committed is work in progress, not a step of its own.
    [[nodiscard]] bool same_step_as(const ControlState &other) const;
};

} // namespace kallistor
