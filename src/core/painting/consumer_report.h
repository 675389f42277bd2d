#pragma once

#include "painting/report_grid.h"
#include "results/solution.h"

#include <vector>

namespace kallistor {

// The results of one consumer in its report column, rows 1 to 4: currents, branch
// voltages and branch powers (shown in kVA).
void report_consumer(const Circuit &circuit, const Solution &solution, ConsumerId id,
                     std::vector<ReportBlock> &blocks);

// In place of all results while the consumer's impedances stand refused: an alert
// block in its column's row 1 naming the refused impedance, its magnitude and the
// threshold ("Z_1A zu niederohmig: 0.0005 Ohm", "keine Ergebnisse (Grenze 0.001
// Ohm)"). Adds nothing when the consumer is not refused.
void report_refusal(const Solution &solution, ConsumerId id, std::vector<ReportBlock> &blocks);

} // namespace kallistor
