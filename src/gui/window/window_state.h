#pragma once

#include "calculator.h"
#include "window_model/control_state.h"
#include "window_model/display_list.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kallistor {

// The whole window as one value: the calculator (circuit, entry sessions, last
// solution), every control, and what the canvas shows. The canvas is kept as the
// drawing that made it (a report painted over another keeps what the new one leaves
// unpainted, so it cannot be painted afresh from the circuit alone).
struct WindowState {
    Calculator calculator;
    std::vector<ControlState> controls; // every named control, in a fixed order
    bool results_shown = false;
    bool node_tags_shown = false;
    DisplayList canvas;
    std::size_t canvas_pixels = 0; // a digest of the pixels the drawing gives
    std::string circuit_text; // the circuit file of `calculator`, to compare states
};

} // namespace kallistor
