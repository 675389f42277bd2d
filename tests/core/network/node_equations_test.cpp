/*
 * Checks the node equations of a twelve-node network, from the matrix entries to the solved
 * potentials. The cases begin with the start-up circuit; some change it before prepare_network
 * derives admittances and sources, others overwrite the admittances afterwards. Node 0 is the
 * reference, 1 to 3 are the generator terminals, 4 to 6 and 7 the terminals and star point of A, 8
 * to 10 and 11 those of B. Comparison is exact where the same arithmetic must give the same bits,
 * and has a tolerance where rounding or the finite admittances of ideal conductors show.
 */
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
using test::start_up;

// EXPECT_NEAR works on double, while Real may be wider, so values are narrowed explicitly.
double d(Real x)
{
    return static_cast<double>(x);
}

// The tolerance holds for the real and the imaginary part separately, not for the distance between
// the two numbers.
void expect_complex_near(Complex actual, Complex expected, double tolerance, const char *what)
{
    EXPECT_NEAR(d(actual.re), d(expected.re), tolerance) << what;
    EXPECT_NEAR(d(actual.im), d(expected.im), tolerance) << what;
}

TEST(NodeEquations, BuildPutsEachBranchOnItsNodePairAndTheSourcesInRowsOneToThree)
{
    test::PreparedNetwork network = prepare_network(start_up());
    NetworkAdmittances &y = network.admittances;
    ConsumerAdmittances &a = network[ConsumerId::A];
    ConsumerAdmittances &b = network[ConsumerId::B];
    // Give every branch its own admittance so that a branch on a wrong node pair shows.
    struct Expected {
        Complex *y;
        int i;
        int j;
    };
    const Expected branches[] = {
        {&y.Y_N, 0, 7},       {&y.Y_L1, 1, 4},     {&y.Y_L2, 2, 5},      {&y.Y_L3, 3, 6},
        {&a.delta[0], 4, 5},  {&a.delta[1], 5, 6}, {&a.delta[2], 6, 4},  {&a.star[0], 4, 7},
        {&a.star[1], 5, 7},   {&a.star[2], 6, 7},  {&y.Y_AB1, 8, 4},     {&y.Y_AB2, 9, 5},
        {&y.Y_AB3, 10, 6},    {&y.Y_ABN, 11, 7},   {&b.star[0], 8, 11},  {&b.star[1], 9, 11},
        {&b.star[2], 10, 11}, {&b.delta[0], 9, 8}, {&b.delta[1], 10, 9}, {&b.delta[2], 10, 8},
    };
    // The numbers run from 1 to 20. Dividing by 64, a power of two, keeps the parts and their sums
    // exact in binary, so the matrix can be compared with EXPECT_EQ. Row 4, for example, collects
    // 2 + 5 + 7 + 8 + 11 = 33 on its diagonal, with imaginary part -33/64.
    int number = 1;
    for (const Expected &branch : branches) {
        *branch.y = {Real(number), -Real(number) / 64};
        ++number;
    }
    const NodeEquations equations = build_node_equations(y, network.sources);

    std::array<std::array<Complex, node_count>, node_count> expected{};
    for (const Expected &branch : branches) {
        const Complex admittance = *branch.y;
        for (const auto &[r, c] : {std::pair{branch.i, branch.j}, std::pair{branch.j, branch.i}}) {
            // Plain assignment is enough off the diagonal, since no node pair occurs twice in the
            // list; the diagonal sums the branches that meet at the node.
            expected[r][c] = {-admittance.re, -admittance.im};
            expected[r][r].re += admittance.re;
            expected[r][r].im += admittance.im;
        }
    }
    // Rows 1 to 3 state V_k - V_0 = source voltage instead of a current balance, so what the line
    // branches added there is wiped. This has to follow the branch loop. Columns 1 to 3 of the
    // other rows keep their entries.
    for (int k = 1; k <= 3; ++k) {
        expected[k].fill(Complex{});
        expected[k][k] = {1, 0};
        expected[k][0] = {-1, 0};
    }
    for (int r = 0; r < node_count; ++r)
        for (int c = 0; c < node_count; ++c) {
            EXPECT_EQ(equations.matrix[r][c].re, expected[r][c].re) << r << "," << c;
            EXPECT_EQ(equations.matrix[r][c].im, expected[r][c].im) << r << "," << c;
        }

    EXPECT_EQ(equations.rhs[0].re, 0);
    EXPECT_EQ(equations.rhs[1].re, network.sources[0].re);
    EXPECT_EQ(equations.rhs[2].im, network.sources[1].im);
    EXPECT_EQ(equations.rhs[3].im, network.sources[2].im);
    // The remaining rows are current balances with nothing fed in from outside.
    for (int k = 4; k < node_count; ++k) {
        EXPECT_EQ(equations.rhs[k].re, 0);
        EXPECT_EQ(equations.rhs[k].im, 0);
    }
}

