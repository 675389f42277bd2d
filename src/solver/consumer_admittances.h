#pragma once

#include "model/circuit_state.h"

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

// Tests the consumer's three branches in use (polar members are rewritten) and, when
// all pass, sets its six branch admittances. On the first failing branch it returns
// the message and leaves the admittances as they were.
std::optional<PlausibilityMessage> compute_consumer_admittances(CircuitState &state,
                                                                const ConsumerMembers &consumer);

} // namespace kallistor
