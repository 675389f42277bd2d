/*
 * Checks compute_consumer_admittances, which works on a CircuitState and reaches the fields of a
 * consumer through a table of member pointers, so that the same code serves A and B. It tests the
 * branches in order and writes each polar form into the state as it goes. At the first branch that
 * is too small it returns a message and stops, so later polar forms keep their old values. The six
 * admittances change just when all three branches pass, which the tests see by comparing a copy
 * taken before the call.
 */
#include "network/consumer_admittances.h"

#include "network_setup.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace kallistor {
namespace {

using test::prepare_network;
using test::start_up_state;

// Admittances of both structures of a consumer, to see that a failed check leaves
// all six alone.
std::array<Complex, 6> admittances(const CircuitState &state, const ConsumerMembers &consumer)
{
    // The values are copied, so the array keeps them while the state changes. Indexes 0 to 2 are
    // the star, 3 to 5 the delta, which is how to read the index in a failure message.
    return {state.*consumer.star_Y[0],  state.*consumer.star_Y[1],  state.*consumer.star_Y[2],
            state.*consumer.delta_Y[0], state.*consumer.delta_Y[1], state.*consumer.delta_Y[2]};
}

void expect_same(const std::array<Complex, 6> &a, const std::array<Complex, 6> &b)
{
    for (std::size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].re, b[k].re) << k;
        EXPECT_EQ(a[k].im, b[k].im) << k;
    }
}

// A state whose admittances were set by an accepted check.
CircuitState accepted_state()
{
    CircuitState state = start_up_state();
    // Works on the state in place; the messages it returns are not needed here.
    prepare_network(state);
    return state;
}

TEST(ConsumerAdmittances, TooSmallFirstBranchGivesTheMessageAndStopsTesting)
{
    CircuitState state = accepted_state();
    const auto before = admittances(state, consumer_a_members);
    state.Z_1A.set_rect({0.0005L, 0});
    // The four values are the real part, the imaginary part, the magnitude and the angle. A
    // magnitude is not negative, so the -1 here and the -7 below can survive just if these
    // branches were left untested.
    state.Z_2A = {0, 0, -1, -1}; // would fail too, but is not tested
    state.Z_3A.abs = -7;

    const auto message = compute_consumer_admittances(state, consumer_a_members);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->branch, "Z_1A");
    EXPECT_EQ(message->field, "E_a11");
    EXPECT_EQ(message->magnitude, 0.0005L);
    EXPECT_EQ(message->text,
              "Die eingegebene oder aus Ihren Eingaben berechnete äquivalente Impedanz bei Z_1A \r"
              "hat nur einen Betrag von    0.0005 Ohm.\r\r"
              "Dieser Wert ist zu niederohmig und deutet auf einen Eingabe - Fehler hin.");
    // The failing branch itself still gets its polar form; the branches behind it do not.
    EXPECT_EQ(state.Z_1A.abs, 0.0005L);
    EXPECT_EQ(state.Z_1A.deg, 0);
    EXPECT_EQ(state.Z_2A.abs, -1);
    EXPECT_EQ(state.Z_3A.abs, -7);
    expect_same(admittances(state, consumer_a_members), before);
}

TEST(ConsumerAdmittances, ThresholdItselfPasses)
{
    CircuitState state = accepted_state();
    // The limit itself is accepted: 1 / 0.001 = 1000 S.
    state.Z_2A.set_rect({0.001L, 0});
    EXPECT_FALSE(compute_consumer_admittances(state, consumer_a_members));
    EXPECT_EQ(state.Z_2A.abs, 0.001L);
    EXPECT_NEAR(static_cast<double>(state.Y_2A.re), 1000, 1e-9);
    EXPECT_EQ(state.Y_2A.im, 0);

    // Just below the limit, on the same state, which now holds the admittances of the accepted
    // check.
    state.Z_2A.set_rect({0.00099999L, 0});
    EXPECT_TRUE(compute_consumer_admittances(state, consumer_a_members));
}

TEST(ConsumerAdmittances, FailingThirdBranchUpdatesAllThreePolarFormsButNoAdmittance)
{
    CircuitState state = accepted_state();
    const auto before = admittances(state, consumer_a_members);
    // The planted -1 must be replaced in all three branches, because the test runs as far as the
    // third one before it fails. The admittances of the two good branches must still not be
    // stored.
    state.Z_1A = {0, 50, -1, -1};
    state.Z_2A = {-30, 0, -1, -1};
    state.Z_3A = {0, 0.0002L, -1, -1};

    const auto message = compute_consumer_admittances(state, consumer_a_members);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->branch, "Z_3A");
    EXPECT_EQ(message->field, "E_a31");
    EXPECT_EQ(state.Z_1A.abs, 50);
    EXPECT_NEAR(static_cast<double>(state.Z_1A.deg), 90, 1e-12);
    EXPECT_EQ(state.Z_2A.abs, 30);
    EXPECT_NEAR(static_cast<double>(state.Z_2A.deg), 180, 1e-12);
    EXPECT_EQ(state.Z_3A.abs, 0.0002L);
    EXPECT_NEAR(static_cast<double>(state.Z_3A.deg), 90, 1e-12);
    expect_same(admittances(state, consumer_a_members), before);
}

