// The power figures: P, Q, |S|, cos φ and its sense of every branch, load, source and
// line conductor. Hand-worked circuits, the rounding rule, and on random circuits the
// balance (the sources deliver what loads and line take up) and each figure against
// |I|² Z of its own impedance.

#include "calculator.h"
#include "files/circuit_file.h"
#include "results/powers.h"

#include "../files/random_circuits.h"
#include "results_checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

namespace kallistor {
namespace {

using test::start_up;

constexpr Real tolerance = 1e-9L; // W, var, VA and cos φ of the hand-worked cases

struct Expected {
    Real P;
    Real Q;
    std::optional<Real> cos_phi;
    PowerSense sense;
};

void expect_figure(const PowerFigure &figure, const Expected &expected, const std::string &what)
{
    EXPECT_NEAR(figure.P, expected.P, tolerance) << what;
    EXPECT_NEAR(figure.Q, expected.Q, tolerance) << what;
    EXPECT_NEAR(figure.S, std::hypot(expected.P, expected.Q), tolerance) << what;
    ASSERT_EQ(figure.cos_phi.has_value(), expected.cos_phi.has_value()) << what;
    if (expected.cos_phi) {
        EXPECT_NEAR(*figure.cos_phi, *expected.cos_phi, 1e-15L) << what;
    }
    EXPECT_EQ(figure.sense, expected.sense) << what;
}

// "L1 ": a name for a failure's message.
std::string named(std::string_view prefix, int k)
{
    std::ostringstream out;
    out << prefix << k << ' ';
    return out.str();
}

PowerFigures figures_of(const Circuit &circuit)
{
    const std::optional<PowerFigures> figures =
        power_figures(circuit, solve(circuit, empty_solution()));
    EXPECT_TRUE(figures.has_value());
    return figures.value_or(PowerFigures{});
}

Circuit with_a(std::array<Complex, 3> Z, bool star = true)
{
    Circuit circuit = start_up();
    circuit[ConsumerId::A].star = star;
    (star ? circuit[ConsumerId::A].star_Z : circuit[ConsumerId::A].delta_Z) = Z;
    return circuit;
}

// Worked by hand on the start-up network (230 V sources, ideal four-conductor line,
// B three 1 kOhm resistors in star). A star branch of Z carries 230 V / |Z|, so
// S = 230² / conj(Z): R-L 300 + j400 ohm takes 105.8 VA at cos φ 0.6, 63.48 W and
// 84.64 var; a delta branch carries 230 sqrt 3 V.
TEST(Powers, HandWorkedCircuits)
{
    constexpr Real b_branch = 52.9; // W: 230 V across 1 kOhm
    const Expected resistive{b_branch, 0, 1, PowerSense::none};
    Circuit l1_opened = start_up();
    l1_opened.opened.L1 = true;
    Circuit three_wire = start_up();
    three_wire.three_wire = true;

    const struct {
        const char *name;
        Circuit circuit;
        Expected a_branch; // A's first branch, as are its others
        Expected source;   // each source
        Expected b_first;  // B's first branch
    } cases[] = {
        {"start-up", start_up(), resistive, {2 * b_branch, 0, 1, PowerSense::none}, resistive},
        {"R-L star",
         with_a({Complex{300, 400}, Complex{300, 400}, Complex{300, 400}}),
         {63.48, 84.64, 0.6, PowerSense::inductive},
         {63.48 + b_branch, 84.64, (63.48 + b_branch) / std::hypot(63.48L + b_branch, 84.64L),
          PowerSense::inductive},
         resistive},
        {"R-C star",
         with_a({Complex{300, -400}, Complex{300, -400}, Complex{300, -400}}),
         {63.48, -84.64, 0.6, PowerSense::capacitive},
         {63.48 + b_branch, -84.64, (63.48 + b_branch) / std::hypot(63.48L + b_branch, 84.64L),
          PowerSense::capacitive},
         resistive},
        {"pure L star",
         with_a({Complex{0, 1000}, Complex{0, 1000}, Complex{0, 1000}}),
         {0, b_branch, 0, PowerSense::inductive},
         {b_branch, b_branch, std::sqrt(0.5L), PowerSense::inductive},
         resistive},
        // 3 * 230² / 400 ohm in each delta branch; each conductor carries two of them.
        {"resistive delta",
         with_a({Complex{400, 0}, Complex{400, 0}, Complex{400, 0}}, false),
         {396.75, 0, 1, PowerSense::none},
         {396.75 + b_branch, 0, 1, PowerSense::none},
         resistive},
        // B's first terminal is cut off from the supply: no current, no power, no cos φ.
        {"L1 opened",
         l1_opened,
         resistive,
         {b_branch, 0, 1, PowerSense::none},
         {0, 0, std::nullopt, PowerSense::none}},
        {"three conductors",
         three_wire,
         resistive,
         {2 * b_branch, 0, 1, PowerSense::none},
         resistive},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PowerFigures figures = figures_of(c.circuit);
        const LoadPowers &a = figures[ConsumerId::A];
        EXPECT_EQ(a.star, c.circuit[ConsumerId::A].star);
        for (int k = 0; k < 3; ++k)
            expect_figure(a.branches[k], c.a_branch, named("A branch ", k));
        const Expected a_total{3 * c.a_branch.P, 3 * c.a_branch.Q, c.a_branch.cos_phi,
                               c.a_branch.sense};
        expect_figure(a.total, a_total, "A");
        expect_figure(figures[ConsumerId::B].branches[0], c.b_first, "B branch 0");
        expect_figure(figures.sources.sources[0], c.source, "source 1");
        if (std::string(c.name) != "L1 opened") {
            for (int k = 1; k < 3; ++k)
                expect_figure(figures.sources.sources[k], c.source, named("source ", k));
            const Expected all{3 * c.source.P, 3 * c.source.Q, c.source.cos_phi, c.source.sense};
            expect_figure(figures.sources.total, all, "sources");
        }
        // An ideal line takes up nothing: no cos φ for any conductor.
        const Expected nothing{0, 0, std::nullopt, PowerSense::none};
        for (int k = 0; k < 3; ++k)
            expect_figure(figures.line.conductors[k], nothing, named("L", k + 1));
        EXPECT_EQ(figures.line.N.has_value(), !c.circuit.three_wire);
        if (figures.line.N)
            expect_figure(*figures.line.N, nothing, "N");
        EXPECT_EQ(figures.line.losses, 0);
    }
}

// A real line of 1 + j2 ohm per conductor under the start-up loads: the loads are
// 500 ohm per phase, so each conductor carries I = 230 V / (501 + j2) ohm and takes up
// |I|² (1 + j2) ohm; the balanced neutral carries nothing.
TEST(Powers, ARealLineTakesUpItsLosses)
{
    for (const bool three_wire : {false, true}) {
        SCOPED_TRACE(three_wire ? "three conductors" : "four conductors");
        Circuit circuit = start_up();
        circuit.ideal_line = false;
        circuit.three_wire = three_wire;
        circuit.Z_L1 = circuit.Z_L2 = circuit.Z_L3 = circuit.Z_N = {1, 2};
        const PowerFigures figures = figures_of(circuit);
        const Real I_squared = 230.0L * 230 / (501.0L * 501 + 4);
        const Real S = I_squared * std::sqrt(5.0L);
        for (int k = 0; k < 3; ++k)
            expect_figure(figures.line.conductors[k],
                          {I_squared, 2 * I_squared, I_squared / S, PowerSense::inductive},
                          named("L", k + 1));
        ASSERT_EQ(figures.line.N.has_value(), !three_wire);
        if (figures.line.N)
            expect_figure(*figures.line.N, {0, 0, std::nullopt, PowerSense::none}, "N");
        EXPECT_NEAR(figures.line.losses, 3 * I_squared, tolerance);
        EXPECT_NEAR(figures.sources.total.P,
                    figures[ConsumerId::A].total.P + figures[ConsumerId::B].total.P +
                        figures.line.losses,
                    tolerance);
        EXPECT_NEAR(figures.sources.total.Q, 6 * I_squared, tolerance);
    }
}

// The rounding rule: a part below 1e-12 of the scale is none.
TEST(Powers, RoundingIsNoPartOfTheFigures)
{
    const struct {
        const char *name;
        Complex S;
        Real scale;
        std::optional<Real> cos_phi;
        PowerSense sense;
    } cases[] = {
        {"resistive", {100, 0}, 100, 1, PowerSense::none},
        {"Q rounding", {100, 5e-11L}, 100, 1, PowerSense::none},
        {"Q small but real", {100, 5e-9L}, 100, 1, PowerSense::inductive},
        {"Q negative", {80, -60}, 100, 0.8L, PowerSense::capacitive},
        {"P rounding", {-5e-11L, 100}, 100, 0, PowerSense::inductive},
        {"a source taking up power", {-80, -60}, 100, -0.8L, PowerSense::capacitive},
        {"nothing", {0, 0}, 0, std::nullopt, PowerSense::none},
        {"a sum that cancels", {1e-11L, -1e-11L}, 100, std::nullopt, PowerSense::none},
        {"not a number", {NAN, 0}, NAN, std::nullopt, PowerSense::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Real magnitude = std::hypot(c.S.re, c.S.im);
        const PowerFigure figure = power_figure(c.S, magnitude, c.scale);
        if (!std::isnan(c.S.re)) {
            EXPECT_EQ(figure.P, c.S.re);
            EXPECT_EQ(figure.Q, c.S.im);
            EXPECT_EQ(figure.S, magnitude);
        }
        ASSERT_EQ(figure.cos_phi.has_value(), c.cos_phi.has_value());
        if (c.cos_phi) {
            EXPECT_NEAR(*figure.cos_phi, *c.cos_phi, 1e-15L);
            EXPECT_LE(std::fabs(*figure.cos_phi), 1);
        }
        EXPECT_EQ(figure.sense, c.sense);
    }
    EXPECT_EQ(*power_figure({-5e-11L, 100}, 100, 100).cos_phi, 0);
    EXPECT_EQ(power_sense_name(PowerSense::inductive), "inductive");
    EXPECT_EQ(power_sense_name(PowerSense::capacitive), "capacitive");
    EXPECT_EQ(power_sense_name(PowerSense::none), "");
}

TEST(Powers, NoneWhileAConsumerStandsRefused)
{
    Circuit circuit = start_up();
    circuit[ConsumerId::A].star_Z[0] = {0.0002L, 0};
    const Solution refused = solve(circuit, solve(start_up(), empty_solution()));
    ASSERT_TRUE(refused.refused());
    EXPECT_FALSE(power_figures(circuit, refused).has_value());
}

Real squared(const Phasor &current)
{
    return current.re * current.re + current.im * current.im;
}

// |I|² Z of an impedance: what it takes up, worked out from its current alone.
// `tolerance` in W and var.
void expect_taken_up(const PowerFigure &figure, Real I_squared, Complex Z, Real tolerance,
                     const std::string &what)
{
    EXPECT_NEAR(figure.P, I_squared * Z.re, tolerance) << what;
    EXPECT_NEAR(figure.Q, I_squared * Z.im, tolerance) << what;
}

// On random circuits of every kind (star and delta, three and four conductors, ideal
// and real lines, opened conductors): the sources deliver what both loads and the line
// take up, P and Q alike, to 1e-12 of the largest power; every branch and conductor
// takes up |I|² Z; the losses are the conductors' P. A neutral conductor's power below
// 1e-10 VA has the angle 0, as the report shows it: its magnitude is all the error
// it adds.
TEST(Powers, TheSourcesDeliverWhatLoadsAndLineTakeUp)
{
    const Calculator start_up_state = start_up_calculator();
    test::RandomInputs inputs(29051);
    int solved = 0;
    int three_wire = 0;
    int real_four_wire = 0;
    int opened = 0;
    int deltas = 0;
    for (int n = 0; n < 3000; ++n) {
        const std::string text = inputs.circuit().dump();
        Calculator calculator = start_up_state;
        try {
            read_circuit_into(text, start_up_state, calculator);
        } catch (const CircuitFileError &) {
            continue;
        }
        calculator.recalculate(nullptr);
        const Circuit &circuit = calculator.circuit();
        const Solution &s = calculator.solution();
        const std::optional<PowerFigures> figures = power_figures(circuit, s);
        ASSERT_EQ(figures.has_value(), !s.refused()) << text;
        if (!figures)
            continue;
        ++solved;
        SCOPED_TRACE(text);
        three_wire += circuit.three_wire ? 1 : 0;
        real_four_wire += !circuit.three_wire && !circuit.ideal_line ? 1 : 0;
        opened +=
            circuit.opened.L1 || circuit.opened.L2 || circuit.opened.L3 || circuit.opened.N ? 1 : 0;
        deltas += !circuit[ConsumerId::A].star || !circuit[ConsumerId::B].star ? 1 : 0;

        Real scale = 0;
        for (const PowerFigure &source : figures->sources.sources)
            scale = std::max(scale, source.S);
        for (const LoadPowers &load : figures->loads)
            for (const PowerFigure &branch : load.branches)
                scale = std::max(scale, branch.S);
        scale = std::max(scale, Real{1e-300L});

        const PowerFigure &a = (*figures)[ConsumerId::A].total;
        const PowerFigure &b = (*figures)[ConsumerId::B].total;
        Real line_Q = 0;
        for (const PowerFigure &conductor : figures->line.conductors)
            line_Q += conductor.Q;
        Real losses = 0;
        for (const PowerFigure &conductor : figures->line.conductors)
            losses += conductor.P;
        ASSERT_EQ(figures->line.N.has_value(), !circuit.three_wire);
        const Real tolerance = 1e-12L * scale;
        Real neutral_floor = 0; // W and var
        if (figures->line.N) {
            if (figures->line.N->S < 1e-10L)
                neutral_floor = figures->line.N->S;
            line_Q += figures->line.N->Q;
            losses += figures->line.N->P;
        }
        EXPECT_EQ(figures->line.losses, losses);
        EXPECT_NEAR(figures->sources.total.P, a.P + b.P + figures->line.losses,
                    tolerance + neutral_floor);
        EXPECT_NEAR(figures->sources.total.Q, a.Q + b.Q + line_Q, tolerance + neutral_floor);

        const std::array<const Phasor *, 3> currents{&s.I_1, &s.I_2, &s.I_3};
        const std::array<Complex, 3> line{circuit.Z_L1, circuit.Z_L2, circuit.Z_L3};
        for (std::size_t k = 0; k < 3; ++k)
            expect_taken_up(figures->line.conductors[k], squared(*currents[k]), line[k], tolerance,
                            named("L", static_cast<int>(k) + 1));
        if (figures->line.N)
            expect_taken_up(*figures->line.N, squared(s.I_N), circuit.Z_N,
                            tolerance + neutral_floor, "N");
        for (const ConsumerId id : consumer_ids) {
            const Consumer &consumer = circuit[id];
            const ConsumerSolution &c = s[id];
            for (std::size_t k = 0; k < 3; ++k)
                expect_taken_up((*figures)[id].branches[k],
                                squared(consumer.star ? c.I_conductor[k] : c.I_delta[k]),
                                consumer.Z()[k], tolerance, named("branch ", static_cast<int>(k)));
        }
    }
    // Most random circuits pass the plausibility check, and each kind comes often.
    EXPECT_GT(solved, 1500);
    EXPECT_GT(three_wire, 300);
    EXPECT_GT(real_four_wire, 300);
    EXPECT_GT(opened, 300);
    EXPECT_GT(deltas, 300);
}

} // namespace
} // namespace kallistor
