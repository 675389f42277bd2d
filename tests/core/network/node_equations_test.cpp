#include "network/node_equations.h"

#include "network_setup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <utility>

namespace kallistor {
namespace {

using test::branch_current;
using test::magnitude;
using test::prepare_network;
using test::solve_network;
using test::start_up_state;
using test::sub;

double d(Real x)
{
    return static_cast<double>(x);
}

void expect_complex_near(Complex actual, Complex expected, double tolerance, const char *what)
{
    EXPECT_NEAR(d(actual.re), d(expected.re), tolerance) << what;
    EXPECT_NEAR(d(actual.im), d(expected.im), tolerance) << what;
}

TEST(NodeEquations, BuildPutsEachBranchOnItsNodePairAndTheSourcesInRowsOneToThree)
{
    CircuitState state = start_up_state();
    prepare_network(state);
    // Give every branch its own admittance so that a branch on a wrong node pair shows.
    struct Expected {
        Complex CircuitState::*y;
        int i;
        int j;
    };
    const Expected branches[] = {
        {&CircuitState::Y_N, 0, 7},    {&CircuitState::Y_L1, 1, 4},   {&CircuitState::Y_L2, 2, 5},
        {&CircuitState::Y_L3, 3, 6},   {&CircuitState::Y_12A, 4, 5},  {&CircuitState::Y_23A, 5, 6},
        {&CircuitState::Y_31A, 6, 4},  {&CircuitState::Y_1A, 4, 7},   {&CircuitState::Y_2A, 5, 7},
        {&CircuitState::Y_3A, 6, 7},   {&CircuitState::Y_AB1, 8, 4},  {&CircuitState::Y_AB2, 9, 5},
        {&CircuitState::Y_AB3, 10, 6}, {&CircuitState::Y_ABN, 11, 7}, {&CircuitState::Y_1B, 8, 11},
        {&CircuitState::Y_2B, 9, 11},  {&CircuitState::Y_3B, 10, 11}, {&CircuitState::Y_12B, 9, 8},
        {&CircuitState::Y_23B, 10, 9}, {&CircuitState::Y_31B, 10, 8},
    };
    int b = 1;
    for (const Expected &branch : branches) {
        state.*branch.y = {Real(b), -Real(b) / 64};
        ++b;
    }
    build_node_equations(state);

    std::array<std::array<Complex, node_count>, node_count> expected{};
    for (const Expected &branch : branches) {
        const Complex y = state.*branch.y;
        for (const auto &[r, c] : {std::pair{branch.i, branch.j}, std::pair{branch.j, branch.i}}) {
            expected[r][c] = {-y.re, -y.im};
            expected[r][r].re += y.re;
            expected[r][r].im += y.im;
        }
    }
    for (int k = 1; k <= 3; ++k) {
        expected[k].fill(Complex{});
        expected[k][k] = {1, 0};
        expected[k][0] = {-1, 0};
    }
    for (int r = 0; r < node_count; ++r)
        for (int c = 0; c < node_count; ++c) {
            EXPECT_EQ(state.node_matrix[r][c].re, expected[r][c].re) << r << "," << c;
            EXPECT_EQ(state.node_matrix[r][c].im, expected[r][c].im) << r << "," << c;
        }

    EXPECT_EQ(state.node_rhs[0].re, 0);
    EXPECT_EQ(state.node_rhs[1].re, state.U_q1.re);
    EXPECT_EQ(state.node_rhs[2].im, state.U_q2.im);
    EXPECT_EQ(state.node_rhs[3].im, state.U_q3.im);
    for (int k = 4; k < node_count; ++k) {
        EXPECT_EQ(state.node_rhs[k].re, 0);
        EXPECT_EQ(state.node_rhs[k].im, 0);
    }
}

TEST(NodeEquations, StartUpStateGivesSourcePotentialsAndBalancedStarCurrents)
{
    CircuitState state = start_up_state();
    const auto messages = prepare_network(state);
    ASSERT_FALSE(messages.a || messages.b);
    solve_network(state);

    const Complex sources[3] = {state.U_q1.rect(), state.U_q2.rect(), state.U_q3.rect()};
    EXPECT_EQ(state.node_potential[0].re, 0);
    EXPECT_EQ(state.node_potential[0].im, 0);
    for (int k = 0; k < 3; ++k) {
        expect_complex_near(state.node_potential[1 + k], sources[k], 1e-9, "generator terminal");
        expect_complex_near(state.node_potential[4 + k], sources[k], 1e-6, "terminal of A");
        expect_complex_near(state.node_potential[8 + k], sources[k], 1e-6, "terminal of B");
        EXPECT_NEAR(
            d(magnitude(branch_current(state, 4 + k, 7, state.*consumer_a_members.star_Y[k]))),
            0.23, 1e-9);
        EXPECT_NEAR(
            d(magnitude(branch_current(state, 8 + k, 11, state.*consumer_b_members.star_Y[k]))),
            0.23, 1e-9);
    }
    EXPECT_NEAR(d(magnitude(state.node_potential[7])), 0, 1e-9);
    EXPECT_NEAR(d(magnitude(state.node_potential[11])), 0, 1e-9);
    EXPECT_NEAR(d(state.node_potential[2].re), -115, 1e-9);
    EXPECT_NEAR(d(state.node_potential[2].im), -199.18584287042089, 1e-9);
}

TEST(NodeEquations, RepeatedSolvesAreBitIdentical)
{
    CircuitState state = start_up_state();
    state.three_wire = true;
    state.Z_2A.set_rect({300, 400});
    prepare_network(state, {.L2 = true});
    solve_network(state);
    const auto first = state.node_potential;

    // The reduced matrix of the first solve must not leak into the second.
    solve_network(state);
    CircuitState fresh = state;
    fresh.node_matrix = {};
    fresh.node_potential = {};
    solve_network(fresh);
    for (int k = 0; k < node_count; ++k) {
        EXPECT_EQ(state.node_potential[k].re, first[k].re) << k;
        EXPECT_EQ(state.node_potential[k].im, first[k].im) << k;
        EXPECT_EQ(fresh.node_potential[k].re, first[k].re) << k;
        EXPECT_EQ(fresh.node_potential[k].im, first[k].im) << k;
    }
}

TEST(NodeEquations, OpenedConductorLeavesItsBranchOfBWithoutCurrent)
{
    CircuitState state = start_up_state();
    prepare_network(state, {.L1 = true});
    solve_network(state);

    // Node 8 hangs on 1e-10 S towards A and 1e-3 S towards B's star point.
    expect_complex_near(state.node_potential[8], state.node_potential[11], 1e-4, "node 8");
    EXPECT_LT(d(magnitude(branch_current(state, 8, 11, state.Y_1B))), 1e-7);
    EXPECT_LT(d(magnitude(branch_current(state, 4, 8, state.Y_AB1))), 1e-7);
    // The other two branches of B and all of A still carry 0.23 A.
    EXPECT_NEAR(d(magnitude(branch_current(state, 9, 11, state.Y_2B))), 0.23, 1e-9);
    EXPECT_NEAR(d(magnitude(branch_current(state, 4, 7, state.Y_1A))), 0.23, 1e-9);
}

// Star point of star branches y_k from the terminals U_k, with an extra admittance to
// node 0 (the neutral): sum(y_k U_k) / (y_N + sum(y_k)).
Complex star_point(const Complex (&u)[6], const Complex (&y)[6], Complex y_neutral)
{
    Complex numerator{};
    Complex denominator = y_neutral;
    for (int k = 0; k < 6; ++k) {
        const Complex p = complex_mul(y[k], u[k]);
        numerator = {numerator.re + p.re, numerator.im + p.im};
        denominator = {denominator.re + y[k].re, denominator.im + y[k].im};
    }
    return complex_div(numerator, denominator);
}

TEST(NodeEquations, ThreeConductorLineShiftsTheStarPointOfUnbalancedLoads)
{
    CircuitState state = start_up_state();
    state.three_wire = true;
    state.Z_1A.set_rect({1000, 0});
    state.Z_2A.set_rect({500, 0});
    state.Z_3A.set_rect({0, 2000});
    state.Z_1B.set_rect({100, -100});
    prepare_network(state);
    solve_network(state);

    // With the N connection closed both star points are one node.
    const Complex u[6] = {state.U_q1.rect(), state.U_q2.rect(), state.U_q3.rect(),
                          state.U_q1.rect(), state.U_q2.rect(), state.U_q3.rect()};
    const Complex y[6] = {state.Y_1A, state.Y_2A, state.Y_3A, state.Y_1B, state.Y_2B, state.Y_3B};
    const Complex expected = star_point(u, y, state.Y_N);
    // The 1e10 S connections cost about 1e-8 of relative accuracy.
    expect_complex_near(state.node_potential[7], expected, 1e-5, "star point of A");
    expect_complex_near(state.node_potential[11], expected, 1e-5, "star point of B");
    EXPECT_GT(d(magnitude(state.node_potential[7])), 50);

    // No current returns through the (absent) neutral conductor.
    const Complex sum = [&] {
        Complex s{};
        for (int k = 0; k < 3; ++k) {
            const Complex ia = branch_current(state, 4 + k, 7, state.*consumer_a_members.star_Y[k]);
            const Complex ib =
                branch_current(state, 8 + k, 11, state.*consumer_b_members.star_Y[k]);
            s = {s.re + ia.re + ib.re, s.im + ia.im + ib.im};
        }
        return s;
    }();
    EXPECT_LT(d(magnitude(sum)), 1e-7);
}

TEST(NodeEquations, RealLineCarriesTheDropOfASeriesImpedance)
{
    CircuitState state = start_up_state();
    state.ideal_line = false;
    for (Phasor *z : {&state.Z_L1, &state.Z_L2, &state.Z_L3})
        z->set_rect({2, 3});
    state.Z_N.set_rect({1, 0});
    prepare_network(state);
    solve_network(state);

    // Balanced: no neutral current, each phase sees Z_L in series with two 1 kOhm
    // branches in parallel.
    const Complex load{500, 0};
    const Complex total{502, 3};
    const Complex expected_terminal = complex_mul(state.U_q1.rect(), complex_div(load, total));
    expect_complex_near(state.node_potential[4], expected_terminal, 1e-5, "terminal 1 of A");
    expect_complex_near(state.node_potential[8], expected_terminal, 1e-5, "terminal 1 of B");
    EXPECT_NEAR(d(magnitude(state.node_potential[7])), 0, 1e-9);
}

TEST(NodeEquations, ZeroRealLineImpedanceActsAsAnIdealConductor)
{
    CircuitState real = start_up_state();
    real.ideal_line = false;
    real.Z_1A.set_rect({10, 20});
    CircuitState ideal = real;
    ideal.ideal_line = true;
    prepare_network(real);
    prepare_network(ideal);
    solve_network(real);
    solve_network(ideal);
    for (int k = 0; k < node_count; ++k) {
        EXPECT_EQ(real.node_potential[k].re, ideal.node_potential[k].re) << k;
        EXPECT_EQ(real.node_potential[k].im, ideal.node_potential[k].im) << k;
    }
}

TEST(NodeEquations, DeltaConsumerBOnThreeConductorsKeepsItsStarPointAttached)
{
    CircuitState state = start_up_state();
    state.three_wire = true;
    state.consumer_b_star = false;
    state.Z_1A.set_rect({800, 0});
    prepare_network(state);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ((state.*consumer_b_members.star_Y[k]).re, 1e-10L);
        EXPECT_EQ((state.*consumer_b_members.star_Y[k]).im, 0);
    }
    EXPECT_EQ(state.Y_ABN.re, 1e-10L);
    solve_network(state);

