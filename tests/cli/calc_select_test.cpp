// Chosen quantities: --select with --batch and --json, and --csv, against the full
// answer of the same circuits.

#include "../core/files/random_circuits.h"
#include "calc_run.h"
#include "cli/calc_input.h"
#include "cli/calc_output.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor::test {
namespace {

using json = nlohmann::ordered_json;

// Names of every kind: star and delta branches of both consumers, quantities of four
// conductors only, star points, line-to-line voltages, symmetrical components,
// percentages and power figures.
const std::vector<std::string> chosen{
    "I_N.abs",    "I_N.deg",        "U_SPA.abs",  "U_SPB.deg",     "U_Z1A.deg",
    "U_Z3B.re",   "I_12A.im",       "I_31B.abs",  "I_2A.re",       "U_23B.abs",
    "S_Z2A.im",   "S_Z12B.re",      "S_Ages.abs", "S_Bges.deg",    "I_1.re",
    "I_3.im",     "S_ges.abs",      "S_q2.deg",   "U_ZL1.abs",     "U_ZN.re",
    "S_L3.im",    "S_LN.abs",
    "line_voltages.A.U_12.abs",     "line_voltages.B.U_31.deg",
    "sequence.A.pos.abs",           "sequence.B.neg.re",
    "sequence.currents.zero.im",    "sequence.A.unbalance_percent",
    "sequence.B.line_voltage_deviation_percent", "sequence.currents.unbalance_percent",
    "sequence.A.load.pos.abs",      "sequence.B.load.zero.deg",
    "sequence.A.load.unbalance_percent", "sequence.B.load.zero_unbalance_percent",
    "powers.A.P",                   "powers.B.Z12.Q",
    "powers.A.Z1.cos_phi",          "powers.sources.q2.S",
    "powers.sources.cos_phi",       "powers.line.N.P",
    "powers.line.losses",
};

// Joins with commas and no spaces, so the result stays one word in the shell command line and can
// be compared directly with the CSV header. The separator depends on whether the list is still
// empty, not on a position: the names must not be empty, or a leading one would lose its comma.
std::string joined(const std::vector<std::string> &names)
{
    std::string list;
    for (const std::string &name : names) {
        if (!list.empty())
            list += ',';
        list += name;
    }
    return list;
}

// Starts with one empty cell and opens another at each comma, so n commas give n + 1 cells: ",,"
// gives three empty ones and an empty row gives one. Quotes get no special treatment, which suits
// rows of bare numbers and gaps only.
std::vector<std::string> cells_of(const std::string &row)
{
    std::vector<std::string> cells(1);
    for (const char c : row) {
        if (c == ',')
            cells.emplace_back();
        else
            cells.back() += c;
    }
    return cells;
}

// The text of a number inside `line` as the calculator wrote it: the value of
// "part" in the object of member `name` of "results"; nullopt where there is none.
std::optional<std::string> result_text(const std::string &line, const std::string &name,
                                       const std::string &part)
{
    // The opening brace is part of the search, so a "results" that is null does not match and
    // yields nullopt.
    const std::size_t results = line.find("\"results\":{");
    if (results == std::string::npos)
        return std::nullopt;
    // The quotes around the name make the whole key match: I_1 is not found inside I_12A. A dotted
    // name such as powers.A is not a key of its own, so it ends in nullopt here and the caller
    // falls back to comparing numbers.
    const std::size_t member = line.find('"' + name + "\":{", results);
    if (member == std::string::npos)
        return std::nullopt;
    // The 3 stands for the two quotes and the colon: for abs the text "abs": has six characters,
    // and the value begins right after them. This relies on compact JSON without blanks, and on
    // the member having the part, since the result of this search is not tested.
    const std::size_t value = line.find('"' + part + "\":", member) + part.size() + 3;
    // A number in a flat object ends at the next comma or closing brace, whichever comes first.
    return line.substr(value, line.find_first_of(",}", value) - value);
}

// The full answer's value of a chosen quantity; null where it has none.
json full_value(const json &answer, const std::string &name)
{
    // The last dot separates the part from the member: I_N.abs becomes I_N and abs. The nested
    // names below ignore this split and use their whole path.
    const std::size_t dot = name.rfind('.');
    const std::string part = name.substr(dot + 1);
    if (name.starts_with("line_voltages.") || name.starts_with("sequence.") ||
        name.starts_with("powers.")) {
        // Turns the name into a JSON pointer: powers.B.Z12.Q becomes /powers/B/Z12/Q. A path the
        // answer lacks gives null, and so does one that is present with the value null, such as
        // cos_phi without power; callers treat both as a gap.
        std::string path = name;
        std::ranges::replace(path, '.', '/');
        path.insert(path.begin(), '/');
        const json::json_pointer pointer(path);
        return answer.contains(pointer) ? answer.at(pointer) : json(nullptr);
    }
    // The answer is const, so operator[] must not meet an absent key: callers sort out error
    // answers first, and the member is looked up with contains before it is read.
    const json &results = answer["results"];
    const std::string member = name.substr(0, dot);
    if (results.is_null() || !results.contains(member))
        return nullptr;
    return results[member][part];
}

// Runs the same circuits three times, in full, as CSV and as narrowed JSON, and takes the full
// answer as the reference for the other two. The figures themselves are not checked here, only
// that choosing them changes nothing.
TEST(CalcSelect, CsvAndNarrowedJsonAreTheFullAnswersValues)
{
    RandomInputs random(4711);
    std::string input;
    constexpr int count = 120;
    // dump() without an indent writes a circuit on a single line, so line i of each output belongs
    // to circuit i.
    for (int i = 0; i < count; ++i)
        input += random.circuit().dump() + '\n';
    const std::string list = joined(chosen);

    // With --allow-refused a refused circuit is answered with null members instead of an error, so
    // the loop below also meets nulls in otherwise regular answers.
    const CalcRun full = run_calc("--batch --allow-refused", input);
    const CalcRun csv = run_calc("--csv --allow-refused --select " + list, input);
    const CalcRun narrowed = run_calc("--batch --allow-refused --select " + list, input);
    ASSERT_EQ(full.status, 0) << full.err;
    ASSERT_EQ(csv.status, 0) << csv.err;
    ASSERT_EQ(narrowed.status, 0) << narrowed.err;
    EXPECT_EQ(csv.err, "");

    const std::vector<std::string> full_lines = lines_of(full.out);
    const std::vector<std::string> rows = lines_of(csv.out);
    const std::vector<std::string> narrowed_lines = lines_of(narrowed.out);
    // The loop indexes all three outputs by the same i, so their lengths are asserted before it.
    // The CSV has one row more, its header, hence rows[i + 1] below.
    ASSERT_EQ(full_lines.size(), std::size_t{count});
    ASSERT_EQ(rows.size(), std::size_t{count} + 1);
    ASSERT_EQ(narrowed_lines.size(), std::size_t{count});
    EXPECT_EQ(rows.front(), list);

    // Both counters guard against a comparison that passes because nearly everything was null, or
    // because no gap ever occurred.
    int cells_with_values = 0;
    int empty_cells = 0;
    for (std::size_t i = 0; i < full_lines.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + full_lines[i]);
        const json answer = json::parse(full_lines[i]);
        if (answer.contains("error")) {
            // One comma fewer than there are names makes a row in which each cell is empty. The
            // narrowed JSON passes the error object on unchanged.
            EXPECT_EQ(rows[i + 1], std::string(chosen.size() - 1, ','));
            EXPECT_EQ(narrowed_lines[i], full_lines[i]);
            continue;
        }
        const std::vector<std::string> cells = cells_of(rows[i + 1]);
        ASSERT_EQ(cells.size(), chosen.size());
        const json selected = json::parse(narrowed_lines[i]);
        // Names without a value count as well: they stay in the object as null instead of being
        // left out.
        ASSERT_EQ(selected.size(), chosen.size());
        for (std::size_t k = 0; k < chosen.size(); ++k) {
            const std::string &name = chosen[k];
            SCOPED_TRACE(name);
            const json expected = full_value(answer, name);
            // ordered_json keeps the order of the text, so the first key shows that the answer
            // begins with the first name asked for.
            EXPECT_EQ(selected.begin().key(), chosen.front());
            EXPECT_EQ(selected[name], expected);
            if (expected.is_null()) {
                EXPECT_EQ(cells[k], "");
                ++empty_cells;
                continue;
            }
            ++cells_with_values;
            const std::size_t dot = name.rfind('.');
            // Members of "results" are compared as text, which would reveal a different number of
            // digits that parsing hides. The other names have no text to take from there and are
            // compared as numbers.
            if (const std::optional<std::string> text =
                    result_text(full_lines[i], name.substr(0, dot), name.substr(dot + 1))) {
                EXPECT_EQ(cells[k], *text); // the same characters, not merely the same value
            } else {
                double cell = 0;
                // from_chars stops at the first character that does not belong to the number, so
                // the end pointer shows whether the whole cell was read. Exact equality is right
                // here: both sides are parsed from decimal text, not calculated again.
                const auto read = std::from_chars(cells[k].data(),
                                                  cells[k].data() + cells[k].size(), cell);
                EXPECT_EQ(read.ptr, cells[k].data() + cells[k].size()) << cells[k];
                EXPECT_EQ(cell, expected.get<double>());
            }
        }
    }
    // The random circuits have gaps and values of every kind.
    EXPECT_GT(cells_with_values, count * 10);
    EXPECT_GT(empty_cells, count);
}

