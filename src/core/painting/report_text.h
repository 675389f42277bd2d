#pragma once

#include "circuit/circuit.h"
#include "network/admittances.h"
#include "results/solution.h"

#include <string>
#include <vector>

namespace kallistor {

// The report the window paints below the diagram, as plain UTF-8 text: block by
// block in painting order, each line ended by '\n' and the blocks separated by an
// empty line (while refused: the inputs and the refusal lines, no results); then
// each plausibility message after an empty line, its carriage returns turned into
// line feeds.
[[nodiscard]] std::string report_text(const Circuit &circuit, const Solution &solution,
                                      const std::vector<PlausibilityMessage> &messages);

} // namespace kallistor
