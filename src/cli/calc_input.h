#pragma once

// kallistor-calc's input is the circuit file: see files/circuit_file.h for the
// format, its checks and its German messages.

#include "calculator.h"
#include "files/circuit_file.h"

#include <nlohmann/json.hpp>

#include <array>
#include <streambuf>
#include <string>
#include <string_view>

namespace kallistor::calc {

using InputError = CircuitFileError;
using kallistor::start_up_calculator;

// Applies one input object to `calculator` (see apply_circuit_json).
void apply_input(const nlohmann::json &input, Calculator &calculator);

// Parses `text` as one JSON object and applies it to a copy of `start_up` in
// `calculator` (see read_circuit_into). `calculator` is partly changed after a throw;
// the next text starts again from `start_up`.
void calculator_from_text(std::string_view text, const Calculator &start_up,
                          Calculator &calculator);

// A stream buffer over a descriptor it does not own, 64 KiB at a time, for reading
// line by line: a failing read ends the input as its end would, and error() keeps
// its errno (0 while every read went through).
class DescriptorReader : public std::streambuf {
public:
    explicit DescriptorReader(int fd) : fd_(fd) {}
    [[nodiscard]] int error() const { return error_; }

    // Reads one line without its line end into `line`, keeping no more than `limit` + 1
    // bytes of it, so that a longer line is refused by its size; the rest of such a
    // line is read and dropped. False at the end of the input. Takes the buffered
    // bytes a run at a time rather than one by one.
    bool read_line(std::string &line, std::size_t limit);

protected:
    int_type underflow() override;

private:
    int fd_;
    int error_ = 0;
    std::array<char, 64 * 1024> buffer_{};
};

} // namespace kallistor::calc
