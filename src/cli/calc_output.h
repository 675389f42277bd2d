#pragma once

#include "calculator.h"
#include "painting/recording_canvas.h"
#include "study/quantities.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor::calc {

// One circuit through the window's recalculation, with everything it painted.
struct Calculation {
    Calculator calculator;
    RecordingCanvas canvas; // empty unless painted
    RecalculationResult result;
};

// Runs the recalculation once, as the window does when both consumers are entered.
// With `paint` the canvas is emptied and gets everything the window paints;
// without, only the numbers are worked out.
// `sequences` false skips the figures only "sequence" and "line_voltages" hold
// (see needs_sequences); painting works them out all the same.
// `forms_on_demand` leaves the forms that follow from others to complete_phasor (see
// DerivedForms), for answers that read the quantities only through selected_values;
// painting makes them all the same.
void calculate(Calculation &calculation, bool paint = true, bool sequences = true,
               bool forms_on_demand = false);

// The members of the JSON answer, as bits.
enum class JsonField : unsigned {
    node_potentials = 1U << 0,
    impedances = 1U << 1,
    results = 1U << 2,
    messages = 1U << 3,
    report = 1U << 4,
    table = 1U << 5,
    sequence = 1U << 6,
    line_voltages = 1U << 7,
    refused = 1U << 8,
    band = 1U << 9,
    powers = 1U << 10,
};
using JsonFields = unsigned;
inline constexpr JsonFields all_json_fields = (1U << 11) - 1;

[[nodiscard]] constexpr bool has(JsonFields fields, JsonField field)
{
    return (fields & static_cast<unsigned>(field)) != 0;
}

// Reads a comma list of member names ("results,messages"); nullopt for an empty
// list or an unknown name.
[[nodiscard]] std::optional<JsonFields> parse_json_fields(std::string_view list);

// Only the "report" member needs the painted texts.
[[nodiscard]] constexpr bool needs_painting(JsonFields fields)
{
    return has(fields, JsonField::report);
}

// Only "sequence" and "line_voltages" need the sequence figures.
[[nodiscard]] constexpr bool needs_sequences(JsonFields fields)
{
    return has(fields, JsonField::sequence) || has(fields, JsonField::line_voltages);
}

// A result quantity the report shows, under the name the report gives it.
struct ShownResult {
    std::string name; // "I_1A", "U_Z1A", "S_Ages", "U_SPB", "S_LN" ...
    Phasor value;     // A, V or VA (powers in VA, although the report shows kVA for some)
};

// Every result quantity the report shows for this circuit, in painting order:
// consumer A, consumer B, the star-point voltages drawn, generator currents, source
// powers, line voltage drops and line powers (neutral quantities with four
// conductors only). None while a consumer stands refused.
std::vector<ShownResult> shown_results(const Calculation &calculation);

// The report as the window paints it below the diagram: block by block, blocks
// separated by an empty line, then the plausibility messages. Needs no painting.
std::string report_text(const Calculation &calculation);

// The 13 lines of the node-potential table, each ended by '\n'; while refused, its
// header and a line per refused consumer saying there are no potentials.
std::string table_text(const Calculation &calculation);

// An ngspice batch deck of the network that prints the potentials v(1) ... v(11) of
// the nodes against node 0 (V, real and imaginary part) at 50 Hz.
std::string netlist_text(const Calculation &calculation);

// Appends one JSON object, without a line end, with the members `fields` asks for,
// in this order: node_potentials, impedances, results, powers, messages, refused, report
// (needs the painted canvas), table, sequence, line_voltages and band. Extended-precision
// values are written as the nearest double in its shortest form (up to 17
// significant digits), a value that is no finite number as null; message line
// breaks are '\n'.
//
// "refused": {"A": "message", "B": null} holds the standing refusal of each consumer
// (null: accepted). While either is refused nothing is solved: node_potentials,
// results, powers, sequence, line_voltages and band are null, the report holds the
// inputs and the refusal lines, the table says there are no potentials.
//
// "powers": {"A": {"Z1": F, "Z2": F, "Z3": F, "P": .., "Q": .., "S": .., "cos_phi": ..,
//                  "sense": ..},
//            "B": {...},
//            "sources": {"q1": F, "q2": F, "q3": F, "P": .., ..., "sense": ..},
//            "line": {"L1": F, "L2": F, "L3": F, "N": F, "losses": W}}
// holds the power figures (see PowerFigures) of each branch, each load as a whole,
// each source, the three sources together and each line conductor. F is {"P": W,
// "Q": var, "S": VA (|S|), "cos_phi": P / |S|, "sense": "inductive" | "capacitive"};
// cos_phi is null where there is no power, sense null where Q is 0 (within rounding)
// or there is no power. A load's branches are named as in the report: Z1, Z2, Z3 in
// star, Z12, Z23, Z31 in delta. "N" only with four conductors; "losses" is the sum of
// the line conductors' P.
//
// "sequence": {"A": {"pos": Q, "neg": Q, "zero": Q, "unbalance_percent": x,
//                    "line_voltage_deviation_percent": y,
//                    "load": {"pos": Q, "neg": Q, "zero": Q, "unbalance_percent": x,
//                             "zero_unbalance_percent": z}},
//              "B": {...},
//              "currents": {"pos": Q, "neg": Q, "zero": Q, "unbalance_percent": x}}
// holds the symmetrical components of each consumer's terminal potentials (V), of its
// own branch voltages ("load": U_Z1, U_Z2, U_Z3 from its star point, or U_12, U_23,
// U_31 across its delta branches, V) and of the generator currents I_1, I_2, I_3 (A);
// "line_voltages": {"A": {"U_12": Q, "U_23": Q, "U_31": Q}, "B": {...}} the
// line-to-line voltages at the terminals (V). Q is {"re", "im", "abs", "deg"}; a
// percentage is null where the positive sequence is 0. A load's |neg| / |pos| equals
// its terminals' (a star point's shift is all zero sequence, see LoadUnbalance); z,
// |zero| / |pos|, shows how far a star consumer's star point has moved.
//
// "band": {"A": ["ok", "high", "high"], "B": [...]} says for each branch voltage, in
// branch order, whether it lies "low", "ok" or "high" against the band of EN 50160
// (207-253 V across a star branch, 360-440 V across a delta branch, limits inside).
void append_result_json(std::string &out, const Calculation &calculation,
                        JsonFields fields = all_json_fields);

// The quantities chosen with --select (see parse_selection): a quantity the circuit
// lacks has no value, an empty CSV cell or a JSON null.

// The CSV header: the names in the order chosen, comma-separated, ended by '\n'.
void append_csv_header(std::string &out, const Selection &selection);

// One CSV row, ended by '\n': each value as --json writes it (the shortest form that
// reads back as the same double), an empty cell where the circuit has none.
void append_csv_row(std::string &out, const Calculation &calculation, const Selection &selection);

// The row of a line that could not be answered: empty cells only.
void append_empty_csv_row(std::string &out, const Selection &selection);

// The JSON answer narrowed to the chosen quantities, {"I_N.abs": x, ...}, without a
// line end; null where the circuit has no value.
void append_selected_json(std::string &out, const Calculation &calculation,
                          const Selection &selection);

} // namespace kallistor::calc
