/*
 * Checks how entered impedances become admittances: check_consumer for the three branches of a
 * consumer, set_line_admittances for the supply conductors, and set_connections_a_to_b for the
 * conductors between the consumers. Each test takes start_up() as its base and changes what its
 * case needs. check_consumer writes through two arguments with different rules: the polar forms
 * are written even when a branch fails, the admittances just when all three branches pass. check()
 * therefore hands in admittances that were accepted before, so that a refused consumer can be seen
 * to leave them alone.
 */
#include "network/admittances.h"

#include "network_setup.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kallistor {
namespace {

using test::prepare_network;
using test::start_up;

constexpr Polar untested{-1, -1}; // a polar form no check can write

void expect_same(Complex a, Complex b, const std::string &what)
{
    // Compared exactly, because the values passed in are either untouched or expected to be set to
    // a known constant. A NaN would fail even against itself.
    EXPECT_EQ(a.re, b.re) << what;
    EXPECT_EQ(a.im, b.im) << what;
}

// Both structures' admittances, to see that a failed check leaves all six alone.
void expect_same(const ConsumerAdmittances &a, const ConsumerAdmittances &b)
{
    for (int k = 0; k < 3; ++k) {
        expect_same(a.star[k], b.star[k], "star " + std::to_string(k));
        expect_same(a.delta[k], b.delta[k], "delta " + std::to_string(k));
    }
}

// Admittances set by an accepted check of the start-up circuit.
ConsumerAdmittances accepted_admittances(ConsumerId id)
{
    // Computed anew from the same circuit on each call, so a test can call this again after a
    // check and compare with what check() started from.
    const test::PreparedNetwork network = prepare_network(start_up());
    return network[id];
}

// What one call of check_consumer leaves behind. An empty message means the consumer was accepted.
// The polar forms start as untested, so one that was not written shows up as -1.
struct CheckOutcome {
    std::optional<PlausibilityMessage> message;
    ConsumerAdmittances admittances;
    std::array<Polar, 3> tested{untested, untested, untested};
};

// Checks consumer `id` of `circuit`, starting from the admittances of an accepted
// start-up circuit.
CheckOutcome check(const Circuit &circuit, ConsumerId id)
{
    // The polar forms are not named here and take their default, which marks them as unwritten.
    CheckOutcome outcome{std::nullopt, accepted_admittances(id)};
    outcome.message = check_consumer(circuit, id, outcome.admittances, outcome.tested);
    return outcome;
}

// The first failing branch gives the one message; the polar forms of the branches
// behind it are written all the same, so that the report echoes what was entered.
TEST(CheckConsumer, TooSmallFirstBranchGivesTheOnlyMessageAndAllPolarForms)
{
    Circuit circuit = start_up();
    Consumer &a = circuit[ConsumerId::A];
    // Half the limit of 0.001 Ohm. The third branch is a good one, -j220, so its polar form must
    // come out as 220 at -90 degrees although the check has already failed.
    a.star_Z[0] = {0.0005L, 0};
    a.star_Z[1] = {0, 0}; // fails too, but only the first is told
    a.star_Z[2] = {0, -220};

    const CheckOutcome outcome = check(circuit, ConsumerId::A);
    ASSERT_TRUE(outcome.message);
    EXPECT_EQ(outcome.message->branch, "Z_1A");
    EXPECT_EQ(outcome.message->field, "E_a11");
    EXPECT_EQ(outcome.message->magnitude, 0.0005L);
    // The text is compared in German, so German must be in use. The magnitude is set 9 characters
    // wide with 4 decimals, and \r breaks the lines.
    EXPECT_EQ(outcome.message->text,
              "Die eingegebene oder aus Ihren Eingaben berechnete äquivalente Impedanz bei Z_1A \r"
              "hat nur einen Betrag von    0.0005 Ohm.\r\r"
              "Dieser Wert ist zu niederohmig und deutet auf einen Eingabe - Fehler hin.");
    EXPECT_EQ(outcome.tested[0].abs, 0.0005L);
    EXPECT_EQ(outcome.tested[0].deg, 0);
    EXPECT_EQ(outcome.tested[1].abs, 1e-10L); // the floor
    EXPECT_EQ(outcome.tested[1].deg, 0);
    EXPECT_EQ(outcome.tested[2].abs, 220);
    // Angles get a tolerance because they pass through an arctangent and a conversion to degrees;
    // the magnitudes here have one part equal to zero and are expected exactly.
    EXPECT_NEAR(static_cast<double>(outcome.tested[2].deg), -90, 1e-12);
    expect_same(outcome.admittances, accepted_admittances(ConsumerId::A));
}

TEST(CheckConsumer, ThresholdItselfPasses)
{
    Circuit circuit = start_up();
    // The limit belongs to the accepted side: 0.001 Ohm passes and gives 1 / 0.001 = 1000 S. The L
    // suffix matters, since a plain 0.001 is rounded to double first and could land beside the
    // limit.
    circuit[ConsumerId::A].star_Z[1] = {0.001L, 0};
    const CheckOutcome outcome = check(circuit, ConsumerId::A);
    EXPECT_FALSE(outcome.message);
    EXPECT_EQ(outcome.tested[1].abs, 0.001L);
    EXPECT_NEAR(static_cast<double>(outcome.admittances.star[1].re), 1000, 1e-9);
    EXPECT_EQ(outcome.admittances.star[1].im, 0);

    circuit[ConsumerId::A].star_Z[1] = {0.00099999L, 0};
    EXPECT_TRUE(check(circuit, ConsumerId::A).message);
}

TEST(CheckConsumer, FailingThirdBranchWritesAllThreePolarFormsButNoAdmittance)
{
    Circuit circuit = start_up();
    // The first two branches are good: j50 is 50 at 90 degrees, and -30 is 30 at 180 degrees, a
    // negative resistance being no reason to refuse since the magnitude is what counts.
    circuit[ConsumerId::A].star_Z = {Complex{0, 50}, Complex{-30, 0}, Complex{0, 0.0002L}};

    const CheckOutcome outcome = check(circuit, ConsumerId::A);
    ASSERT_TRUE(outcome.message);
    EXPECT_EQ(outcome.message->branch, "Z_3A");
    EXPECT_EQ(outcome.message->field, "E_a31");
    EXPECT_EQ(outcome.tested[0].abs, 50);
    EXPECT_NEAR(static_cast<double>(outcome.tested[0].deg), 90, 1e-12);
    EXPECT_EQ(outcome.tested[1].abs, 30);
    EXPECT_NEAR(static_cast<double>(outcome.tested[1].deg), 180, 1e-12);
    EXPECT_EQ(outcome.tested[2].abs, 0.0002L);
    EXPECT_NEAR(static_cast<double>(outcome.tested[2].deg), 90, 1e-12);
    // The two good branches must not store their admittances either: a consumer is taken over as a
    // whole or not at all.
    expect_same(outcome.admittances, accepted_admittances(ConsumerId::A));
}

TEST(CheckConsumer, MessageNamesTheBranchAndFieldOfEitherConsumerAndStructure)
{
    // failing counts from 0, so 1 is Z_2A in star and 0 is Z_12A in delta. The field follows the
    // position alone: E_a11 belongs to the first branch of either structure, while the branch name
    // tells them apart. The magnitude of 0.0003 - j0.0004 is 0.0005, and 0.00001 prints as 0.0000.
    // The NaN row must be refused as well, though a plain test for less than the limit would be
    // false for it.
    const struct {
        ConsumerId consumer;
        bool star;
        int failing;
        Complex z;
        const char *branch;
        const char *field;
        const char *magnitude_text;
    } cases[] = {
        {ConsumerId::A, true, 1, {0, 0}, "Z_2A", "E_a21", "   0.0000"},
        {ConsumerId::A, false, 0, {0.0003L, -0.0004L}, "Z_12A", "E_a11", "   0.0005"},
        {ConsumerId::A, false, 2, {0.0009L, 0}, "Z_31A", "E_a31", "   0.0009"},
        {ConsumerId::B, true, 0, {-0.00001L, 0}, "Z_1B", "E_b11", "   0.0000"},
        {ConsumerId::B, false, 1, {0, 0}, "Z_23B", "E_b21", "   0.0000"},
        {ConsumerId::B,
         true,
         2,
         {std::numeric_limits<Real>::quiet_NaN(), 0},
         "Z_3B",
         "E_b31",
         "   0.0000"},
    };
    for (const auto &c : cases) {
        Circuit circuit = start_up();
        Consumer &consumer = circuit[c.consumer];
        consumer.star = c.star;
        // star must be set before this line, because Z() answers with the impedances of the
        // structure in use.
        consumer.Z()[c.failing] = c.z;
        const CheckOutcome outcome = check(circuit, c.consumer);
        ASSERT_TRUE(outcome.message) << c.branch;
        EXPECT_EQ(outcome.message->branch, c.branch);
        EXPECT_EQ(outcome.message->field, c.field);
        // Ties the branch name and the printed magnitude together in one piece of the message; the
        // full wording is compared in the test of the first branch.
        const std::string middle =
            std::string("\rhat nur einen Betrag von ") + c.magnitude_text + " Ohm.\r\r";
        EXPECT_NE(outcome.message->text.find(std::string(" bei ") + c.branch + " " + middle),
                  std::string::npos)
            << outcome.message->text;
    }
}

TEST(CheckConsumer, AcceptedConsumerUsesOneStructureAndZeroesTheOther)
{
    // The unused structure gets zero admittances with one exception: consumer B in delta in a
    // three-wire circuit keeps 1e-10 S in its star branches. Consumer A in the same position gets
    // zero.
    const struct {
        ConsumerId consumer;
        bool star;
        bool three_wire;
        Real unused_star; // S, the star admittances when the delta is in use
    } cases[] = {
        {ConsumerId::A, true, false, 0},  {ConsumerId::A, false, false, 0},
        {ConsumerId::A, false, true, 0},  {ConsumerId::B, true, true, 0},
        {ConsumerId::B, false, false, 0}, {ConsumerId::B, false, true, 1e-10L},
    };
    for (const auto &c : cases) {
        Circuit circuit = start_up();
        circuit.three_wire = c.three_wire;
        Consumer &consumer = circuit[c.consumer];
        consumer.star = c.star;
        ConsumerAdmittances admittances;
        for (int k = 0; k < 3; ++k) {
            // The impedances differ by branch and by structure, so a mixed-up index or structure
            // shows. In star they are 100 - j50, 200 - j50 and 300 - j50, in delta j200, j400 and
            // j600.
            consumer.star_Z[k] = {Real(100 * (k + 1)), Real(-50)};
            consumer.delta_Z[k] = {Real(0), Real(200 * (k + 1))};
            // A value no case expects: whatever the check fails to overwrite, in the used or the
            // unused structure, is caught below.
            admittances.star[k] = {7, 7};
            admittances.delta[k] = {7, 7};
        }
        std::array<Polar, 3> tested{};
        ASSERT_FALSE(check_consumer(circuit, c.consumer, admittances, tested));
        const auto &used = c.star ? admittances.star : admittances.delta;
        const auto &unused = c.star ? admittances.delta : admittances.star;
        for (int k = 0; k < 3; ++k) {
            // Expected to the last bit, so the check has to form the admittance just as
            // complex_reciprocal does. For the first delta branch that is 1 / j200 = -j0.005.
            const Complex expected = complex_reciprocal(consumer.Z()[k]);
            EXPECT_EQ(used[k].re, expected.re);
            EXPECT_EQ(used[k].im, expected.im);
            EXPECT_EQ(unused[k].re, c.star ? 0 : c.unused_star) << facts_of(c.consumer).letter;
            EXPECT_EQ(unused[k].im, 0);
        }
    }
}

TEST(CheckConsumer, EachConsumerIsTestedIndependently)
{
    Circuit circuit = start_up();
    circuit[ConsumerId::A].star_Z[1] = {0, 0};
    // The delta must be in use for its third branch to be tested at all. A fails first here, and B
    // must still be tested and get its own message.
    circuit[ConsumerId::B].star = false;
    circuit[ConsumerId::B].delta_Z[2] = {0.0001L, 0};
    const test::PreparedNetwork network = prepare_network(circuit);
    ASSERT_TRUE(network.message_a);
    ASSERT_TRUE(network.message_b);
    EXPECT_EQ(network.message_a->branch, "Z_2A");
    EXPECT_EQ(network.message_b->branch, "Z_31B");
    EXPECT_EQ(network.message_b->field, "E_b31");
}

TEST(SetLineAdmittances, IdealConductorsAreClosedAndAnAbsentNeutralIsOpen)
{
    const Complex closed = closed_connection;
    const Complex open = open_connection;
    const Complex line{2, 3}; // 1 / (2 + j3) = (2 - j3) / 13
    const Complex line_y{2.0L / 13, -3.0L / 13};
    const Complex neutral_y{0.12L, -0.16L}; // 1 / (3 + j4)
    // The kind of line decides the outer conductors, but three_wire goes first for the neutral: it
    // is open even when the line is ideal.
    const struct {
        bool three_wire;
        bool ideal_line;
        Complex outer;
        Complex neutral;
    } cases[] = {
        {false, true, closed, closed},
        {true, true, closed, open},
        {false, false, line_y, neutral_y},
        {true, false, line_y, open},
    };
    for (const auto &c : cases) {
        Circuit circuit = start_up();
        circuit.three_wire = c.three_wire;
        circuit.ideal_line = c.ideal_line;
        // The neutral gets another impedance than the outer conductors, so that taking one for the
        // other would show.
        circuit.Z_L1 = circuit.Z_L2 = circuit.Z_L3 = line;
        circuit.Z_N = {3, 4};
        NetworkAdmittances y;
        set_line_admittances(circuit, y);
        // Adds the case to the message of a failure in this pass of the loop.
        SCOPED_TRACE(testing::Message()
                     << "three_wire " << c.three_wire << ", ideal " << c.ideal_line);
        for (const Complex *outer : {&y.Y_L1, &y.Y_L2, &y.Y_L3}) {
            // The tolerance of the real part grows with the expected value, because the cases
            // range from 2/13 S to the conductance of a closed connection. An expected zero would
            // leave no tolerance at all.
            EXPECT_NEAR(static_cast<double>(outer->re), static_cast<double>(c.outer.re),
                        1e-15 * static_cast<double>(c.outer.re));
            EXPECT_NEAR(static_cast<double>(outer->im), static_cast<double>(c.outer.im), 1e-15);
        }
        EXPECT_NEAR(static_cast<double>(y.Y_N.re), static_cast<double>(c.neutral.re),
                    1e-15 * static_cast<double>(c.neutral.re));
        EXPECT_NEAR(static_cast<double>(y.Y_N.im), static_cast<double>(c.neutral.im), 1e-15);
    }
}

TEST(SetLineAdmittances, ZeroImpedanceOfARealLineIsAClosedConnection)
{
    Circuit circuit = start_up();
    circuit.ideal_line = false;
    circuit.Z_L1 = circuit.Z_L3 = circuit.Z_N = {1, 0};
    // The reciprocal of zero has no finite value, so this conductor must get the constant instead.
    // Its neighbour of 1 Ohm shows that the rest of the line is still computed: 1 / 1 = 1 S.
    circuit.Z_L2 = {0, 0};
    NetworkAdmittances y;
    set_line_admittances(circuit, y);
    expect_same(y.Y_L2, closed_connection, "Y_L2");
    expect_same(y.Y_L1, {1, 0}, "Y_L1");
}

TEST(SetConnectionsAToB, OpenedConductorsAndADeltaConsumerBAreOpen)
{
    // A conductor not named in opened stays closed. With L3 and N opened and B in delta, the first
    // two connections are closed and the last two open.
    const struct {
        OpenedConductors opened;
        bool b_star;
        std::array<bool, 4> open; // AB1, AB2, AB3, ABN
    } cases[] = {
        {{}, true, {false, false, false, false}},
        {{.L1 = true}, true, {true, false, false, false}},
        {{.L2 = true}, true, {false, true, false, false}},
        {{.L3 = true}, true, {false, false, true, false}},
        {{.N = true}, true, {false, false, false, true}},
        {{.L1 = true, .L2 = true, .L3 = true, .N = true}, true, {true, true, true, true}},
        // A delta consumer B has no star point: its N connection is open whatever
        // the check box says.
        {{}, false, {false, false, false, true}},
        {{.L3 = true, .N = true}, false, {false, false, true, true}},
    };
    for (const auto &c : cases) {
        Circuit circuit = start_up();
        circuit.opened = c.opened;
        circuit[ConsumerId::B].star = c.b_star;
        NetworkAdmittances y;
        set_connections_a_to_b(circuit, y);
        // In the order of the open flags, so that one index serves both. All four are compared in
        // each case, so opening one conductor must leave the others closed.
        const Complex *connections[4] = {&y.Y_AB1, &y.Y_AB2, &y.Y_AB3, &y.Y_ABN};
        for (int k = 0; k < 4; ++k)
            expect_same(*connections[k], c.open[k] ? open_connection : closed_connection,
                        "connection " + std::to_string(k) + (c.b_star ? ", B star" : ", B delta"));
    }
}

} // namespace
} // namespace kallistor
