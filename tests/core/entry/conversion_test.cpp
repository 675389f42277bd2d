/*
 * Checks how a finished entry turns into the branch impedances of a consumer. Cases type values
 * through commit_edit or Calculator::commit, end the entry with a conversion, and compare
 * impedances, panel texts and flags with expected numbers. An entry has to be started before its
 * fields take values, and the conversion goes by the kind held in the session and by the structure
 * the consumer is in at that moment. The first half drives Circuit and EntrySessions directly; the
 * KeptValues half drives a whole Calculator and checks that restarting an entry brings back the
 * converted values.
 */
#include "calculator.h"
#include "entry/conversion.h"
#include "entry/entry_fields.h"
#include "files/circuit_file.h"
#include "painting/recording_canvas.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kallistor {
namespace {

// One edit of an entry field. The suffix leaves out the consumer so that a case can be typed into
// A or B: behind the prefix E_b, 3_31 becomes E_b3_31.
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

// Types a case into a started entry, converts it and compares branch by branch. In the first case
// 10 kW at cos phi 0.9 is S = 11111.1 VA, so Z = 3 * 230^2 / S = 14.283 ohm, with 12.8547 as real
// and 6.2258 as imaginary part; the same motor in delta has three times that.
TEST_P(Conversion, ShowsTheEquivalentImpedancesOfTheCurrentStructureOnly)
{
    const ConversionCase &c = GetParam();
    Circuit circuit = start_up_circuit();
    EntrySessions sessions;
    Consumer &consumer = circuit[c.consumer];
    consumer.star = c.star;
    // The structure has to be set before the start, because the start values go into the entries
    // of the structure the consumer is in. Fields that a case does not type keep those values,
    // which is where the 1000.0000 in the expected texts comes from.
    start_entry(circuit, sessions, c.consumer, c.kind);
    const std::string prefix = c.consumer == ConsumerId::A ? "E_a" : "E_b";
    for (const Typed &t : c.typed)
        ASSERT_EQ(
            commit_edit(circuit, sessions, prefix + std::string{t.field_suffix}, t.text).status,
            CommitStatus::stored);

    // A full copy taken between the last edit and the conversion, so that the comparisons below
    // show what the conversion alone has changed.
    const Circuit before = circuit;
    const ConversionResult result = convert_consumer(circuit, sessions, c.consumer);

    const EquivalentsView view = equivalents_view(circuit, c.consumer);
    const ConsumerId other_id = other_consumer(c.consumer);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.re_texts[i], c.shown[i].first) << "branch " << i + 1;
        EXPECT_EQ(view.im_texts[i], c.shown[i].second) << "branch " << i + 1;
        // consumer refers into circuit, so this reads the impedance the conversion has just
        // stored. The returned result must hold exactly the same number, hence no tolerance.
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
    // Kind 0 in the session means that no entry is running: converting an entry also ends it.
    EXPECT_EQ(sessions[c.consumer].kind, 0);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, Conversion, testing::ValuesIn(conversion_cases),
                         [](const testing::TestParamInfo<ConversionCase> &info) {
                             std::string name{info.param.name};
                             // GoogleTest takes letters, digits and underscores in a parameter
                             // name, so "motor P_el in star" becomes motor_P_el_in_star. The cast
                             // is needed because std::isalnum is undefined for negative char
                             // values.
                             for (char &ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// The labels follow the structure: index 0 in star is Z_1A, index 2 in delta is Z_31B, the branch
// that closes the triangle. The field names go by row and column instead, so E_a31 is the real
// part in the third row and E_a12 the imaginary part in the first.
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
    // Written straight into the record, since start_entry would put 1e-6 here and commit_edit
    // refuses anything below 1e-12. NaN is tried beside 0 because a comparison such as C <= 0 is
    // false for it and would let it through.
    delta.C = {0, std::numeric_limits<Real>::quiet_NaN(), 1e-6L};

    const ConversionResult r = convert_consumer(circuit, sessions, ConsumerId::A);
    EXPECT_EQ(delta.C[0], 1e-6L);
    EXPECT_EQ(delta.C[1], 1e-6L);
    EXPECT_EQ(delta.C[2], 1e-6L);
    // The third flag stays false although all three branches end at 1e-6 F: it tells whether the
    // value was replaced, not what it is.
    EXPECT_EQ(r.capacitance_raised, (std::array<bool, 3>{true, true, false}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.Z[i].re, 0);
        // 1e-6 F at 50 Hz is -1 / (2 pi * 50 * 1e-6) = -3183.0989 ohm, negative because the branch
        // is capacitive.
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
            // Exact on purpose: the number read from the text has to equal the literal with the
            // same digits, and nothing between typing and converting may raise or round it.
            EXPECT_EQ(star.C[i], c.farad);
            EXPECT_FALSE(r.capacitance_raised[i]);
            EXPECT_EQ(r.Z[i].re, 0);
            // The tolerance is relative because the reactances run from about -3.2e6 ohm down to
            // -3.2e-5 ohm; a fixed one would be too strict at one end or meaningless at the other.
            EXPECT_NEAR(static_cast<double>(r.Z[i].im), c.reactance, std::abs(c.reactance) * 1e-12);
        }
    }
}

// A motor's apparent power and cos phi with the branch impedance they must give. In delta the
// rated voltage is sqrt(3) * 230 V, and its square brings a further factor 3 into the expected
// magnitude: 4000 VA is 39.675 ohm in star and 119.025 ohm in delta.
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
        // Re / |Z| is cos phi, which is the same for an inductive and a capacitive angle, so the
        // sign of the imaginary part needs the check that follows. That check admits 0 for the
        // case with cos phi 1, a purely resistive load.
        EXPECT_NEAR(static_cast<double>(Z.re / magnitude), static_cast<double>(c.cos_phi), 1e-15);
        EXPECT_GE(Z.im, 0); // inductive
    }
    EXPECT_EQ(motor_rated_voltage(true), 230);
    EXPECT_NEAR(static_cast<double>(motor_rated_voltage(false)), 398.3716857, 1e-7);
}

