/*
 * Tests solve from the circuit's inputs to the painted texts: currents and powers, line and
 * connection admittances, refusal of implausible impedances, and the power balance. Most tests
 * alter the start-up circuit, solve it and read either the Solution or what a RecordingCanvas took
 * down. The previous solution handed to solve matters, because a refused consumer keeps its
 * admittances from there; tests without such a need pass empty_solution. The random tests use
 * fixed seeds and check properties instead of worked numbers.
 */
#include "results/solution.h"

#include "circuit/complex_ops.h"
#include "painting/report.h"
#include "results_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace kallistor {
namespace {

using test::has_text;
using test::start_up;
using test::text_at;

// Paints `solution` of `circuit` as a recalculation does, on a fresh canvas.
void paint(const Circuit &circuit, const Solution &solution, RecordingCanvas &canvas)
{
    canvas.clear();
    paint_recalculation(circuit, solution, canvas);
}

TEST(Solve, StartUpShowsTheWorkedCurrentsAndPowers)
{
    const Circuit circuit = start_up();
    const Solution solution = solve(circuit, empty_solution());
    EXPECT_TRUE(solution.messages.empty());
    // 230 V · 0.23 A = 52.9 VA per branch. Six such branches, three in each consumer, make 317.4,
    // and the balanced currents cancel in the neutral conductor.
    EXPECT_NEAR(static_cast<double>(solution[ConsumerId::A].S_star[0].abs), 52.9, 1e-6);
    EXPECT_NEAR(static_cast<double>(solution.S_ges.re), 317.4, 1e-5);
    EXPECT_LT(static_cast<double>(solution.I_N.abs), 1e-6);

    RecordingCanvas canvas;
    paint(circuit, solution, canvas);
    // Consumer A, column 2: currents from y 413, powers from y 661.
    const std::string i_1a = text_at(canvas, 670, 413);
    // The head and the tail are compared, but not the sign of the exponent between them, since the
    // angle is 0 up to rounding. The tail counts bytes: the degree sign takes two in UTF-8.
    EXPECT_EQ(i_1a.substr(0, 16), "I_1A =    0.2300");
    EXPECT_EQ(i_1a.substr(i_1a.size() - 10), "  0.00° )");
    EXPECT_EQ(text_at(canvas, 670, 428), "I_2A =    0.2300· exp(-j 120.00° )");
    EXPECT_EQ(text_at(canvas, 670, 443), "I_3A =    0.2300· exp(+j 120.00° )");
    // The canvas shows powers in thousands: 52.9 appears as 0.0529, and the sum of three branches
    // as 0.1587.
    for (int y : {661, 676, 691})
        EXPECT_NE(text_at(canvas, 670, y).find("=    0.0529 · exp("), std::string::npos) << y;
    EXPECT_NE(text_at(canvas, 670, 706).find("S_Ages=    0.1587 · exp("), std::string::npos);
    // Consumer B likewise.
    EXPECT_NE(text_at(canvas, 1044, 706).find("S_Bges=    0.1587 · exp("), std::string::npos);

    // Source powers in column 0.
    EXPECT_NE(text_at(canvas, 21, 498).find("S_ges =    0.3174 · exp("), std::string::npos);
    // Each source feeds one branch in A and one in B, so 2 · 52.9 = 105.8 is shown as 0.1058.
    for (int y : {668, 683, 698})
        EXPECT_NE(text_at(canvas, 21, y).find("=    0.1058 · exp("), std::string::npos) << y;
}

TEST(Solve, DerivesLinePolarFormsAndSubstituteAdmittances)
{
    Circuit circuit = start_up();
    circuit.Z_N = {3, 4};
    Solution solution = solve(circuit, empty_solution());
    // An ideal line replaces the impedance used for solving by 1e-10 ohm, whose reciprocal is the
    // 1e10 S checked below. The rectangular part still holds the input, so the two forms differ
    // here on purpose.
    EXPECT_EQ(solution.Z_N.abs, 1e-10L); // ideal four-conductor line
    EXPECT_EQ(solution.Z_N.re, 3);       // the typed value is kept
    EXPECT_EQ(solution.admittances.Y_L1.re, 1e10L);

    circuit.three_wire = true;
    solution = solve(circuit, solution);
    // Without a fourth conductor the neutral becomes 1e10 ohm, a very large but finite value, and
    // its admittance the reciprocal 1e-10 S.
    EXPECT_EQ(solution.Z_N.abs, 1e10L);
    EXPECT_EQ(solution.Z_N.deg, 0);
    EXPECT_EQ(solution.admittances.Y_N.re, 1e-10L);

    circuit.three_wire = false;
    circuit.ideal_line = false;
    circuit.Z_L2 = {0, -2};
    solution = solve(circuit, solution);
    // With the ideal line off, the typed values count: |3 + 4j| = 5, and 1 / (3 + 4j) = (3 - 4j) /
    // 25 = 0.12 - 0.16j. These are computed, hence the tolerance, while the fixed substitutes
    // above are compared exactly.
    EXPECT_NEAR(static_cast<double>(solution.Z_N.abs), 5, 1e-12);
    EXPECT_NEAR(static_cast<double>(solution.Z_L2.deg), -90, 1e-12);
    EXPECT_NEAR(static_cast<double>(solution.admittances.Y_N.re), 0.12, 1e-12);
    EXPECT_NEAR(static_cast<double>(solution.admittances.Y_N.im), -0.16, 1e-12);
}

TEST(Solve, OpenedConductorCarriesNoCurrentToB)
{
    Circuit circuit = start_up();
    circuit.opened.L2 = true;
    Solution solution = solve(circuit, empty_solution());
    EXPECT_EQ(solution.admittances.Y_AB2.re, 1e-10L);
    const Phasor &i_2b = solution[ConsumerId::B].I_conductor[1];
    // An opened conductor is a tiny admittance, not zero. At 230 V its 1e-10 S passes about 2.3e-8
    // A, so the test asks for less than 1e-6 A and not for 0.
    EXPECT_LT(static_cast<double>(std::hypot(i_2b.re, i_2b.im)), 1e-6);

    // With B in delta the N connection is open whatever the box says.
    circuit.opened = {};
    circuit[ConsumerId::B].star = false;
    solution = solve(circuit, solution);
    EXPECT_EQ(solution.admittances.Y_ABN.re, 1e-10L);
}

TEST(Solve, SourceVoltageChangeIsUsedAtOnce)
{
    Circuit circuit = start_up();
    const Solution first = solve(circuit, empty_solution());
    circuit.U_q1.abs = 100;
    const Solution second = solve(circuit, first);
    // 100 V across the 1000 ohm branch gives 0.1 A. A value carried over from the previous
    // solution would show up as 0.23 A.
    EXPECT_NEAR(static_cast<double>(second[ConsumerId::A].I_conductor[0].abs), 0.1, 1e-9);
}

// Four settings, then whether each star point block is expected. The cases follow one pattern: A's
// block needs a star and three conductors; B's needs a star and either three conductors or an
// opened N.
struct StarPointCase {
    bool three_wire;
    bool a_star;
    bool b_star;
    bool n_opened;
    bool shows_a;
    bool shows_b;
};

class StarPointBlocks : public testing::TestWithParam<StarPointCase> {};

TEST_P(StarPointBlocks, AreDrawnOnlyUnderTheirConditions)
{
    const StarPointCase &c = GetParam();
    Circuit circuit = start_up();
    circuit.three_wire = c.three_wire;
    circuit[ConsumerId::A].star = c.a_star;
    circuit[ConsumerId::B].star = c.b_star;
    circuit.opened.N = c.n_opened;
    RecordingCanvas canvas;
    paint(circuit, solve(circuit, empty_solution()), canvas);
    EXPECT_EQ(has_text(canvas, "Sternpunkt \"SPA\"  im Verbraucher A"), c.shows_a);
    EXPECT_EQ(has_text(canvas, "Sternpunkt \"SPB\"  im Verbraucher B"), c.shows_b);
    // The wording is looked up at its fixed position only where the block is expected; for a
    // hidden block, the missing heading is the whole check.
    if (c.shows_a) {
        EXPECT_EQ(text_at(canvas, 670, 483), "Potenzialdifferenz zwischen dem");
    }
    if (c.shows_b) {
        EXPECT_EQ(text_at(canvas, 1044, 509), "und der Klemme  \"N\"  am Generator :");
    }
}

// The second case tells the consumers apart: with four conductors and N opened between A and B,
// A's star point is still tied to the neutral, but B's is cut off and gets its block.
INSTANTIATE_TEST_SUITE_P(Cases, StarPointBlocks,
                         testing::Values(StarPointCase{false, true, true, false, false, false},
                                         StarPointCase{false, true, true, true, false, true},
                                         StarPointCase{true, true, true, false, true, true},
                                         StarPointCase{true, false, true, false, false, true},
                                         StarPointCase{true, true, false, true, true, false},
                                         StarPointCase{false, false, false, true, false, false}));

// Compared as a whole, so the padding in front of the number and the \r line breaks are part of
// what is expected.
const std::string implausible_z_2a =
    "Die eingegebene oder aus Ihren Eingaben berechnete äquivalente Impedanz bei Z_2A \r"
    "hat nur einen Betrag von    0.0005 Ohm.\r\r"
    "Dieser Wert ist zu niederohmig und deutet auf einen Eingabe - Fehler hin.";

TEST(SolvePlausibility, RejectedBranchKeepsPreviousAdmittancesAndSolution)
{
    Circuit circuit = start_up();
    const Solution before = solve(circuit, empty_solution());

    // Index 1 is the second branch, hence Z_2A in the message.
    circuit[ConsumerId::A].star_Z[1] = {0.0005L, 0};
    const Solution after = solve(circuit, before);
    ASSERT_EQ(after.messages.size(), 1u);
    EXPECT_EQ(after.messages[0].branch, "Z_2A");
    EXPECT_EQ(after.messages[0].field, "E_a21");
    EXPECT_EQ(after.messages[0].text, implausible_z_2a);
    const ConsumerAdmittances &now = after.admittances.consumers[0];
    const ConsumerAdmittances &was = before.admittances.consumers[0];
    // Exact equality, because the refused consumer's admittances are to be taken over from the
    // previous solution, not computed again to nearly the same value.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(now.star[k].re, was.star[k].re);
        EXPECT_EQ(now.star[k].im, was.star[k].im);
    }
    // Nothing else in the circuit was changed, so solving with the kept admittances must give the
    // very same potentials.
    for (int node = 0; node < node_count; ++node) {
        EXPECT_EQ(after.node_potential[node].re, before.node_potential[node].re);
        EXPECT_EQ(after.node_potential[node].im, before.node_potential[node].im);
    }
    // The echo shows the rejected impedance.
    RecordingCanvas canvas;
    // The inputs are painted from the circuit and the results from the solution, so after a
    // refusal the canvas shows the new impedance beside the old results.
    paint(circuit, after, canvas);
    EXPECT_EQ(text_at(canvas, 670, 343), "Z_2A =    0.0005 · exp(+j   0.00° )");
}

