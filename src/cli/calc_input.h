#pragma once

#include "painting/diagram.h"
#include "circuit/circuit_state.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

namespace kallistor::calc {

// One circuit as the window holds it: the state and the four check boxes of the
// opened conductors.
struct Circuit {
    CircuitState state;
    OpenedConductors opened;
};

// A refused input. The text names where in the input the fault lies; a value outside
// its field's range carries the window's own German message, line breaks as '\n'.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The circuit of the window right after its start: 230 V sources (angles 0, -120,
// +120 degrees), ideal four-conductor line, both consumers three 1 kOhm resistors in
// star, magnitude-and-angle display, and the branch admittances of the first
// recalculation, which a consumer refused by the plausibility check keeps.
Circuit start_up_circuit();

// Applies one input object to `circuit` (normally a copy of start_up_circuit())
// through the window's own paths: every number is committed as the text of the edit
// field the window has for it (range check and message included), consumers are
// entered and converted as the finish button does, presets and the ideal line are
// set as their radio groups do. Throws InputError on unknown keys, wrong types, a
// consumer with no input kind or two, a value outside its field's range, and values
// the window could not hold together (source values with a preset, line impedances
// on an ideal line). `circuit` is unspecified after a throw.
void apply_input(const nlohmann::json &input, Circuit &circuit);

// Parses `text` as one JSON object and applies it to a copy of `start_up` in
// `circuit`. Throws InputError as apply_input does, and for a text that is no JSON.
void circuit_from_text(std::string_view text, const Circuit &start_up, Circuit &circuit);

} // namespace kallistor::calc