TEST(NodeEquations, StartUpCircuitGivesSourcePotentialsAndBalancedStarCurrents)
{
    const test::PreparedNetwork network = prepare_network(start_up());
    ASSERT_FALSE(network.message_a || network.message_b);
    const NodePotentials V = solve_network(network);

    EXPECT_EQ(V[0].re, 0);
    EXPECT_EQ(V[0].im, 0);
    for (int k = 0; k < 3; ++k) {
        // The generator terminals are fixed by their own rows; the consumer terminals lie behind
        // large but finite admittances and get a wider tolerance.
        expect_complex_near(V[1 + k], network.sources[k], 1e-9, "generator terminal");
        expect_complex_near(V[4 + k], network.sources[k], 1e-6, "terminal of A");
        expect_complex_near(V[8 + k], network.sources[k], 1e-6, "terminal of B");
        // 230 V across 1 kOhm gives 0.23 A.
        EXPECT_NEAR(d(magnitude(branch_current(V, 4 + k, 7, network[ConsumerId::A].star[k]))), 0.23,
                    1e-9);
        EXPECT_NEAR(d(magnitude(branch_current(V, 8 + k, 11, network[ConsumerId::B].star[k]))),
                    0.23, 1e-9);
    }
    // Three equal loads on a symmetrical source leave both star points at 0 V.
    EXPECT_NEAR(d(magnitude(V[7])), 0, 1e-9);
    EXPECT_NEAR(d(magnitude(V[11])), 0, 1e-9);
    // 230 V at -120 degrees: the real part is 230 * -0.5, the imaginary part 230 * -sqrt(3) / 2.
    EXPECT_NEAR(d(V[2].re), -115, 1e-9);
    EXPECT_NEAR(d(V[2].im), -199.18584287042089, 1e-9);
}

TEST(NodeEquations, RepeatedSolvesAreBitIdentical)
{
    Circuit circuit = start_up();
    // Three conductors, an uneven load and an opened conductor put admittances of very different
    // size into one matrix, where a change in the elimination could show in the last bits.
    circuit.three_wire = true;
    circuit[ConsumerId::A].star_Z[1] = {300, 400};
    circuit.opened.L2 = true;
    const test::PreparedNetwork network = prepare_network(circuit);
    const NodeEquations built = build_node_equations(network.admittances, network.sources);
    NodeEquations equations = built;
    const NodePotentials first = solve_node_equations(equations);

    // Solving reduces its equations in place; what one solve leaves behind must not
    // reach the next, whether it starts from a copy or from a new build.
    NodeEquations copy = built;
    const NodePotentials second = solve_node_equations(copy);
    const NodePotentials third = solve_network(network);
    // The same operations on the same input must give the same bits; a tolerance would hide small
    // leftovers.
    for (int k = 0; k < node_count; ++k) {
        EXPECT_EQ(second[k].re, first[k].re) << k;
        EXPECT_EQ(second[k].im, first[k].im) << k;
        EXPECT_EQ(third[k].re, first[k].re) << k;
        EXPECT_EQ(third[k].im, first[k].im) << k;
    }
}

