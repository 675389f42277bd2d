#pragma once

#include "results/solution.h"

#include <span>
#include <string>
#include <string_view>

namespace kallistor {

// An ngspice description of the physical circuit the solver solves (see
// physical_network.h), for checking it against an independent circuit simulator. It
// reads the source voltages in rectangular form and the branches of a solution.
//
// Node k of the network is named <prefix>k (node 0 is ground "0"). Each branch is
// written from what it is:
// - an ideal link: a 0 V source;
// - an open link (opened or absent, a consumer structure not in use): nothing;
// - a real branch: the impedance 1/y as a resistor (left out when zero) in series with
//   an inductor or capacitor of the same reactance at 50 Hz.
// A part of the network that no source reaches has no defined potential in a
// simulator; it is tied to ground by one 1e12 ohm resistor from its lowest node (the
// program places it at the mean its open links give it instead).
// Sources are AC voltage sources from ground with magnitude (V) and phase (degrees).
std::string netlist_elements(const Solution &solution, std::string_view prefix);

// A complete batch deck for one or more networks: their elements (network i with the
// prefix "c<i>_"), an `.ac lin 1 50 50` analysis without operating point, and an
// ASCII raw file at `output_path` (no blanks in it) with every vector of the
// analysis; the potential of node k of network i, in V, is the vector "v(c<i>_k)".
std::string netlist_deck(std::span<const Solution> circuits, std::string_view output_path);

} // namespace kallistor
