// A consumer's own branch voltages: their symmetrical components and unbalance
// factor, and each against the voltage band of EN 50160.

#include "../network/network_setup.h"
#include "results/sequence.h"
#include "results/solution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <complex>
#include <numbers>
#include <optional>
#include <string>

namespace kallistor {
namespace {

using C = std::complex<long double>;

C as_std(Complex z)
{
    return {z.re, z.im};
}

// The components by their definition, straight from the three branch voltages.
struct Expected {
    C zero, pos, neg;
    std::optional<long double> unbalance;
    std::optional<long double> zero_unbalance;
};

Expected components_of(const std::array<C, 3> &u)
{
    const C a = std::polar(1.0L, 2 * std::numbers::pi_v<long double> / 3);
    Expected e{(u[0] + u[1] + u[2]) / 3.0L, (u[0] + a * u[1] + a * a * u[2]) / 3.0L,
               (u[0] + a * a * u[1] + a * u[2]) / 3.0L, std::nullopt, std::nullopt};
    const long double largest = std::max({std::abs(u[0]), std::abs(u[1]), std::abs(u[2])});
    if (std::abs(e.pos) > 1e-6L * largest) {
        e.unbalance = 100 * std::abs(e.neg) / std::abs(e.pos);
        e.zero_unbalance = 100 * std::abs(e.zero) / std::abs(e.pos);
    }
    return e;
}

// The branch voltages from the node potentials: star from the star point, delta
// U_12 = V1 - V2 ...; not from the solution's U_branch.
std::array<C, 3> branch_voltages(const Circuit &circuit, const Solution &s, ConsumerId id)
{
    const ConsumerFacts &facts = facts_of(id);
    const NodePotentials &V = s.node_potential;
    std::array<C, 3> u{};
    for (int k = 0; k < 3; ++k) {
        const C terminal = as_std(V[facts.first_terminal + k]);
        u[static_cast<std::size_t>(k)] =
            terminal - (circuit[id].star ? as_std(V[facts.star_point])
                                         : as_std(V[facts.first_terminal + (k + 1) % 3]));
    }
    return u;
}

void expect_load_figures(const Circuit &circuit, const Solution &s, ConsumerId id)
{
    const std::array<C, 3> u = branch_voltages(circuit, s, id);
    const Expected e = components_of(u);
    const LoadUnbalance &load = s[id].load_unbalance;
    const long double scale = std::max({std::abs(u[0]), std::abs(u[1]), std::abs(u[2]), 1.0L});
    const long double tolerance = 1e-12L * scale;
    EXPECT_LT(std::abs(as_std(load.components.pos.rect()) - e.pos), tolerance);
    EXPECT_LT(std::abs(as_std(load.components.neg.rect()) - e.neg), tolerance);
    EXPECT_LT(std::abs(as_std(load.components.zero.rect()) - e.zero), tolerance);
    EXPECT_NEAR(static_cast<double>(load.components.pos.abs), static_cast<double>(std::abs(e.pos)),
                static_cast<double>(tolerance));
    EXPECT_NEAR(static_cast<double>(load.components.neg.abs), static_cast<double>(std::abs(e.neg)),
                static_cast<double>(tolerance));
    ASSERT_EQ(load.unbalance_percent.has_value(), e.unbalance.has_value());
    ASSERT_EQ(load.zero_unbalance_percent.has_value(), e.zero_unbalance.has_value());
    if (e.unbalance) {
        EXPECT_NEAR(static_cast<double>(*load.unbalance_percent), static_cast<double>(*e.unbalance),
                    1e-9 * static_cast<double>(std::max(1.0L, *e.unbalance)));
        EXPECT_NEAR(static_cast<double>(*load.zero_unbalance_percent),
                    static_cast<double>(*e.zero_unbalance),
                    1e-9 * static_cast<double>(std::max(1.0L, *e.zero_unbalance)));
        // A common shift of the star point is all zero sequence, and line-to-line
        // voltages turn and lengthen both sequences alike: |neg| / |pos| stays the
        // terminals'. (Terminals far off N, all at one potential, may have too small a
        // positive sequence for a factor of theirs.)
        if (s[id].unbalance.unbalance_percent) {
            EXPECT_NEAR(static_cast<double>(*load.unbalance_percent),
                        static_cast<double>(*s[id].unbalance.unbalance_percent),
                        1e-6 * static_cast<double>(std::max(1.0L, *e.unbalance)));
        }
    }
    if (!circuit[id].star) { // line-to-line voltages add up to 0
        EXPECT_LT(std::abs(as_std(load.components.zero.rect())), tolerance);
    }
}

// The broken-neutral case: N opened between A and B, B a star of 20, 200 and 200 ohm.
Circuit broken_neutral()
{
    Circuit circuit = test::start_up();
    circuit.opened.N = true;
    circuit[ConsumerId::B].star_Z = {Complex{20, 0}, Complex{200, 0}, Complex{200, 0}};
    return circuit;
}

struct LoadCase {
    const char *name;
    Circuit circuit;
    // Expected |neg| / |pos| and |zero| / |pos| of A's and B's branch voltages, %; none
    // without a positive sequence.
    std::array<std::optional<double>, 2> unbalance;
    std::array<std::optional<double>, 2> zero_unbalance;
};

TEST(LoadUnbalance, AgreesWithTheComponentsOfTheBranchVoltages)
{
    Circuit delta_b = test::start_up();
    delta_b[ConsumerId::B].star = false;
    Circuit delta_l1_opened = delta_b;
    delta_l1_opened.opened.L1 = true;
    Circuit negative = test::start_up();
    negative.preset = SourcePreset::free;
    negative.U_q2.deg = 120;
    negative.U_q3.deg = -120;
    Circuit negative_delta = negative;
    negative_delta[ConsumerId::A].star = false;

    const LoadCase cases[] = {
        {"balanced star", test::start_up(), {0.0, 0.0}, {0.0, 0.0}},
        {"balanced delta B", delta_b, {0.0, 0.0}, {0.0, 0.0}},
        // B's terminal 1 hangs halfway between the other two across its delta:
        // U_12B = U_31B = -U_23B / 2, so pos = a U_23B / 2 and neg = a² U_23B / 2.
        {"delta B, L1 opened", delta_l1_opened, {0.0, 100.0}, {0.0, 0.0}},
        // U_SPB = 172.5 V: B's branches have a zero sequence of 172.5 V beside the
        // sources' 230 V positive sequence.
        {"broken neutral", broken_neutral(), {0.0, 0.0}, {0.0, 75.0}},
        {"negative-sequence supply",
         negative,
         {std::nullopt, std::nullopt},
         {std::nullopt, std::nullopt}},
        {"negative-sequence supply, A in delta",
         negative_delta,
         {std::nullopt, std::nullopt},
         {std::nullopt, std::nullopt}},
    };
    for (const LoadCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Solution s = solve(c.circuit, empty_solution());
        ASSERT_FALSE(s.refused());
        for (const ConsumerId id : consumer_ids) {
            SCOPED_TRACE(facts_of(id).letter);
            EXPECT_EQ(s[id].star, c.circuit[id].star);
            expect_load_figures(c.circuit, s, id);
            const std::size_t i = static_cast<std::size_t>(id);
            const LoadUnbalance &load = s[id].load_unbalance;
            for (const auto &[actual, expected] :
                 {std::pair{load.unbalance_percent, c.unbalance[i]},
                  std::pair{load.zero_unbalance_percent, c.zero_unbalance[i]}}) {
                ASSERT_EQ(actual.has_value(), expected.has_value());
                // The opened conductor's 1e-10 S still carries a little.
                if (expected) {
                    EXPECT_NEAR(static_cast<double>(*actual), *expected, 1e-4);
                }
            }
        }
    }

    // The point of the figure: B's terminals carry the sources, but its star point
    // moves and unbalances its own branches, all in their zero sequence: -U_SPB.
    const Solution broken = solve(broken_neutral(), empty_solution());
    const LoadUnbalance &b = broken[ConsumerId::B].load_unbalance;
    EXPECT_NEAR(static_cast<double>(b.components.zero.abs), 172.5, 1e-6);
    EXPECT_NEAR(static_cast<double>(b.components.zero.re),
                static_cast<double>(-broken[ConsumerId::B].U_SP.re), 1e-6);
    // The negative-sequence supply turns a balanced delta's line-to-line voltages the
    // other way: all negative sequence.
    const Solution turned = solve(negative_delta, empty_solution());
    EXPECT_NEAR(static_cast<double>(turned[ConsumerId::A].load_unbalance.components.neg.abs),
                230 * std::numbers::sqrt3, 1e-9);
}

TEST(LoadUnbalance, AgreesOnRandomCircuitsAndIsSkippedWithTheOtherSequenceFigures)
{
    test::RandomCircuits random;
    int checked = 0;
    for (int round = 0; round < 200; ++round) {
        const Circuit circuit = random.next();
        const Solution s = solve(circuit, empty_solution());
        if (s.refused())
            continue;
        ++checked;
        SCOPED_TRACE(round);
        for (const ConsumerId id : consumer_ids) {
            expect_load_figures(circuit, s, id);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_EQ(s[id].band[k], band_verdict(s[id].U_branch[k].abs, circuit[id].star));
        }

        // Skipped: empty figures; the band is cheap and always there.
        Solution skipped = empty_solution();
        update_solution(circuit, skipped, SequenceFigures::skipped);
        for (const ConsumerId id : consumer_ids) {
            EXPECT_EQ(skipped[id].load_unbalance.components.pos.abs, 0);
            EXPECT_FALSE(skipped[id].load_unbalance.unbalance_percent.has_value());
            EXPECT_EQ(skipped[id].band, s[id].band);
        }
    }
    EXPECT_GT(checked, 100);
}

TEST(VoltageBand, LimitsBelongToTheBand)
{
    const struct {
        Real magnitude;
        bool star;
        BandVerdict verdict;
    } cases[] = {
        {0, true, BandVerdict::low},         {206.999L, true, BandVerdict::low},
        {207, true, BandVerdict::ok},        {230, true, BandVerdict::ok},
        {253, true, BandVerdict::ok},        {253.001L, true, BandVerdict::high},
        {400, true, BandVerdict::high},      {230, false, BandVerdict::low},
        {359.99L, false, BandVerdict::low},  {360, false, BandVerdict::ok},
        {400, false, BandVerdict::ok},       {440, false, BandVerdict::ok},
        {440.01L, false, BandVerdict::high},
    };
    for (const auto &c : cases)
        EXPECT_EQ(band_verdict(c.magnitude, c.star), c.verdict)
            << static_cast<double>(c.magnitude) << (c.star ? " star" : " delta");
    EXPECT_EQ(band_verdict_name(BandVerdict::low), "low");
    EXPECT_EQ(band_verdict_name(BandVerdict::ok), "ok");
    EXPECT_EQ(band_verdict_name(BandVerdict::high), "high");
    EXPECT_EQ(band_note(BandVerdict::ok, true), "");
    EXPECT_EQ(band_note(BandVerdict::high, true), "über dem Band 207–253 V (EN 50160)");
    EXPECT_EQ(band_note(BandVerdict::low, false), "unter dem Band 360–440 V (EN 50160)");
}

// The case to look at: with N opened B's star point runs towards L1, its 20 ohm
// branch gets next to nothing and the other two far over 253 V; A, still on N, is
// untouched.
TEST(VoltageBand, ABrokenNeutralPushesTwoOfBsBranchesHigh)
{
    const Circuit circuit = broken_neutral();
    const Solution s = solve(circuit, empty_solution());
    using enum BandVerdict;
    EXPECT_EQ(s[ConsumerId::A].band, (std::array{ok, ok, ok}));
    EXPECT_EQ(s[ConsumerId::B].band, (std::array{low, high, high}));
    // Independently: U_SPB from the node equation of the floating star point.
    const std::array<C, 3> sources{std::polar(230.0L, 0.0L),
                                   std::polar(230.0L, -2 * std::numbers::pi_v<long double> / 3),
                                   std::polar(230.0L, 2 * std::numbers::pi_v<long double> / 3)};
    const std::array<long double, 3> Z{20, 200, 200};
    C numerator;
    long double denominator = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        numerator += sources[k] / Z[k];
        denominator += 1 / Z[k];
    }
    const C star_point = numerator / denominator;
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(static_cast<double>(s[ConsumerId::B].U_branch[k].abs),
                    static_cast<double>(std::abs(sources[k] - star_point)), 1e-4)
            << k;
    EXPECT_GT(s[ConsumerId::B].U_branch[1].abs, 300);

    // A delta's branches carry the line-to-line voltages: 398 V, in the band.
    Circuit delta = circuit;
    delta[ConsumerId::B].star = false;
    EXPECT_EQ(solve(delta, empty_solution())[ConsumerId::B].band, (std::array{ok, ok, ok}));
}

} // namespace
} // namespace kallistor