// Tries each bad list in all three output modes, since the names must be refused alike whichever
// form the answer would take.
TEST(CalcSelect, UnknownOrRepeatedNamesAreRefused)
{
    struct Case {
        std::string list;
        std::string told; // in the German message
    };
    // The cases cover unknown members, a missing or unknown part, and a part too many after a
    // figure that is already a plain number. The trailing comma in "I_N.abs," leaves an empty
    // name, so its expected message begins with a blank.
    const std::vector<Case> cases{
        {"I_X.abs", "I_X.abs ist keine Größe"},
        {"I_N", "I_N ist keine Größe"},
        {"I_N.mag", "I_N.mag ist keine Größe"},
        {"I_N.abs,", " ist keine Größe"},
        {"results.I_N.abs", "results.I_N.abs ist keine Größe"},
        {"sequence.A.unbalance_percent.abs", "sequence.A.unbalance_percent.abs ist keine"},
        {"line_voltages.A.U_12", "line_voltages.A.U_12 ist keine Größe"},
        {"sequence.C.pos.abs", "sequence.C.pos.abs ist keine Größe"},
        {"U_SPC.abs", "U_SPC.abs ist keine Größe"},
        {"powers.A.P.abs", "powers.A.P.abs ist keine Größe"},
        {"powers.A.Z12", "powers.A.Z12 ist keine Größe"},
        {"powers.line.losses.re", "powers.line.losses.re ist keine Größe"},
        {"I_N.abs,U_SPA.abs,I_N.abs", "I_N.abs ist zweimal genannt"},
    };
    for (const Case &c : cases) {
        for (const std::string mode : {"--csv", "--batch", "--json"}) {
            SCOPED_TRACE(mode + " --select " + c.list);
            const CalcRun run = run_calc(mode + " --select '" + c.list + "'", "{}\n");
            EXPECT_EQ(run.status, 2);
            // Not even the CSV header may be written: the list is refused before any output.
            EXPECT_EQ(run.out, "");
            EXPECT_NE(run.err.find(c.told), std::string::npos) << run.err;
        }
    }
    // The message lists what is valid, in the language in use.
    const CalcRun english = run_calc("--lang en --csv --select I_X.abs", "{}\n");
    // --lang en has to win over the LANG=C that run_calc sets, under which the messages are
    // German.
    EXPECT_NE(english.err.find("I_X.abs is no quantity"), std::string::npos) << english.err;
    for (const std::string valid : {"U_SPA", "I_12A", "S_LN", "line_voltages.B.U_31",
                                    "sequence.currents.zero", "sequence.A.unbalance_percent",
                                    "powers.B.Z31.cos_phi", "powers.line.losses"})
        EXPECT_NE(english.err.find(valid), std::string::npos) << valid;
}

