// The names a person reads for the swept number and the recorded quantities, in German
// and English.
#include "study/quantity_labels.h"

#include "../in_language.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kallistor::test {
namespace {

// One row of the table: a machine name and the exact text expected for it in each language. Where
// the label is a bare symbol, as in |I_N| (A), both texts are the same and are still written
// twice, so the check needs no special case.
struct LabelCase {
    const char *name;
    const char *german;
    const char *english;
};

// The German and the English test walk the same list, so a row added here is checked in both
// languages.
const std::vector<LabelCase> &quantity_cases()
{
    // The unit follows from the quantity and the part asked for: U_SPA is in V, yet U_SPA.deg is
    // in degrees. For the line voltages the consumer's letter moves into the symbol, so
    // line_voltages.A.U_23.abs reads |U_23A| (V). A power factor has no unit and therefore no
    // parentheses at the end.
    static const std::vector<LabelCase> cases{
        {"U_Z1B.abs", "|U_Z1B| (V)", "|U_Z1B| (V)"},
        {"I_N.abs", "|I_N| (A)", "|I_N| (A)"},
        {"S_ges.abs", "|S_ges| (VA)", "|S_ges| (VA)"},
        {"U_SPA.deg", "U_SPA Winkel (°)", "U_SPA angle (°)"},
        {"I_12B.re", "I_12B Realteil (A)", "I_12B real part (A)"},
        {"S_Z31A.im", "S_Z31A Imaginärteil (VA)", "S_Z31A imaginary part (VA)"},
        {"line_voltages.A.U_23.abs", "|U_23A| (V)", "|U_23A| (V)"},
        {"line_voltages.B.U_31.deg", "U_31B Winkel (°)", "U_31B angle (°)"},
        {"sequence.A.pos.abs", "Mitsystem Klemmenspannungen A: Betrag (V)",
         "Positive sequence of terminal voltages A: magnitude (V)"},
        {"sequence.B.neg.deg", "Gegensystem Klemmenspannungen B: Winkel (°)",
         "Negative sequence of terminal voltages B: angle (°)"},
        {"sequence.A.load.zero.re", "Nullsystem Zweigspannungen A: Realteil (V)",
         "Zero sequence of branch voltages A: real part (V)"},
        {"sequence.currents.zero.im", "Nullsystem Leitungsströme: Imaginärteil (A)",
         "Zero sequence of line currents: imaginary part (A)"},
        {"sequence.A.unbalance_percent", "Unsymmetriegrad Klemmenspannungen A (%)",
         "Unbalance factor of terminal voltages A (%)"},
        {"sequence.B.line_voltage_deviation_percent",
         "Abweichung der Leiterspannungen an Klemmen B (%)",
         "Line-to-line voltage deviation at terminals B (%)"},
        {"sequence.A.load.unbalance_percent", "Unsymmetriegrad Zweigspannungen A (%)",
         "Unbalance factor of branch voltages A (%)"},
        {"sequence.B.load.zero_unbalance_percent",
         "Nullsystem-Unsymmetriegrad Zweigspannungen B (%)",
         "Zero-sequence unbalance factor of branch voltages B (%)"},
        {"sequence.currents.unbalance_percent", "Unsymmetriegrad Leitungsströme (%)",
         "Unbalance factor of line currents (%)"},
        {"powers.A.P", "P Verbraucher A (W)", "P load A (W)"},
        {"powers.B.Z12.Q", "Q Z_12B (var)", "Q Z_12B (var)"},
        {"powers.A.Z3.S", "S Z_3A (VA)", "S Z_3A (VA)"},
        {"powers.sources.q2.cos_phi", "cos φ Quelle 2", "cos φ source 2"},
        {"powers.sources.S", "S alle Quellen (VA)", "S all sources (VA)"},
        {"powers.line.N.P", "P Leiter N (W)", "P conductor N (W)"},
        {"powers.line.L2.Q", "Q Leiter L2 (var)", "Q conductor L2 (var)"},
        {"powers.line.losses", "Verluste der Leitung (W)", "Line losses (W)"},
    };
    return cases;
}

// Checks both ways to a label: from the quantity that quantity_named finds, and directly from the
// machine name. The flag picks the expected column and nothing else; the caller must have put the
// matching language in use beforehand.
void expect_quantity_labels(bool english)
{
    for (const LabelCase &c : quantity_cases()) {
        const std::optional<SelectedQuantity> quantity = quantity_named(c.name);
        // The next check dereferences the optional, so a name that is not found has to stop here.
        // ASSERT leaves this helper alone: the remaining rows are not checked, but the calling
        // test carries on.
        ASSERT_TRUE(quantity) << c.name;
        EXPECT_EQ(quantity_label(*quantity), english ? c.english : c.german) << c.name;
        EXPECT_EQ(quantity_label(c.name), english ? c.english : c.german) << c.name;
    }
}

TEST(QuantityLabels, NameEachQuantityWithItsUnitInGerman)
{
    // No language is set up here, so the test relies on German being in use by default.
    expect_quantity_labels(false);
    // No quantity: the name as given.
    EXPECT_EQ(quantity_label("no.such.thing"), "no.such.thing");
}

TEST(QuantityLabels, NameEachQuantityWithItsUnitInEnglish)
{
    // This has to come before the first label is asked for, because a label is worded in the
    // language in use at the time of the call.
    const InLanguage english(Language::english);
    if (!english.found())
        GTEST_SKIP() << "no English catalog";
    expect_quantity_labels(true);
}

// Every quantity any circuit can have gets a name of its own, with no part of the
// machine name left in it (no ".abs", no "sequence.", no "percent").
TEST(QuantityLabels, EveryQuantityHasADistinctReadableName)
{
    // Results and phasors are base names that become quantities with a part appended, so each
    // gives four names, for example U_SPA with .re, .im, .abs and .deg. The numbers are complete
    // names already and go in unchanged.
    const QuantityNames &names = quantity_names();
    std::vector<std::string> all;
    for (const std::string &result : names.results)
        for (const char *part : {".re", ".im", ".abs", ".deg"})
            all.push_back(result + part);
    for (const std::string &phasor : names.phasors)
        for (const char *part : {".re", ".im", ".abs", ".deg"})
            all.push_back(phasor + part);
    for (const std::string &number : names.numbers)
        all.push_back(number);
    std::vector<std::string> labels;
    for (const std::string &name : all) {
        const std::string label = quantity_label(name);
        EXPECT_EQ(label.find(".abs"), std::string::npos) << name;
        EXPECT_EQ(label.find("sequence"), std::string::npos) << name;
        EXPECT_EQ(label.find("percent"), std::string::npos) << name;
        EXPECT_EQ(label.find("line_voltages"), std::string::npos) << name;
        EXPECT_EQ(label.find("powers"), std::string::npos) << name;
        EXPECT_EQ(label.find("cos_phi"), std::string::npos) << name;
        // A readable name ends with its unit in parentheses. The power factor has none, so it is
        // recognised by how it starts.
        EXPECT_TRUE(label.ends_with(")") || label.starts_with("cos φ")) << name;
        labels.push_back(label);
    }
    // A delta's branch voltage is its line-to-line voltage: the one pair that shares a
    // name. Every other label is unique.
    std::ranges::sort(labels);
    // After sorting, equal labels are neighbours, so comparing each label with the one before it
    // finds all repeats. Starting at 1 also copes with an empty list.
    std::vector<std::string> shared;
    for (std::size_t k = 1; k < labels.size(); ++k)
        if (labels[k] == labels[k - 1])
            shared.push_back(labels[k]);
    // Two beginnings are allowed because a magnitude is written between bars, as in |U_23A| (V),
    // while the other parts start with the symbol itself, as in U_31B Winkel (°).
    for (const std::string &label : shared)
        EXPECT_TRUE(label.starts_with("|U_") || label.starts_with("U_")) << label;
}

TEST(NumberLabels, NameEachInputNumberWithItsUnitAndBranches)
{
    // The stars member says for consumer A and then consumer B whether it is a star. It decides
    // how a branch is named: the third branch is Z_3 in a star and Z_31 in a delta. The unit is
    // the German one, and empty where the label shows none.
    struct Case {
        const char *path;
        ConsumerStars stars;
        const char *german;
        const char *english;
        const char *unit;
    };
    // The first index is the branch counted from 0, the second the part. So
    // consumer_a.impedances[2][0] with A as a delta is the third branch, Z_31, and its real part.
    // What the second index means depends on the list: [1] is the imaginary part in impedances,
    // the angle in polar and Ls in series_rl. An unknown path comes back unchanged with an empty
    // unit.
    const std::vector<Case> cases{
        {"consumer_b.impedances[0][1]",
         {true, true},
         "Verbraucher B: Z_1 Imaginärteil (Ohm)",
         "Load B: Z_1 imaginary part (ohm)",
         "Ohm"},
        {"consumer_a.impedances[2][0]",
         {false, true},
         "Verbraucher A: Z_31 Realteil (Ohm)",
         "Load A: Z_31 real part (ohm)",
         "Ohm"},
        {"consumer_b.polar[1][1]",
         {true, false},
         "Verbraucher B: Z_23 Winkel (°)",
         "Load B: Z_23 angle (°)",
         "°"},
        {"consumer_a.series_rl[0][1]",
         {true, true},
         "Verbraucher A: Ls Zweig 1 (H)",
         "Load A: Ls branch 1 (H)",
         "H"},
        {"consumer_a.capacitances[2]",
         {true, true},
         "Verbraucher A: C Zweig 3 (F)",
         "Load A: C branch 3 (F)",
         "F"},
        {"consumer_b.motor.P_mech",
         {true, true},
         "Verbraucher B: Mechanische Leistung P_mech (kW)",
         "Load B: Mechanical power P_mech (kW)",
         "kW"},
        {"consumer_b.motor.cos_phi",
         {true, true},
         "Verbraucher B: Leistungsfaktor cos(phi)",
         "Load B: Power factor cos(phi)",
         ""},
        {"line.Z_L2[0]",
         {true, true},
         "Leitung: Z_L2 Realteil (Ohm)",
         "Line: Z_L2 real part (ohm)",
         "Ohm"},
        {"sources.U_q[2][0]",
         {true, true},
         "Quelle U_q3: Betrag (V)",
         "Source U_q3: magnitude (V)",
         "V"},
        {"sources.U_q[0][1]",
         {true, true},
         "Quelle U_q1: Winkel (°)",
         "Source U_q1: angle (°)",
         "°"},
        {"consumer_a.unknown[0]",
         {true, true},
         "consumer_a.unknown[0]",
         "consumer_a.unknown[0]",
         ""},
    };
    // The German pass has to run before the English language object below exists.
    for (const Case &c : cases) {
        EXPECT_EQ(number_label(c.path, c.stars), c.german) << c.path;
        EXPECT_EQ(number_unit(c.path), c.unit) << c.path;
    }
    const InLanguage english(Language::english);
    // Skipping at this point loses nothing of the German checks, which have already run.
    if (!english.found())
        GTEST_SKIP() << "no English catalog";
    for (const Case &c : cases) {
        EXPECT_EQ(number_label(c.path, c.stars), c.english) << c.path;
        // Ohm is the one unit here that is spelled differently in English. Wrapping it in
        // std::string makes the comparison look at the characters; two plain char pointers would
        // be compared by address.
        EXPECT_EQ(number_unit(c.path), c.unit == std::string("Ohm") ? "ohm" : c.unit) << c.path;
    }
}

TEST(NumberLabels, TakeTheStructureFromTheCircuitFile)
{
    // Consumer A is not mentioned and counts as a star, so one delta for B gives {true, false}.
    EXPECT_EQ(consumer_stars(nlohmann::json::parse(R"({"consumer_b": {"structure": "delta"}})")),
              (ConsumerStars{true, false}));
    EXPECT_EQ(consumer_stars(nlohmann::json::parse(R"({"consumer_a": {"structure": "delta"},
                                                       "consumer_b": {"structure": "star"}})")),
              (ConsumerStars{false, true}));
    EXPECT_EQ(consumer_stars(nlohmann::json::parse("{}")), (ConsumerStars{true, true}));
    // Valid JSON that is not an object has no consumers to look up. It must give the same default
    // as the empty object, not an error.
    EXPECT_EQ(consumer_stars(nlohmann::json::parse("[1]")), (ConsumerStars{true, true}));
    // This overload takes the circuit itself and works out the stars from it. B is a delta, so
    // index 1 is the branch Z_23, and [0] its real part.
    EXPECT_EQ(number_label(nlohmann::json::parse(R"({"consumer_b": {"structure": "delta"}})"),
                           "consumer_b.impedances[1][0]"),
              "Verbraucher B: Z_23 Realteil (Ohm)");
}

} // namespace
} // namespace kallistor::test