TEST(SolvePlausibility, ConsumerAMessageComesBeforeConsumerB)
{
    Circuit circuit = start_up();
    // B is spoiled before A, so the order of the messages cannot simply follow the order of the
    // edits.
    circuit[ConsumerId::B].star_Z[2] = {0, 0.0002L};
    // In delta the first branch lies between terminals 1 and 2, which is why the message names
    // Z_12A instead of Z_1A.
    circuit[ConsumerId::A].star = false;
    circuit[ConsumerId::A].delta_Z[0] = {0, 0};
    const Solution solution = solve(circuit, empty_solution());
    ASSERT_EQ(solution.messages.size(), 2u);
    EXPECT_EQ(solution.messages[0].branch, "Z_12A");
    EXPECT_EQ(solution.messages[0].field, "E_a11");
    EXPECT_NE(solution.messages[0].text.find("von    0.0000 Ohm."), std::string::npos);
    EXPECT_EQ(solution.messages[1].branch, "Z_3B");
    // The field named is the branch's first one, although the value set here is the imaginary
    // part.
    EXPECT_EQ(solution.messages[1].field, "E_b31");
}

// Random plausible circuits: resistive-reactive consumers, real or ideal line with
// three or four conductors, conductors between A and B now and then opened.
class RandomCircuits {
public:
    // A fixed seed gives the same run of circuits each time with a given standard library, so a
    // failing round can be repeated. Each call of next carries the sequence on.
    explicit RandomCircuits(unsigned seed) : random_(seed) {}

