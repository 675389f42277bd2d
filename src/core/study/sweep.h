#pragma once

// A parameter study: one number of a circuit moves over a range, every other input
// stays, and chosen results are recorded at each point. kallistor-calc --sweep and
// the window's "Parameterstudie" run the same code.
//
// The number is named by its JSON path in the circuit file (see circuit_file.h):
// "consumer_a.impedances[0][0]", "line.Z_N[1]", "sources.U_q[2][1]",
// "consumer_b.motor.cos_phi". Each point is a copy of the circuit file with that
// number replaced, read as a file is read: the number is committed as the text of its
// edit field (same range check, same message), the consumer converted as its finish
// button does, the plausibility check applied.

#include "calculator.h"
#include "study/quantities.h"
#include "study/quantity_labels.h"

#include <nlohmann/json.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

inline constexpr int min_sweep_points = 2;
inline constexpr int max_sweep_points = 2000;

// The values a swept number takes: `points` values from `from` to `to`, both ends
// included; evenly spaced, or with `logarithmic` in a constant ratio.
struct SweepRange {
    double from = 0;
    double to = 1;
    int points = min_sweep_points;
    bool logarithmic = false;
};

// What is swept and over which range.
struct SweepPlan {
    std::string path; // "consumer_a.impedances[0][0]"
    SweepRange range;
};

// Why a range cannot be swept, in the language in use (empty: it can): a number of
// points outside 2 ... 2000, an end that is no finite number, or, logarithmic, ends
// that are zero or of different signs.
[[nodiscard]] std::string range_problem(const SweepRange &range);

// The values of a range that range_problem accepts: linear from + (to - from) i / (n - 1),
// logarithmic from (to / from)^(i / (n - 1)), i = 0 ... n - 1; the first one is `from`
// and the last one `to` exactly. Each point between is the number a person would type
// for it: where the exact point is a short decimal, that decimal (0.2:0.8:4 gives 0.6,
// not 0.6000000000000001; 1:1000:4 logarithmic 10 and 100); otherwise the shortest
// decimal a few units in the last place from it. Every point is finite and lies
// between the ends, whatever their difference or ratio (1e308:-1e308, 1e-307:1000
// logarithmic).
[[nodiscard]] std::vector<double> sweep_values(const SweepRange &range);

// Reads "PATH=FROM:TO:N" (kallistor-calc --sweep), the ends as read_prefixed_number
// reads them ("4k7", "100n", "1e-3"); nullopt with the reason in `error` in the
// language in use for a text of another shape, numbers that do not read, or a range
// that range_problem refuses. The path is checked against a circuit file later,
// by number_at.
[[nodiscard]] std::optional<SweepPlan> parse_sweep_plan(std::string_view text, bool logarithmic,
                                                        std::string &error);

// The number at `path` in `document`; null where the path names no number of it (a
// missing key, an index out of range, a string, a path that does not read).
[[nodiscard]] nlohmann::json *number_at(nlohmann::json &document, std::string_view path);
[[nodiscard]] const nlohmann::json *number_at(const nlohmann::json &document,
                                              std::string_view path);

// Every path of `document` that names an input value, for the window's choice of the
// value to move: the file's parts in the order a circuit file writes them (sources,
// line, consumer_a, consumer_b, then any other), inside each in the document's order.
// The format's "version" and the line's "conductors" are choices, not values, and are
// left out (number_at still finds them). circuit_json of a calculator gives exactly
// the numbers the user entered: the consumers' values in their input kind, the line
// impedances of a real line, the source values with "Speziell".
[[nodiscard]] std::vector<std::string> number_paths(const nlohmann::json &document);

// Why `path` cannot be swept in a circuit file, in the language in use: it names no
// number of it. A value the file leaves out (no "line" member: the ideal line) is not
// in the document; it must be written into the file to be swept.
[[nodiscard]] std::string no_number_message(std::string_view path);

// The circuit of one point: `circuit_file` with the number at `path` replaced by
// `value`, applied to a copy of `start_up` and recalculated without painting. Throws
// CircuitFileError with the reason (the path's field refuses the value, the path
// names no number) as reading a file does.
[[nodiscard]] Calculator calculator_at(const nlohmann::json &circuit_file, std::string_view path,
                                       double value, const Calculator &start_up);

// One point of a sweep.
struct SweepRow {
    double value = 0;                                 // the swept number
    std::vector<std::optional<Real>> values;          // the chosen quantities, in the order chosen
    std::array<std::optional<Complex>, 2> star_point; // U_SPA, U_SPB, V; none without
    // Why the point has no results, in the language in use: the field's refusal of the
    // value or the plausibility check's message. Empty for a solved point.
    std::string refusal;
};

struct SweepTable {
    SweepPlan plan;
    Selection selection;
    ConsumerStars stars{true, true}; // the swept circuit's, which name the swept number
    std::vector<SweepRow> rows;      // one per value of the range, in its order
};

// Runs the sweep. A refused point keeps its row: no values, no star points, the
// reason. Throws CircuitFileError when the path names no number of `circuit_file`.
// One calculator is reused from point to point, each point starting again from a copy
// of `start_up`; a refusal of one point leaves nothing behind for the next.
[[nodiscard]] SweepTable run_sweep(const nlohmann::json &circuit_file, const SweepPlan &plan,
                                   const Selection &selection, const Calculator &start_up);

// The table as CSV: a header "PATH,Q1,Q2,..." and a row per point, each number in its
// shortest form that reads back as the same double (as --json writes it), empty cells
// where a point has no value. Lines end in '\n'.
void append_sweep_csv(std::string &out, const SweepTable &table);

// A number in its shortest form that reads back as the same double, "0.1", "1e+21":
// the swept value in the CSV and in messages about a point.
[[nodiscard]] std::string shortest_number_text(double value);

} // namespace kallistor