// 10 kW at the shaft with an efficiency of 0.8 draws 10 / 0.8 = 12.5 kW, so kind 6 with P_mech and
// kind 5 with P_el describe the same motor here. Their impedances must agree up to rounding, and
// the three branches must be exactly alike.
TEST(MotorRule, MechanicalPowerIsDividedByTheEfficiency)
{
    ConsumerEntries e;
    e.P_el = 12.5L;
    e.P_mech = 10;
    e.cos_phi = 0.85L;
    e.eta = 0.8L;
    // Passed without any typed values in them: the numbers of the motor are in e.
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

// Starting an entry takes away the consumer's entered flag and converting it sets the flag again.
// With both entries open, converting A leaves B missing and asks for no recalculation; converting
// B then makes the circuit complete.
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
    // The consumer's own kind is 4, but the session still holds 0, and the session decides. The 0
    // F in the record is therefore not raised to 1e-6 either, as it would be in a running entry of
    // kind 4.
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
    // A decoy: if the conversion took its resistances from the star entries, 7 ohm would turn up
    // in the delta branches.
    a.entries[star_structure].Rs = {7, 7, 7};
    a.star = false;
    start_entry(circuit, sessions, ConsumerId::A, 3);
    commit_edit(circuit, sessions, "E_a3_11", "2000");
    convert_consumer(circuit, sessions, ConsumerId::A);
    // The first branch has the typed value and the second the start value of kind 3, while the
    // star impedance keeps what it had at start-up.
    EXPECT_EQ(a.delta_Z[0].re, 2000); // Z_12A
    EXPECT_EQ(a.delta_Z[1].re, 1000); // Z_23A
    EXPECT_EQ(a.star_Z[0].re, 1000);  // Z_1A
}

// A consumer started again in the kind and structure it was converted from shows the
// values it was converted from; finishing at once keeps it.

std::string prefix_of(ConsumerId id)
{
    return id == ConsumerId::A ? "E_a" : "E_b";
}