    Circuit next()
    {
        Circuit circuit = start_up();
        circuit.three_wire = coin_(random_);
        circuit.ideal_line = coin_(random_);
        circuit[ConsumerId::A].star = coin_(random_);
        circuit[ConsumerId::B].star = coin_(random_);
        circuit.display_polar = coin_(random_);
        // Shifting the second draw by 1.5 gives reactances from -1.45 to 1.5, inductive as well as
        // capacitive. Draws inside braces are evaluated from left to right, which keeps the
        // sequence fixed.
        for (Complex *z : {&circuit.Z_L1, &circuit.Z_L2, &circuit.Z_L3, &circuit.Z_N})
            *z = {line_part_(random_), line_part_(random_) - 1.5};
        for (Consumer &consumer : circuit.consumers)
            for (int k = 0; k < 3; ++k) {
                // Both structures are filled whichever one is in use. The resistance of at least
                // 10 ohm keeps each branch far above the magnitudes that are refused, and the
                // power balance test relies on getting no messages.
                consumer.star_Z[k] = {resistance_(random_), reactance_(random_)};
                consumer.delta_Z[k] = {resistance_(random_), reactance_(random_)};
            }
        // The first three are opened in about one circuit out of five, the last in about half of
        // them.
        circuit.opened = {rarely_(random_), rarely_(random_), rarely_(random_), coin_(random_)};
        return circuit;
    }

private:
    std::mt19937 random_;
    std::uniform_real_distribution<double> resistance_{10, 300};
    std::uniform_real_distribution<double> reactance_{-200, 200};
    std::uniform_real_distribution<double> line_part_{0.05, 3};
    std::bernoulli_distribution coin_{0.5};
    std::bernoulli_distribution rarely_{0.2};
};