// A quantity a circuit lacks is a gap, not a fault; a line that cannot be answered is a
// row of gaps and a message with its line number.
TEST(CalcSelect, GapsForWhatACircuitLacks)
{
    const std::string three_wire_delta_a =
        R"({"line": {"conductors": 3}, "consumer_a": {"structure": "delta", )"
        R"("impedances": [[100, 0], [100, 10], [100, 20]]}})";
    const std::string four_wire_stars = R"({"line": {"conductors": 4}})";
    const std::string refused =
        R"({"consumer_a": {"structure": "star", "impedances": [[0, 0], [1, 0], [1, 0]]}})";
    // Four input lines: two circuits that can be answered, one refused for its zero impedance, and
    // one that is not JSON. Without --allow-refused the third is an error like the fourth, yet the
    // exit status stays 0.
    const std::string input = three_wire_delta_a + '\n' + four_wire_stars + '\n' + refused +
                              "\n{broken\n";
    const std::string list = "I_N.abs,U_SPA.abs,U_SPB.abs,I_12A.abs,I_1A.abs,S_LN.abs";

    const CalcRun csv = run_calc("--csv --select " + list, input);
    EXPECT_EQ(csv.status, 0);
    const std::vector<std::string> rows = lines_of(csv.out);
    ASSERT_EQ(rows.size(), 5U) << csv.out;
    EXPECT_EQ(rows[0], list);
    // One row for each input line, with columns in the order of the list above. I_1A is filled for
    // A in delta and in star, whereas I_12A needs the delta. In the second row the star points are
    // gaps although both consumers are stars.
    const std::vector<std::vector<bool>> filled{
        {false, false, true, true, true, false}, // three conductors, A in delta
        {true, false, false, false, true, true},  // four conductors, both stars
        {false, false, false, false, false, false},
        {false, false, false, false, false, false},
    };
    for (std::size_t r = 0; r < filled.size(); ++r) {
        const std::vector<std::string> cells = cells_of(rows[r + 1]);
        ASSERT_EQ(cells.size(), filled[r].size()) << rows[r + 1];
        for (std::size_t k = 0; k < cells.size(); ++k)
            EXPECT_EQ(!cells[k].empty(), filled[r][k]) << "row " << r + 1 << " cell " << k;
    }
    EXPECT_NE(csv.err.find("Zeile 3: consumer_a: "), std::string::npos) << csv.err;
    EXPECT_NE(csv.err.find("Zeile 4: "), std::string::npos) << csv.err;
    EXPECT_EQ(csv.err.find("calc: Zeile 1"), std::string::npos) << csv.err;

    // The same gaps are nulls in the narrowed JSON, of one circuit and of a batch.
    const CalcRun single = run_calc("--json --select " + list, three_wire_delta_a);
    EXPECT_EQ(single.status, 0) << single.err;
    const json answer = json::parse(single.out);
    EXPECT_TRUE(answer["I_N.abs"].is_null());
    EXPECT_TRUE(answer["U_SPA.abs"].is_null());
    EXPECT_TRUE(answer["U_SPB.abs"].is_number());
    EXPECT_TRUE(answer["I_12A.abs"].is_number());
    const CalcRun batch = run_calc("--batch --select " + list, input);
    const std::vector<std::string> lines = lines_of(batch.out);
    ASSERT_EQ(lines.size(), 4U);
    // Compares the whole object including the order of its keys, so a batch line and a single
    // answer must agree in more than the values checked above.
    EXPECT_EQ(json::parse(lines[0]), answer);
    EXPECT_TRUE(json::parse(lines[2]).contains("error"));
    EXPECT_TRUE(json::parse(lines[3]).contains("error"));
}

