#pragma once

// kallistor-calc's command line: what each option asks for, read without touching a
// file, so that a combination that cannot be meant is refused before any work.

#include "cli/calc_output.h"
#include "study/quantities.h"
#include "study/sweep.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kallistor::calc {

enum class Mode { report, table, json, netlist, batch, csv };

// A picture file named "-" goes to standard output instead of the text answer.
inline constexpr std::string_view standard_output_name = "-";

struct Arguments {
    Mode mode = Mode::report;
    JsonFields fields = all_json_fields;
    bool fields_given = false;
    std::optional<Selection> selection; // --select: only these quantities, in this order
    std::optional<std::string> file;    // "-" and none: standard input
    bool help = false;
    bool version = false;
    bool allow_refused = false;
    std::optional<std::string> svg_file;       // the window's picture
    std::optional<std::string> phasors_file;   // the phasor diagram
    bool phasor_table = false;                 // the sequence table beside the phasor diagram
    std::optional<kallistor::SweepPlan> sweep; // --sweep: a parameter study
    std::optional<std::string> plot_file;      // the sweep's plot

    // True when a picture goes to standard output ("-"): then nothing else does.
    [[nodiscard]] bool picture_to_standard_output() const;
};

// The options as the help lists them (`given`, without the program's name); an
// argument after "--", a lone "-" and every argument not starting with '-' names the
// input. Combinations that cannot be meant are refused rather than half obeyed:
// nullopt, and `refusal` holds one sentence in the language in use.
std::optional<Arguments> parse_arguments(std::span<const std::string_view> given,
                                         std::string &refusal);

// --lang as the command line gives it (also --lang=VALUE; the last one counts), read
// before anything else so that even an argument error is in the chosen language.
struct LanguageOption {
    std::optional<std::string> asked;
    bool missing = false; // --lang as the last argument, without its value
};
LanguageOption language_option(std::span<const std::string_view> arguments);

} // namespace kallistor::calc