// Sum of the source powers against the powers taken up by the line impedances and
// both consumers. The connections between A and B (1e10 S closed, 1e-10 S open)
// take up less than 1e-4 VA.
TEST(SolvePowerBalance, SourcesDeliverWhatLineAndConsumersTakeUp)
{
    RandomCircuits random(20240611);
    for (int round = 0; round < 200; ++round) {
        const Circuit circuit = random.next();
        const Solution s = solve(circuit, empty_solution());
        ASSERT_TRUE(s.messages.empty());

        Complex taken{};
        Real scale = 0;
        // Adds up the powers and, separately, their magnitudes. Inductive and capacitive parts may
        // cancel in the sum: +100j and -100j leave 0 in taken but 200 in scale, so the tolerance
        // does not collapse.
        const auto add = [&](Complex power) {
            taken.re += power.re;
            taken.im += power.im;
            scale += std::hypot(power.re, power.im);
        };
        for (const Phasor *line : {&s.S_L1, &s.S_L2, &s.S_L3})
            add(to_rect(line->abs, line->deg));
        // With three conductors there is no neutral conductor whose power could be counted.
        if (!circuit.three_wire)
            add(to_rect(s.S_LN.abs, s.S_LN.deg));
        // Only the structure in use takes up power, so the star or the delta values are added,
        // never both.
        for (const ConsumerId id : consumer_ids)
            for (int k = 0; k < 3; ++k)
                add((circuit[id].star ? s[id].S_star[k] : s[id].S_delta[k]).rect());

        SCOPED_TRACE(round);
        // A scale of 300 VA allows 3e-4 VA, which stays above what the connections between A and B
        // take up.
        EXPECT_NEAR(static_cast<double>(s.S_ges.re), static_cast<double>(taken.re),
                    1e-6 * static_cast<double>(scale));
        EXPECT_NEAR(static_cast<double>(s.S_ges.im), static_cast<double>(taken.im),
                    1e-6 * static_cast<double>(scale));
    }
}