// The report as painted: every text with its place, in painting order.
std::vector<std::string> painted_report(Calculator &calculator)
{
    // recalculate paints on the canvas it is given, so fetching the report also recalculates the
    // circuit; that is why the calculator is not const. Joining the place to the text makes a text
    // that has moved count as a difference.
    RecordingCanvas canvas;
    calculator.recalculate(&canvas);
    std::vector<std::string> texts;
    for (const CanvasOp &op : canvas.texts())
        texts.push_back(std::to_string(op.x1) + ',' + std::to_string(op.y1) + ' ' + op.text);
    return texts;
}

// Keeps the order of the fields, so an index stands for a field: after a start of kind 6, index 1
// is the text of cos phi.
std::vector<std::string> texts_of(const std::vector<FieldText> &fields)
{
    std::vector<std::string> texts;
    texts.reserve(fields.size());
    for (const FieldText &f : fields)
        texts.emplace_back(f.text);
    return texts;
}

// A fresh window's consumer in `star` or delta, its entry of `kind` just started:
// the start values' texts.
std::vector<std::string> start_value_texts(ConsumerId id, bool star, int kind)
{
    // Asks a new calculator instead of listing the numbers, so the tests follow the start values
    // if those are changed. The structure is switched before the start, as a switch resets the
    // consumer.
    Calculator fresh = start_up_calculator();
    if (!star)
        fresh.switch_structure(id, false);
    return texts_of(fresh.start_entry(id, kind));
}

// No tolerance: converting the same values a second time runs the same arithmetic and has to end
// at the same numbers.
void expect_same_impedances(const Consumer &now, const std::array<Complex, 3> &before)
{
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(now.Z()[i].re, before[i].re) << "branch " << i + 1;
        EXPECT_EQ(now.Z()[i].im, before[i].im) << "branch " << i + 1;
    }
}

// One consumer's values as typed, as written in a circuit file and as shown in the fields. Fields
// left untyped appear in the other two forms with their start values: kind 1 does not type 1_22,
// so the file gives 0 there and the field shows 0.0000. The texts also cover both number formats,
// 1000 with four decimals but 7000 as 7.000E+003.
struct KeptCase {
    int kind;
    std::vector<Typed> typed;
    std::string_view file_values;        // the same consumer as a circuit file's input kind
    std::vector<std::string_view> texts; // of the kind's fields in tab order
};

// clang-format off
const std::vector<KeptCase> kept_cases{
    {1, {{"1_11", "120,5"}, {"1_12", "-40"}, {"1_21", "7e3"}, {"1_32", "0.25"}},
     R"("impedances": [[120.5, -40], [7000, 0], [1000, 0.25]])",
     {"   120.5000", "   -40.0000", "7.000E+003", "     0.0000", "  1000.0000", "     0.2500"}},
    // The magnitudes and angles as typed, 270 degrees not normalised, not read back
    // from the rectangular form (399.9999..., 29.9999...).
    {2, {{"2_11", "400"}, {"2_12", "30"}, {"2_21", "2"}, {"2_22", "-45"}, {"2_31", "1e4"}, {"2_32", "270"}},
     R"("polar": [[400, 30], [2, -45], [1e4, 270]])",
     {"   400.0000", "    30.0000", "     2.0000", "   -45.0000", "1.000E+004", "   270.0000"}},
    {3, {{"3_11", "250"}, {"3_12", "0,1"}, {"3_32", "2.5e-3"}},
     R"("series_rl": [[250, 0.1], [1000, 0], [1000, 0.0025]])",
     {"   250.0000", "     0.1000", "  1000.0000", "     0.0000", "  1000.0000", "2.500E-003"}},
    {4, {{"4_1", "1e-9"}, {"4_2", "470e-9"}, {"4_3", "2.2e-6"}},
     R"("capacitances": [1e-9, 470e-9, 2.2e-6])",
     {"1.000E-009", "4.700E-007", "2.200E-006"}},
    {5, {{"5_1", "7.5"}, {"5_2", "0,85"}},
     R"("motor": {"P_el": 7.5, "cos_phi": 0.85})",
     {"     7.5000", "     0.8500"}},
    {6, {{"6_1", "15"}, {"6_2", "0.75"}, {"6_3", "0.92"}},
     R"("motor": {"P_mech": 15, "cos_phi": 0.75, "eta": 0.92})",
     {"    15.0000", "     0.7500", "     0.9200"}},
};
// clang-format on

