// Circuits where an ideal link of 1e10 S or an open one of 1e-10 S would show: each
// result is that of the physical circuit, and what is zero there is exactly zero.

#include "calculator.h"
#include "circuit/complex_ops.h"
#include "files/circuit_file.h"
#include "results/sequence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace kallistor {
namespace {

Solution solved(const std::string &input)
{
    Calculator calculator = read_circuit(input, start_up_calculator());
    calculator.recalculate(nullptr);
    EXPECT_FALSE(calculator.solution().refused()) << input;
    return calculator.solution();
}

Real size(const Phasor &p)
{
    return std::hypot(p.re, p.im);
}

void expect_exactly_zero(const Phasor &p, const std::string &what)
{
    EXPECT_EQ(p.re, 0) << what;
    EXPECT_EQ(p.im, 0) << what;
}

// Star point of three admittances y_k at the terminals' potentials u_k (Millman), V.
Complex millman(const std::array<Complex, 3> &y, const std::array<Complex, 3> &u)
{
    Complex numerator{};
    Complex denominator{};
    for (int k = 0; k < 3; ++k) {
        const Complex term = complex_mul(y[k], u[k]);
        numerator = {numerator.re + term.re, numerator.im + term.im};
        denominator = {denominator.re + y[k].re, denominator.im + y[k].im};
    }
    return complex_div(numerator, denominator);
}

TEST(PhysicalCases, HighOhmicStarWithOpenedNeutralIsMillmansStarPoint)
{
    // Consumer B: R, 10 R, 10 R in star behind an opened N; 230 V sources.
    const std::array<Complex, 3> sources{to_rect(230, 0), to_rect(230, -120), to_rect(230, 120)};
    for (const double r : {1e3, 1e7, 1e8, 1e9}) {
        const std::string z = std::to_string(r);
        const std::string z10 = std::to_string(10 * r);
        const Solution s = solved(R"({"line":{"opened":["N"]},"consumer_b":{"impedances":[[)" + z +
                                  ",0],[" + z10 + ",0],[" + z10 + ",0]]}}");
        const Complex expected = millman(
            {Complex{1 / Real(r), 0}, {1 / Real(10 * r), 0}, {1 / Real(10 * r), 0}}, sources);
        const Complex shown = s[ConsumerId::B].U_SP.rect();
        EXPECT_NEAR(static_cast<double>(std::hypot(shown.re - expected.re, shown.im - expected.im)),
                    0, 1e-9 * 172.5)
            << r;
        EXPECT_NEAR(static_cast<double>(size(s[ConsumerId::B].U_SP)), 172.5, 1e-9) << r;
    }
}

TEST(PhysicalCases, FloatingStarOnThreeConductorsIsMillmansStarPoint)
{
    // Both loads in star on three conductors share one star point: 1 GOhm branches of A
    // beside B's 1, 2 and 4 kOhm.
    const Solution s = solved(R"({"line":{"conductors":3,"ideal":true},
                   "consumer_a":{"impedances":[[1e9,0],[1e9,0],[2e9,0]]},
                   "consumer_b":{"impedances":[[1000,0],[2000,0],[4000,0]]}})");
    const std::array<Complex, 3> u{to_rect(230, 0), to_rect(230, -120), to_rect(230, 120)};
    std::array<Complex, 3> y{};
    const std::array<Real, 3> a{1e9L, 1e9L, 2e9L};
    const std::array<Real, 3> b{1000, 2000, 4000};
    for (int k = 0; k < 3; ++k)
        y[k] = {1 / a[k] + 1 / b[k], 0};
    const Complex expected = millman(y, u);
    const Complex shown = s[ConsumerId::A].U_SP.rect();
    EXPECT_NEAR(static_cast<double>(shown.re), static_cast<double>(expected.re), 1e-12);
    EXPECT_NEAR(static_cast<double>(shown.im), static_cast<double>(expected.im), 1e-12);
    EXPECT_EQ(s[ConsumerId::A].U_SP.re, s[ConsumerId::B].U_SP.re);
    EXPECT_EQ(s[ConsumerId::A].U_SP.im, s[ConsumerId::B].U_SP.im);
}

