// The tooltip of each edit field: its quantity, unit and range, and an example in E
// notation that the field takes.
#include "entry/entry_fields.h"

#include "../in_language.h"
#include "circuit/number_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kallistor::test {
namespace {

// Checks the tooltips of edit fields in two ways. A table pairs field names with the exact German
// and English texts, and one test per language compares field_tooltip with its column. The last
// test walks field_table() instead: it cuts both bounds and the example out of the German text,
// compares the bounds with the field's own and commits the example to a new circuit. A reworded
// German text therefore has to keep the separators which that test searches for.
struct TooltipCase {
    const char *field;
    // Passed on as the second argument of field_tooltip. In the impedance and capacitance rows
    // true goes with a single index, as in Z_3B or C_1A, and false with a pair, as in Z_23A or
    // C_31B.
    bool star;
    const char *german;
    const char *english;
};

const std::vector<TooltipCase> &tooltip_cases()
{
    // Built on the first call and then shared by both language tests, so the returned reference
    // stays valid after the function returns.
    static const std::vector<TooltipCase> cases{
        {"E_a4_1", true, "Kapazität C_1A in F, 1E-12 … 100, z. B. 4.7E-6 für 4.7 µF",
         "Capacitance C_1A in F, 1E-12 … 100, e.g. 4.7E-6 for 4.7 µF"},
        {"E_b4_3", false, "Kapazität C_31B in F, 1E-12 … 100, z. B. 4.7E-6 für 4.7 µF",
         "Capacitance C_31B in F, 1E-12 … 100, e.g. 4.7E-6 for 4.7 µF"},
        {"E_u2", true, "Effektivwert der Quellspannung U_q2 in V, 0 … 500, z. B. 2.3E2 für 230 V",
         "RMS value of source voltage U_q2 in V, 0 … 500, e.g. 2.3E2 for 230 V"},
        {"E_p3", true, "Winkel der Quellspannung U_q3 in Grad, -360 … 360, z. B. -1.2E2 für -120°",
         "Angle of source voltage U_q3 in degrees, -360 … 360, e.g. -1.2E2 for -120°"},
        {"E_znim", true,
         "Imaginärteil der Leitungsimpedanz Z_N in Ohm, -1E10 … 1E10, z. B. 8E-2 für 0.08 Ω",
         "Imaginary part of line impedance Z_N in ohm, -1E10 … 1E10, e.g. 8E-2 for 0.08 Ω"},
        {"E_a1_22", false,
         "Imaginärteil der Impedanz Z_23A in Ohm, -1E10 … 1E10, z. B. -1.5E2 für "
         "-150 Ω",
         "Imaginary part of impedance Z_23A in ohm, -1E10 … 1E10, e.g. -1.5E2 for -150 Ω"},
        {"E_b2_32", true, "Winkel der Impedanz Z_3B in Grad, -360 … 360, z. B. 3.7E1 für 37°",
         "Angle of impedance Z_3B in degrees, -360 … 360, e.g. 3.7E1 for 37°"},
        {"E_b3_11", true, "Serienwiderstand R_1B in Ohm, 0 … 1E7, z. B. 4.7E1 für 47 Ω",
         "Series resistance R_1B in ohm, 0 … 1E7, e.g. 4.7E1 for 47 Ω"},
        {"E_a3_12", true, "Serieninduktivität L_1A in H, 0 … 10000, z. B. 2.2E-3 für 2.2 mH",
         "Series inductance L_1A in H, 0 … 10000, e.g. 2.2E-3 for 2.2 mH"},
        {"E_a5_1", true,
         "Elektrische Leistung P_el von Verbraucher A in kW, 1E-6 … 1000, z. B. 7.5E-1 für 0.75 kW",
         "Electrical power P_el of load A in kW, 1E-6 … 1000, e.g. 7.5E-1 for 0.75 kW"},
        {"E_b6_2", true,
         "Leistungsfaktor cos(phi) von Verbraucher B, ohne Einheit, 0.1 … 1, z. B. 8.5E-1 für 0.85",
         "Power factor cos(phi) of load B, without unit, 0.1 … 1, e.g. 8.5E-1 for 0.85"},
        {"E_a6_3", true,
         "Wirkungsgrad eta von Verbraucher A, ohne Einheit, 0.1 … 1, z. B. 9E-1 für 0.9",
         "Efficiency eta of load A, without unit, 0.1 … 1, e.g. 9E-1 for 0.9"},
        {"E_b21", false,
         "Äquivalente Impedanz Z_23B: das Ergebnis der Umrechnung; eine Eingabe hier wird nicht "
         "übernommen",
         "Equivalent impedance Z_23B: the result of the conversion; nothing typed here is taken "
         "over"},
    };
    return cases;
}

TEST(FieldTooltip, NamesQuantityUnitRangeAndAnExampleInGerman)
{
    for (const TooltipCase &c : tooltip_cases())
        EXPECT_EQ(field_tooltip(*find_field(c.field), c.star), c.german) << c.field;
}

TEST(FieldTooltip, NamesQuantityUnitRangeAndAnExampleInEnglish)
{
    // Declared ahead of the loop so that it is in scope for every field_tooltip call below.
    // Without a catalog the test is skipped rather than failed.
    const InLanguage english(Language::english);
    if (!english.found())
        GTEST_SKIP() << "no English catalog";
    for (const TooltipCase &c : tooltip_cases())
        EXPECT_EQ(field_tooltip(*find_field(c.field), c.star), c.english) << c.field;
}

// For every field: the bounds it names are its own, and its example is a text the field
// stores (the example is in E notation, which the field's grammar takes).
TEST(FieldTooltip, EveryFieldsRangeIsItsOwnAndItsExampleIsTaken)
{
    for (const FieldSpec &field : field_table()) {
        SCOPED_TRACE(std::string(field.name));
        const std::string tip = field_tooltip(field, true);
        ASSERT_FALSE(tip.empty());
        // A field without a quantity has no range and no example, as the E_b21 row of the table
        // shows, so the searches below would find nothing.
        if (field.quantity == FieldQuantity::none)
            continue;
        // "..., LOWER … UPPER, z. B. EXAMPLE für ..."
        const std::size_t dots = tip.find(" … ");
        ASSERT_NE(dots, std::string::npos);
        // Searched backwards from the dots because the text before the range can hold commas of
        // its own: in "von Verbraucher B, ohne Einheit, 0.1 … 1" only the last ", " stands
        // directly before the lower bound. The 2 skips that separator.
        const std::size_t lower_start = tip.rfind(", ", dots) + 2;
        const std::size_t upper_end = tip.find(", z. B. ", dots);
        ASSERT_NE(upper_end, std::string::npos);
        const std::string lower = tip.substr(lower_start, dots - lower_start);
        // The separator " … " is five bytes long, two blanks and an ellipsis of three bytes in
        // UTF-8, so positions count bytes, not characters.
        const std::string upper = tip.substr(dots + 5, upper_end - dots - 5);
        // Compared without a tolerance: a bound rounded for display would fail here.
        EXPECT_EQ(parse_number(lower).value, field.lower) << lower;
        EXPECT_EQ(parse_number(upper).value, field.upper) << upper;
        // Skips the eight bytes of ", z. B. ".
        const std::size_t example_start = upper_end + 8;
        const std::string example =
            tip.substr(example_start, tip.find(" für ", example_start) - example_start);
        EXPECT_NE(example.find('E'), std::string::npos) << example;
        // A new circuit and new sessions for each field, so that no earlier commit or running
        // entry affects the result.
        Circuit circuit = start_up_circuit();
        EntrySessions sessions;
        // A field with a kind belongs to an entry of its consumer, which is started before the
        // commit; fields of kind 0 are committed directly.
        if (field.kind != 0)
            start_entry(circuit, sessions, field.consumer, field.kind);
        EXPECT_EQ(commit_edit(circuit, sessions, field.name, example).status, CommitStatus::stored)
            << example;
    }
}

} // namespace
} // namespace kallistor::test
