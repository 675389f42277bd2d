// The group "Leistungen" of the phasor window's table: P and Q of each load and source
// in kW and kvar, cos φ with its sense, the line's losses in W; worked by hand, in
// both languages, and absent while refused.

#include "painting/phasor_diagram.h"

#include "../in_language.h"
#include "../network/network_setup.h"
#include "results/solution.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kallistor::testing {
namespace {

using kallistor::test::start_up;

std::vector<std::string> rows_of(const SequenceTableGroup &group)
{
    std::vector<std::string> rows;
    for (const SequenceTableRow &row : group.rows)
        rows.push_back(row.label + " | " + row.value);
    return rows;
}

Circuit with_stars(Complex a, Complex b)
{
    Circuit circuit = start_up();
    circuit[ConsumerId::A].star_Z = {a, a, a};
    circuit[ConsumerId::B].star_Z = {b, b, b};
    return circuit;
}

// Worked by hand: 230 V across each star branch. 1 kOhm takes 52.9 W; 300 +- j400 ohm
// takes 63.48 W and +-84.64 var at cos φ 0.6, so A inductive and B capacitive leave the
// sources 126.96 W each and no reactive power. A line of 1 + j2 ohm per conductor
// under the start-up loads carries 230 V / (501 + j2) ohm: each source delivers
// 52900 / (501 - j2) VA, cos φ 0.999992 inductive, each load 750 * 52900 / 251005 W
// = 158.07 W, and the line 3 * 52900 / 251005 W = 0.6323 W.
TEST(PowerTable, RowsOfLoadsSourcesAndLine)
{
    Circuit real_line = start_up();
    real_line.ideal_line = false;
    real_line.Z_L1 = real_line.Z_L2 = real_line.Z_L3 = real_line.Z_N = {1, 2};
    Circuit b_cut_off = start_up();
    b_cut_off.opened.L1 = b_cut_off.opened.L2 = b_cut_off.opened.L3 = true;
    const struct {
        const char *name;
        Circuit circuit;
        std::vector<std::string> rows;
    } cases[] = {
        {"start-up",
         start_up(),
         {"P, Q Verbraucher A | 0.1587 kW, 0.0000 kvar", "cos φ Verbraucher A | 1.0000",
          "P, Q Verbraucher B | 0.1587 kW, 0.0000 kvar", "cos φ Verbraucher B | 1.0000",
          "P, Q Quelle 1 | 0.1058 kW, 0.0000 kvar", "cos φ Quelle 1 | 1.0000",
          "P, Q Quelle 2 | 0.1058 kW, 0.0000 kvar", "cos φ Quelle 2 | 1.0000",
          "P, Q Quelle 3 | 0.1058 kW, 0.0000 kvar", "cos φ Quelle 3 | 1.0000",
          "P, Q alle Quellen | 0.3174 kW, 0.0000 kvar", "cos φ alle Quellen | 1.0000",
          "Verluste der Leitung | 0.0000 W"}},
        {"A inductive, B capacitive",
         with_stars({300, 400}, {300, -400}),
         {"P, Q Verbraucher A | 0.1904 kW, 0.2539 kvar", "cos φ Verbraucher A | 0.6000 induktiv",
          "P, Q Verbraucher B | 0.1904 kW, -0.2539 kvar", "cos φ Verbraucher B | 0.6000 kapazitiv",
          "P, Q Quelle 1 | 0.1270 kW, 0.0000 kvar", "cos φ Quelle 1 | 1.0000",
          "P, Q Quelle 2 | 0.1270 kW, 0.0000 kvar", "cos φ Quelle 2 | 1.0000",
          "P, Q Quelle 3 | 0.1270 kW, 0.0000 kvar", "cos φ Quelle 3 | 1.0000",
          "P, Q alle Quellen | 0.3809 kW, 0.0000 kvar", "cos φ alle Quellen | 1.0000",
          "Verluste der Leitung | 0.0000 W"}},
        {"real line",
         real_line,
         {"P, Q Verbraucher A | 0.1581 kW, 0.0000 kvar", "cos φ Verbraucher A | 1.0000",
          "P, Q Verbraucher B | 0.1581 kW, 0.0000 kvar", "cos φ Verbraucher B | 1.0000",
          "P, Q Quelle 1 | 0.1056 kW, 0.0004 kvar", "cos φ Quelle 1 | 1.0000 induktiv",
          "P, Q Quelle 2 | 0.1056 kW, 0.0004 kvar", "cos φ Quelle 2 | 1.0000 induktiv",
          "P, Q Quelle 3 | 0.1056 kW, 0.0004 kvar", "cos φ Quelle 3 | 1.0000 induktiv",
          "P, Q alle Quellen | 0.3168 kW, 0.0013 kvar", "cos φ alle Quellen | 1.0000 induktiv",
          "Verluste der Leitung | 0.6323 W"}},
        // B cut off from the supply takes nothing: no cos φ.
        {"B cut off",
         b_cut_off,
         {"P, Q Verbraucher A | 0.1587 kW, 0.0000 kvar", "cos φ Verbraucher A | 1.0000",
          "P, Q Verbraucher B | 0.0000 kW, 0.0000 kvar", "cos φ Verbraucher B | –",
          "P, Q Quelle 1 | 0.0529 kW, 0.0000 kvar", "cos φ Quelle 1 | 1.0000",
          "P, Q Quelle 2 | 0.0529 kW, 0.0000 kvar", "cos φ Quelle 2 | 1.0000",
          "P, Q Quelle 3 | 0.0529 kW, 0.0000 kvar", "cos φ Quelle 3 | 1.0000",
          "P, Q alle Quellen | 0.1587 kW, 0.0000 kvar", "cos φ alle Quellen | 1.0000",
          "Verluste der Leitung | 0.0000 W"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Solution solution = solve(c.circuit, empty_solution());
        const std::optional<SequenceTableGroup> group = power_table_group(c.circuit, solution);
        ASSERT_TRUE(group.has_value());
        EXPECT_EQ(group->title, "Leistungen");
        EXPECT_EQ(rows_of(*group), c.rows);
        for (const SequenceTableRow &row : group->rows) {
            EXPECT_EQ(row.band, BandVerdict::ok);
            EXPECT_EQ(row.note, "");
        }

        // The whole table: the sequence components, then the powers.
        const std::vector<SequenceTableGroup> sequences = sequence_table(solution);
        const std::vector<SequenceTableGroup> table = phasor_table(c.circuit, solution);
        ASSERT_EQ(table.size(), sequences.size() + 1);
        for (std::size_t k = 0; k < sequences.size(); ++k)
            EXPECT_EQ(rows_of(table[k]), rows_of(sequences[k]));
        EXPECT_EQ(rows_of(table.back()), c.rows);
    }
}

TEST(PowerTable, InEnglish)
{
    const Circuit circuit = with_stars({300, 400}, {300, -400});
    const Solution solution = solve(circuit, empty_solution());
    const test::InLanguage english(Language::english);
    ASSERT_TRUE(english.found());
    const std::optional<SequenceTableGroup> group = power_table_group(circuit, solution);
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(group->title, "Powers");
    EXPECT_EQ(rows_of(*group),
              (std::vector<std::string>{
                  "P, Q load A | 0.1904 kW, 0.2539 kvar", "cos φ load A | 0.6000 inductive",
                  "P, Q load B | 0.1904 kW, -0.2539 kvar", "cos φ load B | 0.6000 capacitive",
                  "P, Q source 1 | 0.1270 kW, 0.0000 kvar", "cos φ source 1 | 1.0000",
                  "P, Q source 2 | 0.1270 kW, 0.0000 kvar", "cos φ source 2 | 1.0000",
                  "P, Q source 3 | 0.1270 kW, 0.0000 kvar", "cos φ source 3 | 1.0000",
                  "P, Q all sources | 0.3809 kW, 0.0000 kvar", "cos φ all sources | 1.0000",
                  "Line losses | 0.0000 W"}));
}

// While refused there are no figures: the table is the note of sequence_table alone.
TEST(PowerTable, NoneWhileRefused)
{
    Circuit circuit = start_up();
    circuit[ConsumerId::A].star_Z[0] = {0.0002L, 0};
    const Solution solution = solve(circuit, solve(start_up(), empty_solution()));
    ASSERT_TRUE(solution.refused());
    EXPECT_FALSE(power_table_group(circuit, solution).has_value());
    const std::vector<SequenceTableGroup> table = phasor_table(circuit, solution);
    ASSERT_EQ(table.size(), 1U);
    EXPECT_EQ(table[0].title, "Keine Ergebnisse");
}

} // namespace
} // namespace kallistor::testing