    // Node 11 hangs on four 1e-10 S branches: it takes the mean of nodes 7 ... 10.
    Complex mean{};
    for (int node : {7, 8, 9, 10})
        mean = {mean.re + state.node_potential[node].re / 4,
                mean.im + state.node_potential[node].im / 4};
    expect_complex_near(state.node_potential[11], mean, 1e-6, "star point of B");
    for (const auto &[i, j, y] : {std::tuple{8, 9, state.Y_12B}, std::tuple{9, 10, state.Y_23B},
                                  std::tuple{8, 10, state.Y_31B}})
        EXPECT_NEAR(d(magnitude(branch_current(state, i, j, y))), 230 * std::sqrt(3.0) / 1000,
                    1e-9);
    // Consumer A alone sets the star point: 800, 1000, 1000 ohm, no neutral.
    EXPECT_GT(d(magnitude(state.node_potential[7])), 5);
}

TEST(NodeEquations, NodeWithoutAnyConnectionGetsZeroInsteadOfNan)
{
    // Not producible from the window (every node keeps at least 1e-10 S), but a
    // floating node must not turn the whole solution into NaN.
    CircuitState state = start_up_state();
    prepare_network(state);
    state.Y_AB1 = {};
    state.Y_1B = {};
    state.Y_12B = {};
    state.Y_31B = {};
    solve_network(state);
    EXPECT_EQ(state.node_potential[8].re, 0);
    EXPECT_EQ(state.node_potential[8].im, 0);
    for (int k = 1; k < node_count; ++k) {
        EXPECT_TRUE(std::isfinite(state.node_potential[k].re)) << k;
        EXPECT_TRUE(std::isfinite(state.node_potential[k].im)) << k;
    }
    EXPECT_NEAR(d(magnitude(branch_current(state, 9, 11, state.Y_2B))), 0.23, 1e-9);
}

} // namespace
} // namespace kallistor