TEST(NodeEquations, OpenedConductorLeavesItsBranchOfBWithoutCurrent)
{
    Circuit circuit = start_up();
    circuit.opened.L1 = true;
    const test::PreparedNetwork network = prepare_network(circuit);
    const NodePotentials V = solve_network(network);
    const ConsumerAdmittances &a = network[ConsumerId::A];
    const ConsumerAdmittances &b = network[ConsumerId::B];

    // Node 8 hangs on 1e-10 S towards A and 1e-3 S towards B's star point.
    expect_complex_near(V[8], V[11], 1e-4, "node 8");
    // About 230 V lies across the 1e-10 S connection, so it passes some 2.3e-8 A, below the limit.
    // Across 1e-3 S that current drops only 2.3e-5 V, which is why node 8 sits at B's star point.
    EXPECT_LT(d(magnitude(branch_current(V, 8, 11, b.star[0]))), 1e-7);
    EXPECT_LT(d(magnitude(branch_current(V, 4, 8, network.admittances.Y_AB1))), 1e-7);
    // The other two branches of B and all of A still carry 0.23 A.
    EXPECT_NEAR(d(magnitude(branch_current(V, 9, 11, b.star[1]))), 0.23, 1e-9);
    EXPECT_NEAR(d(magnitude(branch_current(V, 4, 7, a.star[0]))), 0.23, 1e-9);
}

// Star point of star branches y_k from the terminals U_k, with an extra admittance to
// node 0 (the neutral): sum(y_k U_k) / (y_N + sum(y_k)).
Complex star_point(const Complex (&u)[6], const Complex (&y)[6], Complex y_neutral)
{
    Complex numerator{};
    // The neutral enters the denominator only: node 0 is at 0 V, so it adds no term to the
    // numerator.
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
    Circuit circuit = start_up();
    circuit.three_wire = true;
    circuit[ConsumerId::A].star_Z = {Complex{1000, 0}, Complex{500, 0}, Complex{0, 2000}};
    circuit[ConsumerId::B].star_Z[0] = {100, -100};
    const test::PreparedNetwork network = prepare_network(circuit);
    const NodePotentials V = solve_network(network);
    const ConsumerAdmittances &a = network[ConsumerId::A];
    const ConsumerAdmittances &b = network[ConsumerId::B];

    // With the N connection closed both star points are one node.
    const auto &u = network.sources;
    // Both consumers are taken to see the source voltages directly, as the ideal line drops next
    // to nothing.
    const Complex terminals[6] = {u[0], u[1], u[2], u[0], u[1], u[2]};
    const Complex y[6] = {a.star[0], a.star[1], a.star[2], b.star[0], b.star[1], b.star[2]};
    const Complex expected = star_point(terminals, y, network.admittances.Y_N);
    // The 1e10 S connections cost about 1e-8 of relative accuracy.
    expect_complex_near(V[7], expected, 1e-5, "star point of A");
    expect_complex_near(V[11], expected, 1e-5, "star point of B");
    // The shift is large here: B's first branch alone has 5 + 5j mS, all six together 10 + 4.5j
    // mS, and the weighted source voltages put the star point about 119 V away from node 0.
    EXPECT_GT(d(magnitude(V[7])), 50);

    // No current returns through the (absent) neutral conductor.
    const Complex sum = [&] {
        // Adds the currents of all six star branches, which a neutral conductor would have to
        // carry back.
        Complex s{};
        for (int k = 0; k < 3; ++k) {
            const Complex ia = branch_current(V, 4 + k, 7, a.star[k]);
            const Complex ib = branch_current(V, 8 + k, 11, b.star[k]);
            s = {s.re + ia.re + ib.re, s.im + ia.im + ib.im};
        }
        return s;
    }();
    EXPECT_LT(d(magnitude(sum)), 1e-7);
}

TEST(NodeEquations, RealLineCarriesTheDropOfASeriesImpedance)
{
    Circuit circuit = start_up();
    circuit.ideal_line = false;
    circuit.Z_L1 = circuit.Z_L2 = circuit.Z_L3 = {2, 3};
    circuit.Z_N = {1, 0};
    const test::PreparedNetwork network = prepare_network(circuit);
    const NodePotentials V = solve_network(network);

    // Balanced: no neutral current, each phase sees Z_L in series with two 1 kOhm
    // branches in parallel.
    const Complex load{500, 0};
    // The line's 2 + 3j ohm in series with 500 ohm. The divider gives 230 * 500 / (502 + 3j),
    // about 229.08 - 1.37j V. Z_N plays no part while the loads balance.
    const Complex total{502, 3};
    const Complex expected_terminal = complex_mul(network.sources[0], complex_div(load, total));
    expect_complex_near(V[4], expected_terminal, 1e-5, "terminal 1 of A");
    expect_complex_near(V[8], expected_terminal, 1e-5, "terminal 1 of B");
    EXPECT_NEAR(d(magnitude(V[7])), 0, 1e-9);
}

