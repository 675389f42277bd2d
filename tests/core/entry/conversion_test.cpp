#include "entry/conversion.h"
#include "entry/entry_fields.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace kallistor {
namespace {

struct Typed {
    std::string_view field_suffix; // "2_11" for E_a2_11 / E_b2_11
    std::string_view text;
};

// One entry from start to finish, and the equivalence panel it leads to ("%9.4f").
struct ConversionCase {
    std::string_view name;
    ConsumerId consumer;
    bool star;
    int kind;
    std::vector<Typed> typed;
    std::array<std::pair<std::string_view, std::string_view>, 3> shown; // re, im per branch
};

// clang-format off
const std::vector<ConversionCase> conversion_cases{
    {"motor P_el in star", ConsumerId::A, true, 5, {{"5_1", "10"}, {"5_2", "0,9"}},
     {{{"  12.8547", "   6.2258"}, {"  12.8547", "   6.2258"}, {"  12.8547", "   6.2258"}}}},
    {"motor P_el in delta", ConsumerId::B, false, 5, {{"5_1", "10"}, {"5_2", "0.9"}},
     {{{"  38.5641", "  18.6774"}, {"  38.5641", "  18.6774"}, {"  38.5641", "  18.6774"}}}},
    {"motor P_mech start values in star", ConsumerId::B, true, 6, {},
     {{{"  10.2838", "   4.9807"}, {"  10.2838", "   4.9807"}, {"  10.2838", "   4.9807"}}}},
    {"motor P_mech start values in delta", ConsumerId::A, false, 6, {},
     {{{"  30.8513", "  14.9420"}, {"  30.8513", "  14.9420"}, {"  30.8513", "  14.9420"}}}},
    {"capacitance start values", ConsumerId::A, true, 4, {},
     {{{"   0.0000", "-3183.0989"}, {"   0.0000", "-3183.0989"}, {"   0.0000", "-3183.0989"}}}},
    {"capacitances below 1 uF as typed", ConsumerId::B, false, 4, {{"4_2", "1e-9"}, {"4_3", "470e-9"}},
     {{{"   0.0000", "-3183.0989"}, {"   0.0000", "-3183098.8618"}, {"   0.0000", "-6772.5508"}}}},
    {"magnitude and angle", ConsumerId::A, true, 2, {{"2_11", "1000"}, {"2_12", "30"}, {"2_22", "-45"}},
     {{{" 866.0254", " 500.0000"}, {" 707.1068", "-707.1068"}, {"1000.0000", "   0.0000"}}}},
    {"magnitude and angle in delta", ConsumerId::B, false, 2, {{"2_31", "2"}, {"2_32", "150"}},
     {{{"1000.0000", "   0.0000"}, {"1000.0000", "   0.0000"}, {"  -1.7321", "   1.0000"}}}},
    {"series R and L", ConsumerId::A, false, 3, {{"3_12", "0,1"}, {"3_21", "5"}},
     {{{"1000.0000", "  31.4159"}, {"   5.0000", "   0.0000"}, {"1000.0000", "   0.0000"}}}},
    {"series R and L of B in star", ConsumerId::B, true, 3, {{"3_31", "1e7"}, {"3_32", "1"}},
     {{{"1000.0000", "   0.0000"}, {"1000.0000", "   0.0000"}, {"10000000.0000", " 314.1593"}}}},
    {"real and imaginary parts", ConsumerId::B, true, 1, {{"1_11", "12,5"}, {"1_12", "-7"}, {"1_32", "3e3"}},
     {{{"  12.5000", "  -7.0000"}, {"1000.0000", "   0.0000"}, {"1000.0000", "3000.0000"}}}},
    {"real and imaginary parts in delta", ConsumerId::A, false, 1, {{"1_21", "0"}},
     {{{"1000.0000", "   0.0000"}, {"   0.0000", "   0.0000"}, {"1000.0000", "   0.0000"}}}},
};
// clang-format on

class Conversion : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversion, ShowsTheEquivalentImpedancesOfTheCurrentStructureOnly)
{
    const ConversionCase &c = GetParam();
    Circuit circuit = start_up_circuit();
    EntrySessions sessions;
    Consumer &consumer = circuit[c.consumer];
    consumer.star = c.star;
    start_entry(circuit, sessions, c.consumer, c.kind);
    const std::string prefix = c.consumer == ConsumerId::A ? "E_a" : "E_b";
    for (const Typed &t : c.typed)
        ASSERT_EQ(
            commit_edit(circuit, sessions, prefix + std::string{t.field_suffix}, t.text).status,
            CommitStatus::stored);

    const Circuit before = circuit;
    const ConversionResult result = convert_consumer(circuit, sessions, c.consumer);

