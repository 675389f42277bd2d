#pragma once

#include "circuit/circuit_state.h"
#include "painting/canvas.h"

namespace kallistor {

// The network blocks run after both consumers' results, in this order:
// show_star_point_voltages, show_generator_currents, show_source_powers,
// show_line_currents, show_line_voltages, show_line_powers. show_source_powers
// writes at the x left by the generator currents, show_line_voltages and
// show_line_powers at the x left by the line currents.

// The star point of consumer A against the generator's N, drawn with three
// conductors and A in star; that of consumer B with B in star and either three
// conductors or the N connection between A and B opened (`n_opened`).
void show_star_point_voltages(CircuitState &state, Canvas &canvas, bool n_opened);

// Derives the line voltage drops U_ZL1 ... U_ZN, the polar forms of the generator
// currents and the line powers S_L1 ... S_LN, then draws I_1 ... I_N in column 0.
// Neutral quantities are neither recomputed nor shown with three conductors.
void show_generator_currents(CircuitState &state, Canvas &canvas);

// S_qk = U_qk times the conjugate of I_k, and their sum S_ges, in VA; shown in kVA.
void show_source_powers(CircuitState &state, Canvas &canvas);

// The generator currents once more, in column 1.
void show_line_currents(CircuitState &state, Canvas &canvas);

// U_ZL1 ... U_ZN in V.
void show_line_voltages(CircuitState &state, Canvas &canvas);

// S_L1 ... S_LN in VA.
void show_line_powers(CircuitState &state, Canvas &canvas);

} // namespace kallistor
