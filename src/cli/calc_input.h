#pragma once

// kallistor-calc's input is the circuit file: see files/circuit_file.h for the
// format, its checks and its German messages.

#include "calculator.h"
#include "files/circuit_file.h"

#include <nlohmann/json.hpp>

#include <string_view>

namespace kallistor::calc {

using InputError = CircuitFileError;
using kallistor::start_up_calculator;

// Applies one input object to `calculator` (see apply_circuit_json).
void apply_input(const nlohmann::json &input, Calculator &calculator);

// Parses `text` as one JSON object and applies it to a copy of `start_up` in
// `calculator` (see read_circuit). `calculator` is unchanged after a throw.
void calculator_from_text(std::string_view text, const Calculator &start_up,
                          Calculator &calculator);

} // namespace kallistor::calc
