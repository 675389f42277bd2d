#pragma once

#include "circuit/circuit_state.h"

#include <optional>
#include <string>

namespace kallistor {

// A consumer impedance below the plausibility threshold: what the window shows and
// where it puts the focus.
struct PlausibilityMessage {
    std::string branch; // "Z_1A" ... "Z_31B"
    Real magnitude = 0; // ohm
    std::string field;  // edit field to focus: "E_a11", "E_a21", ... "E_b31"
    std::string text;   // the complete message, carriage returns included
};

// Impedance magnitudes below this are implausible, ohm.
inline constexpr Real plausibility_threshold = 0.001L;

// Tests the consumer's three branches in use, in the order 1, 2, 3 (star: Z_1, Z_2,
// Z_3; delta: Z_12, Z_23, Z_31), rewriting the polar members of each branch tested.
// When all pass, it sets the six branch admittances: the reciprocals for the
// structure in use and 0 for the other, except that consumer B in delta on a
// three-conductor line gets 1e-10 S star admittances. On the first failing branch it
// returns the message and leaves all admittances as they were (the network is then
// solved with those of the last accepted state). It shows nothing; the window shows
// the text ('\r' is a line break) and moves the focus.
std::optional<PlausibilityMessage> compute_consumer_admittances(CircuitState &state,
                                                                const ConsumerMembers &consumer);

} // namespace kallistor