// Answers that need no sequence figure skip working them out; every figure they
// write must be what the full solution holds.
TEST(CalcSelect, SkippedSequenceFiguresChangeNoOtherFigure)
{
    // Calls the calculator's functions directly instead of starting the program, because only here
    // can the same circuit be worked out both with and without the sequence figures.
    std::string error;
    const std::optional<Selection> results_only =
        parse_selection("I_N.abs,U_SPA.deg,S_Ages.re,I_12B.im,U_ZL1.abs,S_LN.deg", error);
    ASSERT_TRUE(results_only) << error;
    ASSERT_FALSE(needs_sequences(*results_only));
    // The counterpart to the check before it: one sequence name among others is enough to require
    // the figures, so needs_sequences does not simply answer false.
    ASSERT_TRUE(needs_sequences(*parse_selection("I_N.abs,sequence.A.pos.abs", error)));
    // Clears three bits from the set of all fields. What remains must not need the sequence
    // figures, as asserted below; otherwise the skipped calculation would be asked for something
    // it never worked out.
    const calc::JsonFields numbers = calc::all_json_fields &
                                     ~static_cast<unsigned>(calc::JsonField::sequence) &
                                     ~static_cast<unsigned>(calc::JsonField::line_voltages) &
                                     ~static_cast<unsigned>(calc::JsonField::report);
    ASSERT_FALSE(calc::needs_sequences(numbers));

    const Calculator start_up = calc::start_up_calculator();
    RandomInputs random(20261216);
    // Both objects live across all 300 circuits, so each calculation starts on what the previous
    // circuit left behind, and a stale figure that differs between the two would show up.
    calc::Calculation figured;
    calc::Calculation skipped;
    for (int i = 0; i < 300; ++i) {
        const std::string text = random.circuit().dump();
        SCOPED_TRACE(text);
        calc::calculator_from_text(text, start_up, figured.calculator);
        calc::calculator_from_text(text, start_up, skipped.calculator);
        // The two calls differ in the last argument only, which decides whether the sequence
        // figures are worked out.
        calc::calculate(figured, false, true);
        calc::calculate(skipped, false, false);
        std::string figured_out;
        std::string skipped_out;
        calc::append_result_json(figured_out, figured, numbers);
        calc::append_result_json(skipped_out, skipped, numbers);
        // The CSV row is appended to the same string as the JSON, so the single comparison below
        // covers both writers character by character.
        calc::append_csv_row(figured_out, figured, *results_only);
        calc::append_csv_row(skipped_out, skipped, *results_only);
        ASSERT_EQ(skipped_out, figured_out);
    }
}

} // namespace
} // namespace kallistor::test
