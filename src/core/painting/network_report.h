#pragma once

#include "painting/report_grid.h"
#include "results/solution.h"

#include <vector>

namespace kallistor {

// The network's blocks, after both consumers' results: the star-point voltages
// (consumer A's with three conductors and A in star; B's with B in star and either
// three conductors or the neutral between A and B opened), the generator currents,
// the sources' total and single powers (kVA) in column 0, then the line currents,
// voltage drops and powers in column 1. Neutral quantities are shown with four
// conductors only.
// Whether the report shows the consumer's star-point voltage: A's with three
// conductors and A in star; B's with B in star and either three conductors or the
// neutral between A and B opened.
[[nodiscard]] bool star_point_shown(const Circuit &circuit, ConsumerId consumer);

void report_network(const Circuit &circuit, const Solution &solution,
                    std::vector<ReportBlock> &blocks);

} // namespace kallistor
