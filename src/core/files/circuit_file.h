#pragma once

// The circuit file: kallistor-calc's input JSON with two more keys,
//   {"format": "kallistor-circuit", "version": 1, "sources": ..., "line": ...,
//    "consumer_a": ..., "consumer_b": ..., "display": ...}
// so a saved circuit is a valid kallistor-calc input and gives the same report.
// "format" and "version" are optional on reading, so that a plain kallistor-calc
// input opens too; when present they must say "kallistor-circuit" and 1.
//
// Reading goes through the Calculator's user actions, as typing does: every number
// is committed as the text of the window's edit field for it (same range check,
// same German message), every consumer is started in its input kind and converted
// as the finish button does.
//
// Writing keeps what the user typed rather than what it was converted to, so that
// file -> calculator -> file gives the same text:
// - A consumer is written in the input kind of its last conversion with the values
//   typed for it. The calculator keeps no record of that kind beyond the radio
//   selection (`Consumer::kind`), which the user may have moved since, so the writer
//   takes the first of: the selected kind 2 to 6 when its conversion gives exactly
//   the impedances in use; plain impedances when each comes back unchanged through
//   the file; the first of the kinds 2 to 6 whose conversion gives them exactly;
//   else the impedances as they are.
// - A consumer whose entry is running (started, not finished) is written in the
//   running kind with the values committed so far; one that is neither entered nor
//   being entered (after a structure switch) with the values it holds, the reset
//   values. Reading always converts, so such a file opens with both consumers
//   finished.
// - Source values only with "Speziell"; the presets write their own. Line
//   impedances only for a real line: an ideal line's impedances kept aside for a
//   later switch to a real line are not part of the circuit.
// Numbers are written as a double in its shortest form: the one whose text reads
// back as the stored value where there is one (the decimal that was typed), else the
// nearest. A source angle, stored normalised to -180 ... 180 degrees, is written as
// typed (315.691 rather than -44.309) where that is what reads back exactly.

#include "calculator.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kallistor {

// A refused circuit file or input: one German sentence naming the JSON path
// ("consumer_a.impedances[0][1]: ..."), line breaks as '\n'.
class CircuitFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Larger files are refused, bytes.
inline constexpr std::size_t max_circuit_file_bytes = 1024 * 1024;
inline constexpr int circuit_file_version = 1;

// Why an input over max_circuit_file_bytes is not read, in the language in use.
[[nodiscard]] std::string too_large_input_message();

// The calculator as the window has it right after its start: 230 V sources (angles
// 0, -120, +120 degrees), ideal four-conductor line, both consumers three 1 kOhm
// resistors in star, magnitude-and-angle display, and the solution of the first
// recalculation, whose branch admittances a consumer refused by the plausibility
// check keeps.
Calculator start_up_calculator();

// Applies one input object to `calculator` through its user actions, in the order
// sources, line, consumer A, consumer B, display (choosing a preset switches the
// display back to magnitude and angle). A missing key leaves its part alone. Throws
// CircuitFileError on a foreign format or version, unknown keys, wrong types or
// array lengths, a consumer with no input kind or two, a value outside its field's
// range, and values the window could not hold together (source values with a
// preset, line impedances on an ideal line). `calculator` is partly changed after a
// throw: apply to a copy.
void apply_circuit_json(const nlohmann::json &input, Calculator &calculator);

// Parses `text` and applies it to a copy of `start_up`; returns that copy. Throws
// CircuitFileError for no JSON, a text over max_circuit_file_bytes, and every
// refusal of apply_circuit_json.
Calculator read_circuit(std::string_view text, const Calculator &start_up);

// As read_circuit, into `calculator`, for reading many circuits one after another.
// `calculator` is unchanged when `text` is no JSON and partly changed after any
// other refusal.
void read_circuit_into(std::string_view text, const Calculator &start_up, Calculator &calculator);

// The circuit as a file: {"format": "kallistor-circuit", "version": 1, "sources",
// "line", "consumer_a", "consumer_b", "display"}.
nlohmann::json circuit_json(const Calculator &calculator);

// circuit_json's content in that key order, pretty-printed with 2 spaces (a
// branch's pair of numbers on one line), ending in '\n'.
std::string write_circuit(const Calculator &calculator);

} // namespace kallistor
