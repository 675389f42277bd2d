#pragma once

// The node potentials of the physical circuit that the node equations approximate.
//
// The node equations give an ideal connection 1e10 S and an opened or absent one
// 1e-10 S. Both are stand-ins: next to a load of 1 mOhm the ideal link still drops a
// measurable voltage, and next to a load of 1 GOhm the opened conductor still carries
// a measurable current. What they stand for is the limit of the node equations as the
// ideal links grow without bound and the open ones shrink to nothing, every other
// admittance held. That limit is solved here directly:
//
// - the ends of an ideal link are one node (a group);
// - a group with a path of real branches to the sources is driven; the driven groups
//   through which current can flow (those not hanging off the rest by a single group)
//   are solved from the node equations of the real branches alone;
// - a driven part hanging off one group carries no current and has that group's
//   potential;
// - an undriven part carries no current either, so its nodes share one potential: the
//   one the vanishing open links give it, the mean of the potentials they lead to,
//   each link counted by its substitute admittance (all are 1e-10 S, so once each).
//   Undriven parts joined to each other by open links are solved together.
//
// Nodes that the physical circuit makes equal get bit-identical potentials, so a
// voltage between them, and every current and power that follows from it, is exactly 0.
// A potential below 1e-16 of the largest source is the sources' rounding and 0 V.

#include "network/admittances.h"
#include "network/node_equations.h"

#include <array>
#include <optional>

namespace kallistor {

// How the links divide the network's nodes.
struct NetworkStructure {
    // The group of each node: nodes joined by ideal links share one. Groups are
    // numbered 0 ... group_count - 1 in the order of their lowest node, so node 0 is
    // in group 0.
    std::array<int, node_count> group{};
    int group_count = 0;
    // Whether a group has a path of real branches (or ideal sources) to the sources.
    std::array<bool, node_count> driven{};
    // A driven group that carries no current: the group it hangs off, whose potential
    // it has; -1 for a group through which current can flow, and for undriven ones.
    std::array<int, node_count> hangs_off{};
    // An undriven group's part (groups joined by real branches): 0, 1, ...; -1 for a
    // driven group.
    std::array<int, node_count> floating_part{};
    int floating_part_count = 0;
};

// The groups and parts of the network that `admittances` describes.
[[nodiscard]] NetworkStructure network_structure(const NetworkAdmittances &admittances);

// The potentials (V against node 0) of the physical circuit described above, with the
// sources (V, rectangular form) between node 0 and nodes 1, 2, 3. None where that
// circuit has no solution: the real branches of the loads resonate (a node whose
// admittances, reactances of opposite sign, cancel), so the limit is infinite.
[[nodiscard]] std::optional<NodePotentials>
solve_physical_network(const NetworkAdmittances &admittances,
                       const std::array<Complex, 3> &sources);

// The potentials the program shows: those of the physical circuit, and where it has
// none, those of the node equations with their substitutes (finite, if large).
[[nodiscard]] NodePotentials solve_network(const NetworkAdmittances &admittances,
                                           const std::array<Complex, 3> &sources);

} // namespace kallistor
