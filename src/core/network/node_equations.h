#pragma once

#include "circuit/circuit_state.h"

namespace kallistor {

// Squared magnitudes below this count as zero in the elimination.
inline constexpr Real pivot_epsilon = 1e-100L;

// Builds the 12 x 12 node equations from the twenty branch admittances and the
// three source voltages (rectangular form) into node_matrix and node_rhs.
void build_node_equations(CircuitState &state);

// Solves the node equations by Gaussian elimination with partial pivoting (ties to
// the topmost row) and writes node_potential[1 ... 11]; node_matrix is left upper
// triangular. A node without any connection of non-zero admittance, which the
// network never produces, gets 0 V instead of a division by zero.
void solve_node_equations(CircuitState &state);

} // namespace kallistor