TEST(PhysicalCases, LoadsJoinedByOneConductorOrNoneAreDead)
{
    struct Case {
        const char *what;
        const char *input;
    };
    const Case cases[] = {
        {"star joined by N alone", R"({"line":{"opened":["L1","L2","L3"]}})"},
        {"star joined by L2 alone",
         R"({"line":{"opened":["L1","L3","N"]},"consumer_b":{"capacitances":[1e-12,1e-12,1e-12]}})"},
        {"delta joined by L3 alone",
         R"({"line":{"opened":["L1","L2"]},"consumer_b":{"structure":"delta","impedances":[[100,0],[200,50],[300,-50]]}})"},
        {"delta joined by nothing, three conductors",
         R"({"line":{"conductors":3,"opened":["L1","L2","L3"]},"consumer_b":{"structure":"delta","impedances":[[100,0],[200,50],[300,-50]]}})"},
        {"star joined by nothing, real line",
         R"({"line":{"ideal":false,"Z_L1":[1,1],"Z_L2":[1,1],"Z_L3":[1,1],"Z_N":[1,1],
                     "opened":["L1","L2","L3","N"]}})"},
    };
    for (const Case &c : cases) {
        const Solution s = solved(c.input);
        const ConsumerSolution &b = s[ConsumerId::B];
        for (int k = 0; k < 3; ++k) {
            const std::string what = std::string(c.what) + ", branch " + std::to_string(k + 1);
            expect_exactly_zero(b.U_branch[k], what + " voltage");
            expect_exactly_zero(b.I_conductor[k], what + " current");
            expect_exactly_zero(b.I_delta[k], what + " delta current");
            expect_exactly_zero(b.star ? b.S_star[k] : b.S_delta[k], what + " power");
            EXPECT_EQ(b.U_branch[k].abs, 0) << what;
            EXPECT_EQ(b.U_branch[k].deg, 0) << what;
        }
        expect_exactly_zero(b.S_total, c.what);
        EXPECT_FALSE(b.load_unbalance.unbalance_percent) << c.what;
        EXPECT_FALSE(b.load_unbalance.zero_unbalance_percent) << c.what;
    }
}

TEST(PhysicalCases, AStarBranchBehindAnOpenedConductorHangsOffTheStarPoint)
{
    // 10 GOhm star branches: the opened L1's 1e-10 S would carry as much as branch 1.
    const Solution s = solved(
        R"({"line":{"opened":["L1"]},"consumer_b":{"impedances":[[1e10,0],[1e10,0],[1e10,0]]}})");
    const ConsumerSolution &b = s[ConsumerId::B];
    expect_exactly_zero(b.U_branch[0], "U_Z1B");
    expect_exactly_zero(b.I_conductor[0], "I_1B");
    EXPECT_NEAR(static_cast<double>(b.U_branch[1].abs), 230, 1e-12);
    EXPECT_NEAR(static_cast<double>(b.U_branch[2].abs), 230, 1e-12);
}

TEST(PhysicalCases, AFloatingDeltaSitsAtTheMeanOfWhatItsOpenedLinksLeadTo)
{
    // Opened L1, L2, L3 leave B's delta with its three 1e-10 S links to A's terminals,
    // which carry the sources on an ideal line: their mean, 0 V for symmetric sources,
    // and for others the mean of the three.
    const Solution s = solved(R"({"sources":{"preset":"Speziell","U_q":[[230,0],[100,-90],[50,45]]},
                                  "line":{"opened":["L1","L2","L3"]},
                                  "consumer_b":{"structure":"delta","impedances":[[100,0],[200,50],[300,-50]]}})");
    Complex mean{};
    for (int k = 1; k <= 3; ++k)
        mean = {mean.re + s.node_potential[k].re / 3, mean.im + s.node_potential[k].im / 3};
    for (int node = 8; node <= 10; ++node) {
        EXPECT_NEAR(static_cast<double>(s.node_potential[node].re), static_cast<double>(mean.re),
                    1e-12);
        EXPECT_NEAR(static_cast<double>(s.node_potential[node].im), static_cast<double>(mean.im),
                    1e-12);
    }
}

TEST(PhysicalCases, AnIdealLineDropsNothingBesideMilliohmLoads)
{
    const Solution s = solved(R"({"consumer_a":{"impedances":[[0.001,0],[0.001,0],[0.001,0]]}})");
    for (const Phasor *drop : {&s.U_ZL1, &s.U_ZL2, &s.U_ZL3, &s.U_ZN})
        expect_exactly_zero(*drop, "line drop");
    for (const Phasor *power : {&s.S_L1, &s.S_L2, &s.S_L3, &s.S_LN}) {
        EXPECT_EQ(power->abs, 0);
        EXPECT_EQ(power->deg, 0);
    }
    // 230 V across 1 mOhm beside 230 V across 1 kOhm.
    EXPECT_NEAR(static_cast<double>(s.I_1.abs), 230000.23, 1e-9);
    EXPECT_NEAR(static_cast<double>(s[ConsumerId::A].S_total.abs), 158.7e6, 1e-6);
    EXPECT_EQ(s[ConsumerId::A].U_SP.re, 0);
    EXPECT_EQ(s[ConsumerId::A].U_SP.im, 0);
}

