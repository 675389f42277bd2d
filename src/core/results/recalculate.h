#pragma once

#include "painting/diagram.h"
#include "circuit/circuit_state.h"
#include "network/consumer_admittances.h"
#include "painting/potential_table.h"
#include "painting/canvas.h"

#include <array>
#include <optional>
#include <vector>

namespace kallistor {

// What a recalculation leaves for the window to apply, in this order: the
// plausibility messages (consumer A's before B's) with their focus fields, the
// colours of the check boxes, the diagram's control parts with the equivalence
// captions, and the node-potential table when it is requested.
struct RecalculationResult {
    std::vector<PlausibilityMessage> messages;
    std::array<bool, 4> check_box_red{}; // L1, L2, L3, N: red when opened, else white
    DiagramCaptions captions;
    std::optional<NodePotentialLines> table_lines; // when show_potentials
};

// The one pipeline from inputs to results: derives the source voltages in
// rectangular form, the line's polar forms and every branch admittance, redraws the
// diagram and the report cells, checks both consumers, solves the network and paints
// every report block. A consumer that fails the plausibility check keeps the branch
// admittances of its last accepted state; the recalculation goes on regardless.
RecalculationResult recalculate(CircuitState &state, Canvas &canvas,
                                const OpenedConductors &opened);

} // namespace kallistor
