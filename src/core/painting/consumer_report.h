#pragma once

#include "painting/report_grid.h"
#include "results/solution.h"

#include <vector>

namespace kallistor {

// The results of one consumer in its report column, rows 1 to 4: currents, branch
// voltages and branch powers (shown in kVA).
void report_consumer(const Circuit &circuit, const Solution &solution, ConsumerId id,
                     std::vector<ReportBlock> &blocks);

} // namespace kallistor
