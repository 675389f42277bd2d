#pragma once

#include "circuit/network_facts.h"
#include "network/admittances.h"

#include <array>

namespace kallistor {

// Squared magnitudes below this count as zero in the elimination.
inline constexpr Real pivot_epsilon = 1e-100L;

using NodePotentials = std::array<Complex, node_count>; // V against node 0

// The node equations A x = b; indices are node numbers.
struct NodeEquations {
    std::array<std::array<Complex, node_count>, node_count> matrix{};
    std::array<Complex, node_count> rhs{};
};

// Builds the 12 x 12 node equations from the twenty branch admittances and the
// three source voltages (V, rectangular form).
[[nodiscard]] NodeEquations build_node_equations(const NetworkAdmittances &admittances,
                                                 const std::array<Complex, 3> &sources);

// Solves the node equations by Gaussian elimination with partial pivoting (ties to
// the topmost row) and returns the potentials (node 0 is 0 V); `equations` is left
// upper triangular. A node without any connection of non-zero admittance, which
// the network never produces, gets 0 V instead of a division by zero.
[[nodiscard]] NodePotentials solve_node_equations(NodeEquations &equations);

} // namespace kallistor