void PrintTo(const KeptCase &c, std::ostream *os)
{
    *os << "kind " << c.kind;
}

// Supplies a calculator on which a case has already been converted, the point from which the tests
// start the entry anew. The helper returns a value, so it has to use EXPECT_EQ; ASSERT_EQ leaves
// with a bare return and compiles in void functions only.
class KeptValues : public testing::TestWithParam<KeptCase> {
protected:
    // A fresh calculator's consumer `id` in `star` or delta, converted from the case's
    // typed values.
    static Calculator converted(const KeptCase &c, ConsumerId id, bool star)
    {
        Calculator calculator = start_up_calculator();
        if (!star)
            calculator.switch_structure(id, false);
        calculator.start_entry(id, c.kind);
        for (const Typed &t : c.typed)
            EXPECT_EQ(calculator.commit(prefix_of(id) + std::string(t.field_suffix), t.text).status,
                      CommitStatus::stored);
        // The other consumer counts as entered from start-up on, so converting this one completes
        // the circuit and must ask for a recalculation.
        EXPECT_TRUE(calculator.convert(id).recalculate);
        return calculator;
    }
};

TEST_P(KeptValues, StartingAgainInTheSameKindAndStructureShowsTheConvertedValues)
{
    const KeptCase &c = GetParam();
    const std::vector<std::string> expected(c.texts.begin(), c.texts.end());
    for (const ConsumerId id : consumer_ids) {
        for (const bool star : {true, false}) {
            SCOPED_TRACE(std::string(1, facts_of(id).letter) + (star ? " star" : " delta"));
            Calculator calculator = converted(c, id, star);
            const std::vector<std::string> report = painted_report(calculator);
            // Copied by value, because the conversions below write into the circuit it comes from.
            const std::array<Complex, 3> Z = calculator.circuit()[id].Z();

            EXPECT_EQ(texts_of(calculator.start_entry(id, c.kind)), expected);
            // Finished without an edit, so both the impedances and the painted report must be what
            // they were before the restart.
            calculator.convert(id);
            expect_same_impedances(calculator.circuit()[id], Z);
            EXPECT_EQ(painted_report(calculator), report);

            // Pressing the start button again during the entry resets it.
            calculator.start_entry(id, c.kind);
            // The start just above showed the converted values and left its entry running. This
            // one meets a running entry of the same kind, and that is what makes it fall back to
            // the start values.
            EXPECT_EQ(texts_of(calculator.start_entry(id, c.kind)),
                      start_value_texts(id, star, c.kind));
            // The yardstick for the reset: a calculator converted straight from the start values.
            // Comparing impedances shows that the reset reached the stored values and not just the
            // field texts.
            Calculator fresh = start_up_calculator();
            if (!star)
                fresh.switch_structure(id, false);
            fresh.start_entry(id, c.kind);
            fresh.convert(id);
            calculator.convert(id);
            expect_same_impedances(calculator.circuit()[id], fresh.circuit()[id].Z());
        }
    }
}

TEST_P(KeptValues, AnotherKindOrStructureStartsFromTheStartValues)
{
    const KeptCase &c = GetParam();
    // The next kind, wrapping at the end: 1 gives 2 and 6 gives 6 % 6 + 1 = 1, so it differs from
    // the converted kind in all six cases.
    const int other_kind = c.kind % 6 + 1;
    for (const ConsumerId id : consumer_ids) {
        for (const bool star : {true, false}) {
            SCOPED_TRACE(std::string(1, facts_of(id).letter) + (star ? " star" : " delta"));
            Calculator calculator = converted(c, id, star);
            // A copy, so that starting the other kind leaves calculator in its converted state for
            // the structure switches below.
            Calculator other = calculator;
            EXPECT_EQ(texts_of(other.start_entry(id, other_kind)),
                      start_value_texts(id, star, other_kind));

            // A structure switch resets the consumer: there and back again, it no
            // longer holds what it was converted from.
            calculator.switch_structure(id, !star);
            EXPECT_EQ(texts_of(calculator.start_entry(id, c.kind)),
                      start_value_texts(id, !star, c.kind));
            calculator.switch_structure(id, star);
            EXPECT_EQ(texts_of(calculator.start_entry(id, c.kind)),
                      start_value_texts(id, star, c.kind));
        }
    }
}