TEST(ConsumerAdmittances, MessageNamesTheBranchAndFieldOfEitherConsumerAndStructure)
{
    // The consumer is given by the address of its member table. failing counts from 0 within the
    // structure that star selects, so 2 means Z_31A in delta and Z_3B in star.
    const struct {
        const ConsumerMembers *consumer;
        bool star;
        int failing;
        Complex z;
        const char *branch;
        const char *field;
        const char *magnitude_text;
    } cases[] = {
        {&consumer_a_members, true, 1, {0, 0}, "Z_2A", "E_a21", "   0.0000"},
        {&consumer_a_members, false, 0, {0.0003L, -0.0004L}, "Z_12A", "E_a11", "   0.0005"},
        {&consumer_a_members, false, 2, {0.0009L, 0}, "Z_31A", "E_a31", "   0.0009"},
        {&consumer_b_members, true, 0, {-0.00001L, 0}, "Z_1B", "E_b11", "   0.0000"},
        {&consumer_b_members, false, 1, {0, 0}, "Z_23B", "E_b21", "   0.0000"},
        {&consumer_b_members,
         true,
         2,
         {std::numeric_limits<Real>::quiet_NaN(), 0},
         "Z_3B",
         "E_b31",
         "   0.0000"},
    };
    for (const auto &c : cases) {
        // A fresh state for each case, so that the structure and the bad impedance of one case do
        // not reach the next.
        CircuitState state = accepted_state();
        state.*c.consumer->star = c.star;
        // Picks an array of member pointers, not of values. The access below needs its
        // parentheses, because a dot binds tighter than the .* operator.
        const auto &impedances = c.star ? c.consumer->star_Z : c.consumer->delta_Z;
        (state.*impedances[c.failing]).set_rect(c.z);
        const auto message = compute_consumer_admittances(state, *c.consumer);
        ASSERT_TRUE(message) << c.branch;
        EXPECT_EQ(message->branch, c.branch);
        EXPECT_EQ(message->field, c.field);
        const std::string middle =
            std::string("\rhat nur einen Betrag von ") + c.magnitude_text + " Ohm.\r\r";
        EXPECT_NE(message->text.find(std::string(" bei ") + c.branch + " " + middle),
                  std::string::npos)
            << message->text;
    }
}

TEST(ConsumerAdmittances, AcceptedConsumerUsesOneStructureAndZeroesTheOther)
{
    // Consumer B in delta on three wires is the one case whose unused star branches end at 1e-10 S
    // instead of zero.
    const struct {
        const ConsumerMembers *consumer;
        bool star;
        bool three_wire;
        Real unused_star; // S, the star admittances when the delta is in use
    } cases[] = {
        {&consumer_a_members, true, false, 0},  {&consumer_a_members, false, false, 0},
        {&consumer_a_members, false, true, 0},  {&consumer_b_members, true, true, 0},
        {&consumer_b_members, false, false, 0}, {&consumer_b_members, false, true, 1e-10L},
    };
    for (const auto &c : cases) {
        CircuitState state = start_up_state();
        state.three_wire = c.three_wire;
        state.*c.consumer->star = c.star;
        for (int k = 0; k < 3; ++k) {
            (state.*c.consumer->star_Z[k]).set_rect({Real(100 * (k + 1)), Real(-50)});
            (state.*c.consumer->delta_Z[k]).set_rect({Real(0), Real(200 * (k + 1))});
            // Both structures start from a value that no case expects, so an admittance left
            // unwritten is noticed, used or not.
            state.*c.consumer->star_Y[k] = {7, 7};
            state.*c.consumer->delta_Y[k] = {7, 7};
        }
        ASSERT_FALSE(compute_consumer_admittances(state, *c.consumer));
        const auto &used_Z = c.star ? c.consumer->star_Z : c.consumer->delta_Z;
        // The same choice is made for impedances and admittances, so index k means the same branch
        // in both.
        const auto &used_Y = c.star ? c.consumer->star_Y : c.consumer->delta_Y;
        const auto &unused_Y = c.star ? c.consumer->delta_Y : c.consumer->star_Y;
        for (int k = 0; k < 3; ++k) {
            // Computed from the impedance in the state and compared exactly. The second delta
            // branch, for example, is j400 and gives -j0.0025.
            const Complex expected = complex_reciprocal((state.*used_Z[k]).rect());
            EXPECT_EQ((state.*used_Y[k]).re, expected.re);
            EXPECT_EQ((state.*used_Y[k]).im, expected.im);
            EXPECT_EQ((state.*unused_Y[k]).re, c.star ? 0 : c.unused_star) << c.consumer->letter;
            EXPECT_EQ((state.*unused_Y[k]).im, 0);
        }
    }
}

TEST(ConsumerAdmittances, EachConsumerIsTestedIndependently)
{
    CircuitState state = start_up_state();
    state.Z_2A.set_rect({0, 0});
    // Without the switch to delta, Z_31B would not be among the tested branches. The failure of A
    // must not keep B from being tested.
    state.consumer_b_star = false;
    state.Z_31B.set_rect({0.0001L, 0});
    const auto messages = prepare_network(state);
    ASSERT_TRUE(messages.a);
    ASSERT_TRUE(messages.b);
    EXPECT_EQ(messages.a->branch, "Z_2A");
    EXPECT_EQ(messages.b->branch, "Z_31B");
    EXPECT_EQ(messages.b->field, "E_b31");
}

} // namespace
} // namespace kallistor
