#pragma once

#include "circuit/circuit_state.h"
#include "painting/canvas.h"

namespace kallistor {

// Currents, branch voltages and branch powers of one consumer from the node
// potentials, stored in the state and drawn in the consumer's column, rows 1 to 4.
// Powers are stored in VA and shown in kVA.
void report_consumer_a(CircuitState &state, Canvas &canvas);
// As for consumer A; afterwards forms the generator currents I_1, I_2, I_3 and I_N
// from both consumers' conductor currents, so it must run after report_consumer_a.
void report_consumer_b(CircuitState &state, Canvas &canvas);

// I_k = I_kA + I_kB; I_N = I_1 + I_2 + I_3 with four conductors, exactly 0 with three.
void form_generator_currents(CircuitState &state);

} // namespace kallistor