TEST_P(KeptValues, AConsumerReadFromACircuitFileKeepsItsValues)
{
    const KeptCase &c = GetParam();
    const std::vector<std::string> expected(c.texts.begin(), c.texts.end());
    for (const ConsumerId id : consumer_ids) {
        for (const bool star : {true, false}) {
            SCOPED_TRACE(std::string(1, facts_of(id).letter) + (star ? " star" : " delta"));
            const std::string key = id == ConsumerId::A ? "consumer_a" : "consumer_b";
            // For A in star and kind 5 this is {"consumer_a": {"structure": "star", "motor":
            // {"P_el": 7.5, "cos_phi": 0.85}}}. The kind has no entry of its own; it follows from
            // the keys, and P_el or P_mech tells the two motor kinds apart.
            const std::string file = "{\"" + key + "\": {\"structure\": \"" +
                                     (star ? "star" : "delta") + "\", " +
                                     std::string(c.file_values) + "}}";
            Calculator calculator = read_circuit(file, start_up_calculator());
            const std::vector<std::string> report = painted_report(calculator);
            const std::array<Complex, 3> Z = calculator.circuit()[id].Z();

            EXPECT_EQ(texts_of(calculator.start_entry(id, c.kind)), expected);
            calculator.convert(id);
            expect_same_impedances(calculator.circuit()[id], Z);
            EXPECT_EQ(painted_report(calculator), report);
        }
    }
}

// The kind is enough for a unique name, as kept_cases holds one case per kind.
INSTANTIATE_TEST_SUITE_P(AllKinds, KeptValues, testing::ValuesIn(kept_cases),
                         [](const testing::TestParamInfo<KeptCase> &info) {
                             return "Kind" + std::to_string(info.param.kind);
                         });

// Entries of other kinds started and left between the conversion and the new start
// overwrite the stored values they share (kinds 5 and 6 share cos_phi) or that
// belong to the kind (kind 1 types into the impedances themselves): the new start
// still shows what was converted.
TEST(KeptValues, EntriesLeftUnfinishedInBetweenDoNotSpoilTheConvertedValues)
{
    Calculator calculator = start_up_calculator();
    calculator.start_entry(ConsumerId::B, 6);
    calculator.commit("E_b6_2", "0,75");
    calculator.convert(ConsumerId::B);
    const std::array<Complex, 3> motor = calculator.circuit()[ConsumerId::B].Z();
    calculator.start_entry(ConsumerId::B, 5); // writes cos_phi 0.9
    // Index 1 is E_b6_2, cos phi. The shared member holds 0.9 by now, so 0.7500 has to come from
    // what the conversion kept. The start of kind 5 in between also keeps this from being a second
    // press on a running entry of kind 6, which would reset it.
    EXPECT_EQ(texts_of(calculator.start_entry(ConsumerId::B, 6))[1], "     0.7500");
    calculator.convert(ConsumerId::B);
    expect_same_impedances(calculator.circuit()[ConsumerId::B], motor);

    calculator.start_entry(ConsumerId::A, 1);
    calculator.commit("E_a1_11", "5");
    calculator.convert(ConsumerId::A);
    calculator.start_entry(ConsumerId::A, 1);
    calculator.commit("E_a1_11", "77"); // stored into Z_1A at once
    calculator.start_entry(ConsumerId::A, 3);
    // 77 was stored but never converted, 5 was, so 5 returns.
    EXPECT_EQ(texts_of(calculator.start_entry(ConsumerId::A, 1))[0], "     5.0000");
    calculator.convert(ConsumerId::A);
    // The start has to put 5 back into the circuit as well as into the field; otherwise this
    // conversion would still work with 77.
    EXPECT_EQ(calculator.circuit()[ConsumerId::A].star_Z[0].re, 5);
}

} // namespace
} // namespace kallistor
