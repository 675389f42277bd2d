/*
 * Checks how three phasors are split into zero, positive and negative sequence, and the unbalance
 * figures drawn from that split. The first tests call sequence_components and voltage_unbalance
 * directly with phasors chosen by hand or at random. The later ones run solve from an empty
 * previous solution and read the figures for both consumers and for the generator currents. The
 * last test recomputes these figures in std::complex from the solved node potentials and the
 * circuit's impedances, so its expected values do not pass through the component code being
 * tested.
 */
#include "results/sequence.h"

#include "../network/network_setup.h"
#include "circuit/complex_ops.h"
#include "circuit/number_text.h"
#include "results/solution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <optional>
#include <string>

namespace kallistor {
namespace {

using C = std::complex<long double>;

// Gives the checks the operators of std::complex, so that sums and products in the expected values
// do not rely on the project's own complex arithmetic.
C as_std(Complex z)
{
    return {z.re, z.im};
}

// Takes the angle in degrees, whereas std::polar, also used in this file, takes radians. Mixing
// the two up compiles without complaint.
Complex polar(Real abs, Real deg)
{
    return to_rect(abs, deg);
}

// EXPECT_NEAR works on doubles, so both parts are narrowed first. Near 1 a double resolves about
// 2e-16, which still leaves room for the 1e-15 tolerance used below; differences finer than that
// need the long double comparisons of the later tests.
void expect_near(Complex actual, Complex expected, Real tolerance, const std::string &what)
{
    EXPECT_NEAR(static_cast<double>(actual.re), static_cast<double>(expected.re),
                static_cast<double>(tolerance))
        << what << ".re";
    EXPECT_NEAR(static_cast<double>(actual.im), static_cast<double>(expected.im),
                static_cast<double>(tolerance))
        << what << ".im";
}

// Compares the stored magnitude and angle as well as the rectangular form, so a phasor whose two
// forms disagree fails. The angle is compared as a plain number: 180 and -180 count as different,
// and an expected zero phasor must also have angle 0.
void expect_polar(const Phasor &actual, Real abs, Real deg, const std::string &what)
{
    EXPECT_NEAR(static_cast<double>(actual.abs), static_cast<double>(abs), 1e-9) << what;
    EXPECT_NEAR(static_cast<double>(actual.deg), static_cast<double>(deg), 1e-9) << what;
    expect_near(actual.rect(), polar(abs, deg), 1e-9, what);
}

// The factor as the table shows it, two decimals.
std::string percent_text(const std::optional<Real> &percent)
{
    // A missing factor becomes a text of its own, so it cannot be mistaken for a balanced "0.00".
    return percent ? format_fixed(*percent, 0, 2) : "null";
}

// x1 to x3 go in, the other three are the expected components. An empty {} stands for the zero
// phasor.
struct ComponentCase {
    const char *name;
    Complex x1, x2, x3;
    Complex zero, pos, neg;
};

TEST(SequenceComponents, OfWorkedTriples)
{
    // a = exp(j 120°), a² = exp(-j 120°).
    const Complex one{1, 0};
    const Complex a = polar(1, 120);
    const Complex a2 = polar(1, -120);
    const ComponentCase cases[] = {
        {"positive sequence", one, a2, a, {}, one, {}},
        {"negative sequence", one, a, a2, {}, {}, one},
        {"zero sequence", one, one, one, one, {}, {}},
        // x3 missing: each component is a third of x1 + x2 turned.
        {"third phasor 0",
         one,
         a2,
         {},
         polar(1.0L / 3, -60),
         polar(2.0L / 3, 0),
         polar(1.0L / 3, 60)},
        {"all 0", {}, {}, {}, {}, {}, {}},
        {"only x2", {}, {0, 3}, {}, {0, 1}, polar(1, 210), polar(1, -30)},
    };
    // The case "only x2" by hand: x2 = 3j, so each component has magnitude 3 / 3 = 1. Zero keeps
    // the angle of 90°, pos is turned by a to 210°, and neg by a² to 330°, written as -30°.
    for (const ComponentCase &c : cases) {
        const SequenceComponents s = sequence_components(c.x1, c.x2, c.x3);
        expect_near(s.zero, c.zero, 1e-15L, std::string(c.name) + " zero");
        expect_near(s.pos, c.pos, 1e-15L, std::string(c.name) + " pos");
        expect_near(s.neg, c.neg, 1e-15L, std::string(c.name) + " neg");
    }
}

// The components add up to the phasors again: x1 = zero + pos + neg,
// x2 = zero + a² pos + a neg, x3 = zero + a pos + a² neg.
TEST(SequenceComponents, ComposeTheirPhasorsAgain)
{
    test::RandomCircuits random;
    // Built from the standard library rather than with polar above, so the turning used for the
    // check does not depend on to_rect.
    const C a = std::polar(1.0L, 2 * std::numbers::pi_v<long double> / 3);
    for (int round = 0; round < 200; ++round) {
        const Complex x1 = polar(random.uniform(0, 500), random.uniform(-180, 180));
        const Complex x2 = polar(random.uniform(0, 500), random.uniform(-180, 180));
        const Complex x3 = polar(random.uniform(0, 500), random.uniform(-180, 180));
        const SequenceComponents s = sequence_components(x1, x2, x3);
        const C zero = as_std(s.zero);
        const C pos = as_std(s.pos);
        const C neg = as_std(s.neg);
        SCOPED_TRACE(round);
        // The differences stay in long double up to the comparison. With phasors of up to 500 a
        // double moves in steps of about 5e-14 to 6e-14 near the top, which would use up a good
        // part of the 1e-12 allowed here.
        EXPECT_LT(std::abs(zero + pos + neg - as_std(x1)), 1e-12L);
        EXPECT_LT(std::abs(zero + a * a * pos + a * neg - as_std(x2)), 1e-12L);
        EXPECT_LT(std::abs(zero + a * pos + a * a * neg - as_std(x3)), 1e-12L);
    }
}

TEST(VoltageUnbalance, NegligibleComponentsHaveAngleZeroAndNoFactorWithoutPositiveSequence)
{
    // With three zero phasors both percentages would divide 0 by 0, so they have to be absent
    // rather than 0 or not a number.
    const UnbalanceFigures zero = voltage_unbalance({}, {}, {});
    EXPECT_FALSE(zero.unbalance_percent.has_value());
    EXPECT_FALSE(zero.line_voltage_deviation_percent.has_value());

    // A positive sequence of 1e-11 V among 230 V phasors is rounding: it is 0.
    const Complex noise{0, 1e-11L};
    const auto add = [](Complex x, Complex y) { return Complex{x.re + y.re, x.im + y.im}; };
    // The noise is added to the first phasor alone, so a third of it, about 3.3e-12 V at 90°,
    // reaches the positive sequence. Taken at face value it would give a meaningless angle and a
    // gigantic factor.
    const UnbalanceFigures negative =
        voltage_unbalance(add(polar(230, 0), noise), polar(230, 120), polar(230, -120));
    // Exact equality on purpose: a negligible component has to be set to 0, not merely be small.
    EXPECT_EQ(negative.components.pos.abs, 0);
    EXPECT_EQ(negative.components.pos.deg, 0);
    EXPECT_FALSE(negative.unbalance_percent.has_value());
    EXPECT_FALSE(negative.line_voltage_deviation_percent.has_value());
    expect_polar(negative.components.neg, 230, 0, "neg");

    // A true positive sequence of a thousandth of the phasors is shown with its angle.
    const UnbalanceFigures slight =
        voltage_unbalance(polar(230.46L, 0), polar(229.77L, 120), polar(229.77L, -120));
    // pos = (230.46 - 229.77) / 3 = 0.23 V and neg = (230.46 + 2 · 229.77) / 3 = 230 V, so the
    // factor is about 100000 %. This pins the cut-off from the other side: a ratio of 1e-3 must
    // not be treated as rounding.
    EXPECT_NEAR(static_cast<double>(slight.components.pos.abs), 0.23, 1e-6);
    EXPECT_NEAR(static_cast<double>(slight.components.pos.deg), 0, 1e-6);
    ASSERT_TRUE(slight.unbalance_percent.has_value());
    EXPECT_GT(*slight.unbalance_percent, 99000);
}

// The circuit after start-up with the 230 V preset's set-up.
Solution solved(const Circuit &circuit)
{
    return solve(circuit, empty_solution());
}

TEST(SolveSequence, BalancedStartUpHasOnlyAPositiveSequence)
{
    const Solution s = solved(test::start_up());
    // The same numbers hold for both consumers, because the start-up load is balanced and each of
    // them sees the source voltages.
    for (const ConsumerId id : consumer_ids) {
        const UnbalanceFigures &u = s[id].unbalance;
        const std::string name(1, facts_of(id).letter);
        expect_polar(u.components.pos, 230, 0, name + " pos");
        // The expected angle of 0 matters as much as the magnitude, since the rounding left over
        // from three cancelling phasors could point anywhere.
        expect_polar(u.components.neg, 0, 0, name + " neg");
        expect_polar(u.components.zero, 0, 0, name + " zero");
        EXPECT_EQ(percent_text(u.unbalance_percent), "0.00") << name;
        EXPECT_EQ(percent_text(u.line_voltage_deviation_percent), "0.00") << name;
        // U_12 = 230 (1 - a²) = 230 · √3 at 30°, about 398.37 V; the other two follow at steps of
        // -120°.
        const Real line = 230 * std::numbers::sqrt3_v<Real>;
        expect_polar(u.line_voltages[0], line, 30, name + " U_12");
        expect_polar(u.line_voltages[1], line, -90, name + " U_23");
        expect_polar(u.line_voltages[2], line, 150, name + " U_31");
    }
    // Each consumer draws 0.23 A per phase, and the generator carries the sum of both.
    expect_polar(s.I_unbalance.components.pos, 0.46L, 0, "I pos");
    expect_polar(s.I_unbalance.components.neg, 0, 0, "I neg");
    expect_polar(s.I_unbalance.components.zero, 0, 0, "I zero");
    EXPECT_EQ(percent_text(s.I_unbalance.unbalance_percent), "0.00");
}

// L1 opened between A and B: B's terminal 1 hangs on its star point, which the
// closed N holds at 0 V. B sees (0, U_q2, U_q3), the generator I_1 carries A's
// 0.23 A only.
TEST(SolveSequence, OnePhaseMissingAtConsumerB)
{
    Circuit circuit = test::start_up();
    circuit.opened.L1 = true;
    const Solution s = solved(circuit);

    const UnbalanceFigures &b = s[ConsumerId::B].unbalance;
    // pos = (0 + a a² 230 + a² a 230) / 3, neg = zero = (a + a²) 230 / 3.
    const Real third = 230.0L / 3;
    // The looser 1e-4 allows for the opened conductor's 1e-10 S. From 230 V into B's 1000 ohm
    // branch it lifts terminal 1 by about 2.3e-5 V, of which a third enters each component.
    EXPECT_NEAR(static_cast<double>(b.components.pos.abs), static_cast<double>(2 * third), 1e-4);
    EXPECT_NEAR(static_cast<double>(b.components.pos.deg), 0, 1e-4);
    EXPECT_NEAR(static_cast<double>(b.components.neg.abs), static_cast<double>(third), 1e-4);
    // The component lies on the negative real axis, where a tiny imaginary part decides between
    // 180 and -180. Taking the absolute value accepts both.
    EXPECT_NEAR(std::fabs(static_cast<double>(b.components.neg.deg)), 180, 1e-4);
    EXPECT_NEAR(static_cast<double>(b.components.zero.abs), static_cast<double>(third), 1e-4);
    EXPECT_EQ(percent_text(b.unbalance_percent), "50.00");
    // |U_12| = |U_31| = 230 V, |U_23| = 398.37 V: mean 286.12 V, 112.25 V off.
    const Real line = 230 * std::numbers::sqrt3_v<Real>;
    // U_12 = 0 - 230 a², which is 230 V at 60°. It contains the lifted terminal 1 and needs the
    // wider tolerance, while U_23 does not and is held to 1e-9.
    EXPECT_NEAR(static_cast<double>(b.line_voltages[0].abs), 230, 1e-4);
    EXPECT_NEAR(static_cast<double>(b.line_voltages[0].deg), 60, 1e-4);
    expect_polar(b.line_voltages[1], line, -90, "U_23B");
    EXPECT_NEAR(static_cast<double>(b.line_voltages[2].abs), 230, 1e-4);
    // U_23 lies 112.25 V above the mean and the other two 56.12 V below it, so U_23 sets the
    // deviation: 100 · 112.25 / 286.12 = 39.23 %.
    const Real mean = (460 + line) / 3;
    ASSERT_TRUE(b.line_voltage_deviation_percent.has_value());
    EXPECT_NEAR(static_cast<double>(*b.line_voltage_deviation_percent),
                static_cast<double>(100 * (line - mean) / mean), 1e-4);
    EXPECT_EQ(percent_text(b.line_voltage_deviation_percent), "39.23");

    // A still sees the sources.
    EXPECT_EQ(percent_text(s[ConsumerId::A].unbalance.unbalance_percent), "0.00");

    // I = (0.23, 0.46 a², 0.46 a): pos 0.3833 A, neg = zero = -0.0767 A. The opened
    // conductor's 1e-10 S still carries some 2e-8 A.
    const CurrentUnbalance &i = s.I_unbalance;
    // pos = (0.23 + 0.46 + 0.46) / 3 = 1.15 / 3, and neg = (0.23 - 0.46) / 3. Their magnitudes
    // stand as 0.23 to 1.15, which is the 20 % below.
    EXPECT_NEAR(static_cast<double>(i.components.pos.abs), 1.15 / 3, 1e-7);
    EXPECT_NEAR(static_cast<double>(i.components.neg.abs), 0.23 / 3, 1e-7);
    EXPECT_NEAR(static_cast<double>(i.components.zero.abs), 0.23 / 3, 1e-7);
    EXPECT_EQ(percent_text(i.unbalance_percent), "20.00");
}

// Sources at 0, +120 and -120 degrees turn the other way round: a balanced load sees
// no positive sequence, so there is no factor to give.
TEST(SolveSequence, PureNegativeSequenceSupplyHasNoFactors)
{
    Circuit circuit = test::start_up();
    circuit.preset = SourcePreset::free;
    circuit.U_q2.deg = 120;
    circuit.U_q3.deg = -120;
    // The expected values are the same with and without the fourth conductor: the balanced star
    // currents add up to 0, so the star points stay at 0 V either way.
    for (const bool three_wire : {false, true}) {
        circuit.three_wire = three_wire;
        const Solution s = solved(circuit);
        for (const ConsumerId id : consumer_ids) {
            const UnbalanceFigures &u = s[id].unbalance;
            const std::string name(1, facts_of(id).letter);
            expect_polar(u.components.neg, 230, 0, name + " neg");
            expect_polar(u.components.pos, 0, 0, name + " pos");
            EXPECT_FALSE(u.unbalance_percent.has_value()) << name;
            EXPECT_FALSE(u.line_voltage_deviation_percent.has_value()) << name;
            // The line voltages turn the other way too.
            const Real line = 230 * std::numbers::sqrt3_v<Real>;
            // Here U_12 = 230 (1 - a), so the angle is -30° where the usual phase order gives
            // +30°.
            expect_polar(u.line_voltages[0], line, -30, name + " U_12");
        }
        expect_polar(s.I_unbalance.components.neg, 0.46L, 0, "I neg");
        EXPECT_FALSE(s.I_unbalance.unbalance_percent.has_value());
    }
}

// An independent computation from the node potentials and the circuit's impedances,
// in std::complex: the components by their definition, the generator currents from
// the branch currents of both consumers.
struct Independent {
    C zero, pos, neg;
    std::optional<long double> unbalance;
};

// Applies the definitions directly: zero is the plain mean, pos turns x2 by a and x3 by a², and
// neg swaps these two turns.
Independent components_of(C x1, C x2, C x3)
{
    const C a = std::polar(1.0L, 2 * std::numbers::pi_v<long double> / 3);
    Independent r{(x1 + x2 + x3) / 3.0L, (x1 + a * x2 + a * a * x3) / 3.0L,
                  (x1 + a * a * x2 + a * x3) / 3.0L, std::nullopt};
    const long double largest = std::max({std::abs(x1), std::abs(x2), std::abs(x3)});
    // The limit is relative to the largest phasor, so it fits volts and amperes alike. The strict
    // comparison also covers three zero phasors: 0 > 0 is false, and the division is skipped.
    if (std::abs(r.pos) > 1e-6L * largest)
        r.unbalance = 100 * std::abs(r.neg) / std::abs(r.pos);
    return r;
}

// scale is the largest input phasor and sets the tolerance. It must be above 0, because EXPECT_LT
// fails even for an exact match when the tolerance is 0.
void expect_matches(const SequencePhasors &actual, const Independent &expected,
                    const std::optional<Real> &unbalance, long double scale,
                    const std::string &what)
{
    const long double tolerance = 1e-12L * scale;
    EXPECT_LT(std::abs(as_std(actual.zero.rect()) - expected.zero), tolerance) << what;
    EXPECT_LT(std::abs(as_std(actual.pos.rect()) - expected.pos), tolerance) << what;
    EXPECT_LT(std::abs(as_std(actual.neg.rect()) - expected.neg), tolerance) << what;
    // The polar form is held to the rectangular one less tightly, at 1e-6 of the scale, which
    // leaves room for a small component whose magnitude and angle were set to 0.
    for (const Phasor *p : {&actual.zero, &actual.pos, &actual.neg})
        EXPECT_LT(std::abs(std::polar(p->abs, p->deg * std::numbers::pi_v<long double> / 180) -
                           as_std(p->rect())),
                  1e-6L * scale)
            << what << " polar form";
    // Both optionals must agree before they are dereferenced. A failure here leaves this helper,
    // while the calling test goes on.
    ASSERT_EQ(unbalance.has_value(), expected.unbalance.has_value()) << what;
    if (unbalance) {
        // Relative above 1 % and absolute below: a factor of 250 % may differ by 2.5e-7, one of
        // 0.2 % by 1e-9.
        EXPECT_NEAR(static_cast<double>(*unbalance), static_cast<double>(*expected.unbalance),
                    1e-9 * static_cast<double>(std::max(1.0L, *expected.unbalance)))
            << what;
    }
}

TEST(SolveSequence, AgreesWithAnIndependentComputationOnRandomCircuits)
{
    test::RandomCircuits random;
    int checked = 0;
    for (int round = 0; round < 300; ++round) {
        const Circuit circuit = random.next();
        const Solution s = solved(circuit);
        if (!s.messages.empty())
            continue; // a refused consumer keeps admittances of no circuit
        ++checked;
        SCOPED_TRACE(round);
        const NodePotentials &V = s.node_potential;
        // Summed over both consumers, since a generator phase feeds A and B together; it is
        // complete only after the consumer loop.
        std::array<C, 3> generator{};
        for (const ConsumerId id : consumer_ids) {
            const ConsumerFacts &facts = facts_of(id);
            const Consumer &consumer = circuit[id];
            std::array<C, 3> v{};
            for (int k = 0; k < 3; ++k)
                v[k] = as_std(V[facts.first_terminal + k]);
            const long double scale = std::max({std::abs(v[0]), std::abs(v[1]), std::abs(v[2])});
            const UnbalanceFigures &u = s[id].unbalance;
            expect_matches(u.components, components_of(v[0], v[1], v[2]), u.unbalance_percent,
                           scale, std::string(1, facts.letter));

            std::array<long double, 3> line{};
            for (int k = 0; k < 3; ++k) {
                // The index wraps round, so k = 2 gives U_31 = v[2] - v[0].
                const C expected = v[k] - v[(k + 1) % 3];
                line[k] = std::abs(expected);
                EXPECT_LT(std::abs(as_std(u.line_voltages[k].rect()) - expected), 1e-12L * scale);
                EXPECT_NEAR(static_cast<double>(u.line_voltages[k].abs),
                            static_cast<double>(line[k]), 1e-12 * static_cast<double>(scale));
            }
            // Both percentages need a positive sequence, so they are present or absent together.
            ASSERT_EQ(u.line_voltage_deviation_percent.has_value(),
                      u.unbalance_percent.has_value());
            if (u.line_voltage_deviation_percent) {
                const long double mean = (line[0] + line[1] + line[2]) / 3;
                long double deviation = 0;
                for (const long double l : line)
                    deviation = std::max(deviation, std::fabs(l - mean));
                EXPECT_NEAR(static_cast<double>(*u.line_voltage_deviation_percent),
                            static_cast<double>(100 * deviation / mean), 1e-9);
            }

            for (int k = 0; k < 3; ++k) {
                // In star, the terminal current is that of the one branch to the star point, whose
                // own potential has to be subtracted because it need not be 0.
                if (consumer.star) {
                    generator[k] +=
                        (v[k] - as_std(V[facts.star_point])) / as_std(consumer.star_Z[k]);
                } else {
                    // In delta, branch k runs from terminal k to the next one. The terminal
                    // current is that branch's current minus the current of the branch arriving
                    // from the terminal before: for k = 0, I_12 - I_31.
                    const int before = (k + 2) % 3;
                    generator[k] += (v[k] - v[(k + 1) % 3]) / as_std(consumer.delta_Z[k]) -
                                    (v[before] - v[k]) / as_std(consumer.delta_Z[before]);
                }
            }
        }
        const long double scale =
            std::max({std::abs(generator[0]), std::abs(generator[1]), std::abs(generator[2])});
        expect_matches(s.I_unbalance.components,
                       components_of(generator[0], generator[1], generator[2]),
                       s.I_unbalance.unbalance_percent, scale, "I");
    }
    // Refused circuits are skipped, so without this count the test could pass having compared
    // hardly anything. More than half of the 300 rounds must be compared.
    EXPECT_GT(checked, 150);
}

} // namespace
} // namespace kallistor