TEST(PhysicalCases, NeutralCurrentIsExactlyZeroWhereNoStarPointReturnsCurrent)
{
    // A in delta, B's star point cut off from N: nothing flows back on N.
    const Solution delta_and_floating_star =
        solved(R"({"line":{"opened":["N"]},"consumer_a":{"structure":"delta","polar":
                   [[100,10],[200,-30],[300,60]]},"consumer_b":{"impedances":[[10,5],[20,-7],[30,1]]}})");
    expect_exactly_zero(delta_and_floating_star.I_N, "I_N");
    EXPECT_EQ(delta_and_floating_star.I_N.deg, 0);
    expect_exactly_zero(delta_and_floating_star.S_LN, "S_LN");
}

TEST(PhysicalCases, TheBandsLimitsBelongToIt)
{
    struct Case {
        const char *sources;
        const char *structure;
        BandVerdict verdict; // of branch 1
    };
    const Case cases[] = {
        {"[[207,0],[207,-120],[207,120]]", "star", BandVerdict::ok},
        {"[[253,0],[253,-120],[253,120]]", "star", BandVerdict::ok},
        {"[[206.9999,0],[206.9999,-120],[206.9999,120]]", "star", BandVerdict::low},
        {"[[253.0001,0],[253.0001,-120],[253.0001,120]]", "star", BandVerdict::high},
        // Across the delta's first branch: source 1 against a source 2 of 0 V.
        {"[[360,0],[0,0],[0,0]]", "delta", BandVerdict::ok},
        {"[[440,0],[0,0],[0,0]]", "delta", BandVerdict::ok},
        {"[[359.9999,0],[0,0],[0,0]]", "delta", BandVerdict::low},
        {"[[440.0001,0],[0,0],[0,0]]", "delta", BandVerdict::high},
    };
    for (const Case &c : cases) {
        const Solution s = solved(std::string(R"({"sources":{"preset":"Speziell","U_q":)") +
                                  c.sources + R"(},"consumer_a":{"structure":")" + c.structure +
                                  R"(","impedances":[[1000,0],[1000,0],[1000,0]]}})");
        EXPECT_EQ(s[ConsumerId::A].band[0], c.verdict) << c.sources << " " << c.structure;
    }
}

TEST(PhysicalCases, SymmetricSourcesHaveNoUnbalanceAtAll)
{
    const Solution s = solved("{}");
    for (const ConsumerSolution &c : s.consumers) {
        EXPECT_EQ(c.unbalance.unbalance_percent, Real{0});
        EXPECT_EQ(c.load_unbalance.zero_unbalance_percent, Real{0});
        expect_exactly_zero(c.unbalance.components.neg, "negative sequence");
        expect_exactly_zero(c.unbalance.components.zero, "zero sequence");
    }
    expect_exactly_zero(s.I_N, "I_N of balanced loads");

    // On three conductors the balanced star points stay at N, not at the sources'
    // rounding.
    const Solution three = solved(R"({"line":{"conductors":3}})");
    for (const ConsumerSolution &c : three.consumers)
        expect_exactly_zero(c.U_SP, "star point of balanced loads");
}

TEST(PhysicalCases, AResonantStarKeepsTheFiniteFiguresOfTheSubstitutes)
{
    // Star admittances -j0.1, +j0.2, -j0.1 S add up to exactly 0 at a star point held by
    // nothing else: the physical circuit has no solution; the absent neutral
    // conductor's 1e-10 S still gives a finite one.
    const Solution s = solved(R"({"line":{"conductors":3},
        "consumer_a":{"impedances":[[0,10],[0,-5],[0,10]]},
        "consumer_b":{"structure":"delta","impedances":[[1000,0],[1000,0],[1000,0]]}})");
    for (const Complex &v : s.node_potential) {
        EXPECT_TRUE(std::isfinite(v.re) && std::isfinite(v.im));
    }
    EXPECT_GT(size(s[ConsumerId::A].U_SP), 1e6);
}

} // namespace
} // namespace kallistor
