#pragma once

#include "calculator.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string_view>

namespace kallistor::calc {

// A refused input. The text names where in the input the fault lies; a value outside
// its field's range carries the window's own German message, line breaks as '\n'.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The calculator as the window has it right after its start: 230 V sources (angles
// 0, -120, +120 degrees), ideal four-conductor line, both consumers three 1 kOhm
// resistors in star, magnitude-and-angle display, and the solution of the first
// recalculation, whose branch admittances a consumer refused by the plausibility
// check keeps.
Calculator start_up_calculator();

// Applies one input object to `calculator` (normally a copy of
// start_up_calculator()) through the calculator's user actions, as the window
// does: every number is committed as the text of the edit field the window has for
// it (range check and message included), consumers are entered and converted as
// the finish button does, presets and the ideal line are set as their radio groups
// do. Throws InputError on unknown keys, wrong types, a consumer with no input kind
// or two, a value outside its field's range, and values the window could not hold
// together (source values with a preset, line impedances on an ideal line).
// `calculator` is unspecified after a throw.
void apply_input(const nlohmann::json &input, Calculator &calculator);

// Parses `text` as one JSON object and applies it to a copy of `start_up` in
// `calculator`. Throws InputError as apply_input does, and for a text that is no
// JSON.
void calculator_from_text(std::string_view text, const Calculator &start_up,
                          Calculator &calculator);

} // namespace kallistor::calc