    const EquivalentsView view = equivalents_view(circuit, c.consumer);
    const ConsumerId other_id = other_consumer(c.consumer);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.re_texts[i], c.shown[i].first) << "branch " << i + 1;
        EXPECT_EQ(view.im_texts[i], c.shown[i].second) << "branch " << i + 1;
        const Complex &Z = (c.star ? consumer.star_Z : consumer.delta_Z)[i];
        EXPECT_EQ(result.Z[i].re, Z.re);
        EXPECT_EQ(result.Z[i].im, Z.im);
        // The other structure and the other consumer are not touched.
        const Complex &other = (c.star ? consumer.delta_Z : consumer.star_Z)[i];
        const Complex &other_before =
            (c.star ? before[c.consumer].delta_Z : before[c.consumer].star_Z)[i];
        EXPECT_EQ(other.re, other_before.re);
        EXPECT_EQ(other.im, other_before.im);
        EXPECT_EQ(circuit[other_id].star_Z[i].re, before[other_id].star_Z[i].re);
    }
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_TRUE(consumer.entered);
    EXPECT_TRUE(consumer.converted);
    EXPECT_EQ(sessions[c.consumer].kind, 0);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, Conversion, testing::ValuesIn(conversion_cases),
                         [](const testing::TestParamInfo<ConversionCase> &info) {
                             std::string name{info.param.name};
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

TEST(ConversionLabels, EquivalencePanelNamesTheBranchesOfTheStructure)
{
    Circuit circuit = start_up_circuit();
    EquivalentsView a = equivalents_view(circuit, ConsumerId::A);
    EXPECT_EQ(a.real_labels[0], "Z_1A : Real =");
    EXPECT_EQ(a.heading_1, "Äquivalente Beschreibung des Verbrauchers A");
    EXPECT_EQ(a.re_fields[2], "E_a31");
    EXPECT_EQ(a.im_fields[0], "E_a12");
    circuit[ConsumerId::B].star = false;
    EquivalentsView b = equivalents_view(circuit, ConsumerId::B);
    EXPECT_EQ(b.real_labels[2], "Z_31B : Real =");
    EXPECT_EQ(b.imag_labels[1], "Imag =");
    EXPECT_EQ(b.re_texts[1], "1000.0000");
}

TEST(CapacitanceFloor, RaisesOnlyAMissingOrUndefinedCapacitanceAndKeepsTheRaisedValue)
{
    Circuit circuit = start_up_circuit();
    EntrySessions sessions;
    ConsumerEntries &delta = circuit[ConsumerId::A].entries[delta_structure];
    circuit[ConsumerId::A].star = false;
    sessions[ConsumerId::A].kind = 4; // an entry of kind 4 running, C as the record holds it
    delta.C = {0, std::numeric_limits<Real>::quiet_NaN(), 1e-6L};

    const ConversionResult r = convert_consumer(circuit, sessions, ConsumerId::A);
    EXPECT_EQ(delta.C[0], 1e-6L);
    EXPECT_EQ(delta.C[1], 1e-6L);
    EXPECT_EQ(delta.C[2], 1e-6L);
    EXPECT_EQ(r.capacitance_raised, (std::array<bool, 3>{true, true, false}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.Z[i].re, 0);
        EXPECT_NEAR(static_cast<double>(r.Z[i].im), -3183.098862, 1e-6);
    }
    // The other structure is untouched.
    EXPECT_EQ(circuit[ConsumerId::A].entries[star_structure].C[0], 0);
}

// Every capacitance the field accepts is converted as typed, the small ones too:
// 100 nF and 470 nF are different loads.
TEST(CapacitanceFloor, ATypedCapacitanceIsConvertedAsTyped)
{
    const struct {
        const char *text;
        Real farad;
        double reactance; // ohm, -1 / (2 pi 50 Hz C)
    } cases[] = {
        {"1e-12", 1e-12L, -3183098861.837906},   {"1e-9", 1e-9L, -3183098.861837907},
        {"100e-9", 100e-9L, -31830.98861837907}, {"470e-9", 470e-9L, -6772.550769867888},
        {"1e-6", 1e-6L, -3183.098861837907},     {"100", 100, -3.183098861837907e-05},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        Circuit circuit = start_up_circuit();
        EntrySessions sessions;
        start_entry(circuit, sessions, ConsumerId::B, 4);
        for (const char *field : {"E_b4_1", "E_b4_2", "E_b4_3"})
            ASSERT_EQ(commit_edit(circuit, sessions, field, c.text).status, CommitStatus::stored);

        const ConversionResult r = convert_consumer(circuit, sessions, ConsumerId::B);
        const ConsumerEntries &star = circuit[ConsumerId::B].entries[star_structure];
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(star.C[i], c.farad);
            EXPECT_FALSE(r.capacitance_raised[i]);
            EXPECT_EQ(r.Z[i].re, 0);
            EXPECT_NEAR(static_cast<double>(r.Z[i].im), c.reactance, std::abs(c.reactance) * 1e-12);
        }
    }
}

