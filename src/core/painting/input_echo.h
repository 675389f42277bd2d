#pragma once

#include "painting/report_grid.h"
#include "results/solution.h"

#include <vector>

namespace kallistor {

// The first report row repeats the inputs the calculation used: the source voltages
// (V), the line impedances (ohm; Z_N with four conductors only) and both consumers'
// equivalent impedances of the structure in use (ohm). In the magnitude and angle
// form the magnitude is shown as its absolute value.
void echo_inputs(const Circuit &circuit, const Solution &solution,
                 std::vector<ReportBlock> &blocks);

} // namespace kallistor