// Flattens a report into its texts in painting order.
std::vector<PlacedText> texts_of(const Report &report)
{
    std::vector<PlacedText> texts;
    // Goes through pointers so that the blocks are not copied, inputs before results. The
    // comparisons further down depend on this order being the same for each report.
    for (const auto *blocks : {&report.inputs, &report.results})
        for (const ReportBlock &block : *blocks)
            texts.insert(texts.end(), block.lines.begin(), block.lines.end());
    return texts;
}

// Solving depends on nothing but the circuit and the previous solution, and painting
// reads a solution without changing it: the window may repaint as often as it likes.
TEST(SolveAndPaint, SolvingIsRepeatableAndPaintingChangesNothing)
{
    RandomCircuits random(20240612);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // A previous solution of another circuit, so that what a circuit leaves alone
        // (the structure not in use, a refused consumer's admittances) is not empty.
        const Solution previous = solve(random.next(), empty_solution());
        Circuit circuit = random.next();
        // Half of the 20 rounds contain a refusal. Rounds 1, 5, 9, 13 and 17 spoil B's branches 1,
        // 2, 0, 1 and 2 by index; rounds 2, 6, 10, 14 and 18 spoil the last branch of A.
        if (round % 4 == 1)
            circuit[ConsumerId::B].Z()[round % 3] = {0.0001L, 0}; // refused
        if (round % 4 == 2)
            circuit[ConsumerId::A].Z()[2] = {0, 0}; // refused

        const Solution first = solve(circuit, previous);
        // Taken before any painting, so the comparison further down would also notice painting
        // that altered later results.
        const Report first_report = make_report(circuit, first);
        RecordingCanvas first_canvas;
        paint_recalculation(circuit, first, first_canvas);

        // The same previous solution as for the first run, not its result; otherwise a refusal's
        // message would be missing and the solutions would differ.
        const Solution second = solve(circuit, previous);
        test::expect_same_solution(second, first);
        EXPECT_EQ(texts_of(make_report(circuit, second)), texts_of(first_report));
        RecordingCanvas second_canvas;
        paint_recalculation(circuit, second, second_canvas);
        EXPECT_EQ(test::describe(second_canvas.ops()), test::describe(first_canvas.ops()));

        // Painting the same solution again paints the same, and solving once more
        // from its own result changes no value; only a refusal's message, told
        // the first time, is not told again.
        RecordingCanvas repaint;
        paint_recalculation(circuit, first, repaint);
        EXPECT_EQ(test::describe(repaint.ops()), test::describe(first_canvas.ops()));
        Solution again = solve(circuit, first);
        EXPECT_TRUE(again.messages.empty());
        EXPECT_EQ(first.messages.size(), round % 4 == 1 || round % 4 == 2 ? 1U : 0U);
        // The messages are the one permitted difference and were checked just above. Copying them
        // over lets the comparison cover the remaining values.
        again.messages = first.messages;
        test::expect_same_solution(again, first);
    }
}

} // namespace
} // namespace kallistor
