#pragma once

#include "circuit/circuit_state.h"
#include "painting/canvas.h"

namespace kallistor {

// The first report row repeats the inputs the calculation used. In the magnitude and
// angle form the stored magnitude is shown as its absolute value.

// Column 0: U_q1, U_q2, U_q3 in V.
void report_source_voltages(CircuitState &state, Canvas &canvas);
// Column 1: Z_L1, Z_L2, Z_L3 and, with four conductors, Z_N in ohm.
void report_line_impedances(CircuitState &state, Canvas &canvas);
// Columns 2 and 3: the equivalent impedances of the structure in use, in ohm.
void report_impedances_a(CircuitState &state, Canvas &canvas);
void report_impedances_b(CircuitState &state, Canvas &canvas);

} // namespace kallistor