struct MotorCase {
    Real apparent_power; // VA
    Real cos_phi;
    bool star;
    Real magnitude; // ohm: 3 U^2 / S
};

TEST(MotorRule, GivesThreeURatedSquaredOverSAtTheInductiveAngle)
{
    const std::vector<MotorCase> cases{
        {4000, 0.5L, true, 3 * 230.0L * 230 / 4000},
        {4000, 0.5L, false, 3 * 3 * 230.0L * 230 / 4000},
        {1e6L, 1, true, 3 * 230.0L * 230 / 1e6L},
        {10000 / 0.1L, 0.1L, false, 3 * 3 * 230.0L * 230 / (10000 / 0.1L)},
    };
    for (const MotorCase &c : cases) {
        const Complex Z = motor_branch_impedance(c.apparent_power, c.cos_phi, c.star);
        const Real magnitude = std::hypot(Z.re, Z.im);
        EXPECT_NEAR(static_cast<double>(magnitude / c.magnitude), 1.0, 1e-15);
        EXPECT_NEAR(static_cast<double>(Z.re / magnitude), static_cast<double>(c.cos_phi), 1e-15);
        EXPECT_GE(Z.im, 0); // inductive
    }
    EXPECT_EQ(motor_rated_voltage(true), 230);
    EXPECT_NEAR(static_cast<double>(motor_rated_voltage(false)), 398.3716857, 1e-7);
}

TEST(MotorRule, MechanicalPowerIsDividedByTheEfficiency)
{
    ConsumerEntries e;
    e.P_el = 12.5L;
    e.P_mech = 10;
    e.cos_phi = 0.85L;
    e.eta = 0.8L;
    const TypedPolar polar;
    const std::array<Complex, 3> typed{};
    for (bool star : {true, false}) {
        const auto el = equivalent_impedances(5, star, 100, typed, polar, e);
        const auto mech = equivalent_impedances(6, star, 100, typed, polar, e);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(static_cast<double>(mech[i].re / el[i].re), 1.0, 1e-15);
            EXPECT_NEAR(static_cast<double>(mech[i].im / el[i].im), 1.0, 1e-15);
            EXPECT_EQ(el[i].re, el[0].re);
            EXPECT_EQ(el[i].im, el[0].im);
        }
    }
}

TEST(ConversionFollowUp, RecalculatesOnlyWhenTheOtherConsumerIsEntered)
{
    Circuit circuit = start_up_circuit();
    EntrySessions sessions;
    start_entry(circuit, sessions, ConsumerId::B, 1);
    start_entry(circuit, sessions, ConsumerId::A, 3);
    EXPECT_FALSE(convert_consumer(circuit, sessions, ConsumerId::A).recalculate);
    EXPECT_TRUE(circuit[ConsumerId::A].entered);
    EXPECT_TRUE(convert_consumer(circuit, sessions, ConsumerId::B).recalculate);
}

TEST(ConversionFollowUp, WithoutARunningEntryTheImpedancesStayAsTheyAre)
{
    Circuit circuit = start_up_circuit();
    EntrySessions sessions;
    Consumer &a = circuit[ConsumerId::A];
    a.star_Z[1].re = 42;
    a.kind = 4; // chosen in the radio group, never started
    const ConversionResult r = convert_consumer(circuit, sessions, ConsumerId::A);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(a.star_Z[1].re, 42);
    EXPECT_EQ(a.entries[star_structure].C[0], 0);
}

TEST(ConversionFollowUp, DeltaUsesTheValuesTypedInDelta)
{
    Circuit circuit = start_up_circuit();
    EntrySessions sessions;
    Consumer &a = circuit[ConsumerId::A];
    a.entries[star_structure].Rs = {7, 7, 7};
    a.star = false;
    start_entry(circuit, sessions, ConsumerId::A, 3);
    commit_edit(circuit, sessions, "E_a3_11", "2000");
    convert_consumer(circuit, sessions, ConsumerId::A);
    EXPECT_EQ(a.delta_Z[0].re, 2000); // Z_12A
    EXPECT_EQ(a.delta_Z[1].re, 1000); // Z_23A
    EXPECT_EQ(a.star_Z[0].re, 1000);  // Z_1A
}

} // namespace
} // namespace kallistor