TEST(NodeEquations, ZeroRealLineImpedanceActsAsAnIdealConductor)
{
    Circuit real = start_up();
    real.ideal_line = false;
    // An uneven load drives current through the neutral, so a difference in that conductor would
    // reach the potentials too.
    real[ConsumerId::A].star_Z[0] = {10, 20};
    // Copied after the load is set, so that the two circuits differ in ideal_line alone.
    Circuit ideal = real;
    ideal.ideal_line = true;
    const NodePotentials real_V = solve_network(prepare_network(real));
    const NodePotentials ideal_V = solve_network(prepare_network(ideal));
    for (int k = 0; k < node_count; ++k) {
        EXPECT_EQ(real_V[k].re, ideal_V[k].re) << k;
        EXPECT_EQ(real_V[k].im, ideal_V[k].im) << k;
    }
}

TEST(NodeEquations, DeltaConsumerBOnThreeConductorsKeepsItsStarPointAttached)
{
    Circuit circuit = start_up();
    circuit.three_wire = true;
    circuit[ConsumerId::B].star = false;
    // With 1.25, 1 and 1 mS the balanced share cancels, and 0.25 mS * 230 V / 3.25 mS leaves A's
    // star point at about 17.7 V.
    circuit[ConsumerId::A].star_Z[0] = {800, 0};
    const test::PreparedNetwork network = prepare_network(circuit);
    const ConsumerAdmittances &b = network[ConsumerId::B];
    // In delta the star branches hold 1e-10 S rather than zero, which keeps row 11 of the matrix
    // solvable.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(b.star[k].re, 1e-10L);
        EXPECT_EQ(b.star[k].im, 0);
    }
    EXPECT_EQ(network.admittances.Y_ABN.re, 1e-10L);
    const NodePotentials V = solve_network(network);

    // Node 11 hangs on four 1e-10 S branches: it takes the mean of nodes 7 ... 10.
    Complex mean{};
    for (int node : {7, 8, 9, 10})
        mean = {mean.re + V[node].re / 4, mean.im + V[node].im / 4};
    expect_complex_near(V[11], mean, 1e-6, "star point of B");
    // A delta branch lies between two outer conductors: 230 V * sqrt(3) = 398.4 V across 1 kOhm
    // gives 0.398 A.
    for (const auto &[i, j, y] : {std::tuple{8, 9, b.delta[0]}, std::tuple{9, 10, b.delta[1]},
                                  std::tuple{8, 10, b.delta[2]}})
        EXPECT_NEAR(d(magnitude(branch_current(V, i, j, y))), 230 * std::sqrt(3.0) / 1000, 1e-9);
    // Consumer A alone sets the star point: 800, 1000, 1000 ohm, no neutral.
    EXPECT_GT(d(magnitude(V[7])), 5);
}

TEST(NodeEquations, NodeWithoutAnyConnectionGetsZeroInsteadOfNan)
{
    // Not producible from the window (every node keeps at least 1e-10 S), but a
    // floating node must not turn the whole solution into NaN.
    test::PreparedNetwork network = prepare_network(start_up());
    ConsumerAdmittances &b = network[ConsumerId::B];
    // These are the four branches that touch node 8: one to A, one to B's star point and two of
    // the delta. With them gone its row and column hold only zeros, and elimination finds no pivot
    // there.
    network.admittances.Y_AB1 = {};
    b.star[0] = {};
    b.delta[0] = {};
    b.delta[2] = {};
    const NodePotentials V = solve_network(network);
    EXPECT_EQ(V[8].re, 0);
    EXPECT_EQ(V[8].im, 0);
    for (int k = 1; k < node_count; ++k) {
        EXPECT_TRUE(std::isfinite(V[k].re)) << k;
        EXPECT_TRUE(std::isfinite(V[k].im)) << k;
    }
    // The rest of B must still be solved as usual.
    EXPECT_NEAR(d(magnitude(branch_current(V, 9, 11, b.star[1]))), 0.23, 1e-9);
}

} // namespace
} // namespace kallistor
