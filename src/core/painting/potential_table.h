#pragma once

#include "circuit/circuit_state.h"
#include "painting/canvas.h"

#include <array>
#include <optional>
#include <string>

namespace kallistor {

inline constexpr int node_potential_line_count = 13;
using NodePotentialLines = std::array<std::string, node_potential_line_count>;

// Two header lines and one line per node 1 ... 11 with its potential against node 0,
// in rectangular and in polar form (V, degrees), whatever the display mode.
[[nodiscard]] NodePotentialLines node_potential_lines(const CircuitState &state);

// Wipes the strip at the bottom edge of the window (y from 720) with the current pen
// and leaves the brush clear; returns the table lines when the table is requested.
// Showing the panel and refilling the list is the window's part.
std::optional<NodePotentialLines> list_node_potentials(const CircuitState &state, Canvas &canvas);

} // namespace kallistor
