/*
 * Calls recalculate on a CircuitState and a RecordingCanvas and checks what comes back on three
 * ways: texts drawn at fixed positions, derived values written into the state, and the returned
 * messages, table lines and red check boxes. The state is input and output at once, so a second
 * call on the same state starts from the results of the first, and the rejection test relies on
 * this. Texts are looked up by position or by their whole content. The final test generates
 * circuits from a fixed seed and compares the total source power with the power taken up.
 */
#include "results/recalculate.h"

#include "circuit/complex_ops.h"
#include "painting/recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

namespace kallistor {
namespace {

CircuitState start_up_state()
{
    CircuitState state;
    // The start values go in before the angle of source 3, so that the angle set afterwards stands
    // whatever they contain.
    assign_start_values(state);
    state.U_q3.deg = 120; // as the 230 V preset stores it
    return state;
}

// The text drawn at (x, y), or "" when there is none.
std::string text_at(const RecordingCanvas &canvas, int x, int y)
{
    // The first match in the list wins, so a position drawn twice yields the earlier entry. A test
    // that recalculates twice and then reads a text needs canvas.clear() in between.
    for (const CanvasOp &op : canvas.texts())
        if (op.x1 == x && op.y1 == y)
            return op.text;
    return {};
}

bool has_text(const RecordingCanvas &canvas, std::string_view text)
{
    for (const CanvasOp &op : canvas.texts())
        if (op.text == text)
            return true;
    return false;
}

// The figures follow from 230 V across 1 kOhm: 0.23 A and 230 * 0.23 = 52.9 VA per branch. Each
// consumer sums three branches to 158.7 VA, each source feeds one branch of A and one of B with
// 105.8 VA, and all six branches make 317.4 VA. The drawn powers are these values divided by 1000,
// so 52.9 appears as 0.0529.
TEST(Recalculate, StartUpShowsTheWorkedCurrentsAndPowers)
{
    CircuitState state = start_up_state();
    RecordingCanvas canvas;
    const RecalculationResult result = recalculate(state, canvas, {});
    EXPECT_TRUE(result.messages.empty());
    EXPECT_FALSE(result.table_lines.has_value());

    // Consumer A, column 2: currents from y 413, powers from y 661.
    const std::string i_1a = text_at(canvas, 670, 413);
    // Only the first 16 and the last 10 bytes are compared, which leaves out the sign in front of
    // the angle: it is zero here, and rounding may tip it either way. The degree sign counts as
    // two bytes in UTF-8.
    EXPECT_EQ(i_1a.substr(0, 16), "I_1A =    0.2300");
    EXPECT_EQ(i_1a.substr(i_1a.size() - 10), "  0.00° )");
    EXPECT_EQ(text_at(canvas, 670, 428), "I_2A =    0.2300· exp(-j 120.00° )");
    EXPECT_EQ(text_at(canvas, 670, 443), "I_3A =    0.2300· exp(+j 120.00° )");
    for (int y : {661, 676, 691})
        EXPECT_NE(text_at(canvas, 670, y).find("=    0.0529 · exp("), std::string::npos) << y;
    EXPECT_NE(text_at(canvas, 670, 706).find("S_Ages=    0.1587 · exp("), std::string::npos);
    // Consumer B likewise.
    EXPECT_NE(text_at(canvas, 1044, 706).find("S_Bges=    0.1587 · exp("), std::string::npos);

    // Source powers in column 0.
    EXPECT_NE(text_at(canvas, 21, 498).find("S_ges =    0.3174 · exp("), std::string::npos);
    for (int y : {668, 683, 698})
        EXPECT_NE(text_at(canvas, 21, y).find("=    0.1058 · exp("), std::string::npos) << y;

    // The state holds the power in VA, not the thousandth that is drawn. The casts are there
    // because EXPECT_NEAR compares in double.
    EXPECT_NEAR(static_cast<double>(state.S_Z1A.abs), 52.9, 1e-6);
    EXPECT_NEAR(static_cast<double>(state.S_ges.re), 317.4, 1e-5);
    // The three conductor currents are equal and 120 degrees apart, so they cancel in the neutral.
    // Only rounding and the substitute admittances can leave a remainder, hence a bound instead of
    // zero.
    EXPECT_LT(static_cast<double>(state.I_N.abs), 1e-6);
}

TEST(Recalculate, StartUpTableLinesWhenRequested)
{
    CircuitState state = start_up_state();
    // The table lines are returned only with this flag set; the test above leaves it alone and
    // gets an empty optional.
    state.show_potentials = true;
    RecordingCanvas canvas;
    const RecalculationResult result = recalculate(state, canvas, {});
    ASSERT_TRUE(result.table_lines.has_value());
    const NodePotentialLines &lines = *result.table_lines;
    // Node n stands at index n + 1, so node 1 is lines[2] and node 10 is lines[11]. At -120
    // degrees, 230 V gives 230 * cos = -115 V and 230 * sin = -199.1858 V.
    EXPECT_EQ(lines[2], "Knoten Nr. 1 : U_ 1 N =  230.0000 V  - j    0.0000 V   =    230.0000 V · "
                        "exp(+j   0.00°)");
    EXPECT_EQ(lines[3], "Knoten Nr. 2 : U_ 2 N = -115.0000 V  - j  199.1858 V   =    230.0000 V · "
                        "exp(-j 120.00°)");
    EXPECT_EQ(lines[11], "Knoten Nr.10 : U_10 N = -115.0000 V  + j  199.1858 V   =    230.0000 V · "
                         "exp(+j 120.00°)");
    // A second recalculation gives the same thirteen lines.
    EXPECT_EQ(*recalculate(state, canvas, {}).table_lines, lines);
}

TEST(Recalculate, DerivesLinePolarFormsAndSubstituteAdmittances)
{
    CircuitState state = start_up_state();
    // Only the rectangular part is entered; the polar part stays zero until recalculate derives
    // it.
    state.Z_N = {3, 4, 0, 0};
    RecordingCanvas canvas;
    recalculate(state, canvas, {});
    // An ideal conductor is calculated as 1e-10 ohm, not zero, so that its admittance stays finite
    // at 1e10 S.
    EXPECT_EQ(state.Z_N.abs, 1e-10L); // ideal four-conductor line
    EXPECT_EQ(state.Y_L1.re, 1e10L);

    state.three_wire = true;
    recalculate(state, canvas, {});
    // Without a neutral the values swap: 1e10 ohm and 1e-10 S stand for the absent conductor, and
    // the entered 3 + j4 is not used.
    EXPECT_EQ(state.Z_N.abs, 1e10L);
    EXPECT_EQ(state.Z_N.deg, 0);
    EXPECT_EQ(state.Y_N.re, 1e-10L);

    state.three_wire = false;
    state.ideal_line = false;
    // A pure reactance has no real part to divide by, so its angle must still come out as exactly
    // a quarter turn, negative for -j2.
    state.Z_L2 = {0, -2, 0, 0};
    recalculate(state, canvas, {});
    // Z_N is not entered again, so this also shows that 3 + j4 outlived the two substitutions. Its
    // magnitude is 5, and 1 / (3 + j4) = (3 - j4) / 25 = 0.12 - j0.16.
    EXPECT_NEAR(static_cast<double>(state.Z_N.abs), 5, 1e-12);
    EXPECT_NEAR(static_cast<double>(state.Z_L2.deg), -90, 1e-12);
    EXPECT_NEAR(static_cast<double>(state.Y_N.re), 0.12, 1e-12);
    EXPECT_NEAR(static_cast<double>(state.Y_N.im), -0.16, 1e-12);
}

TEST(Recalculate, OpenedConductorsAreRedAndCarryNoCurrentToB)
{
    CircuitState state = start_up_state();
    RecordingCanvas canvas;
    const RecalculationResult result = recalculate(state, canvas, {.L2 = true});
    // The boxes are in the order L1, L2, L3, N, so index 3 below is the neutral's.
    EXPECT_EQ(result.check_box_red, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(state.Y_AB2.re, 1e-10L);
    EXPECT_LT(static_cast<double>(std::hypot(state.I_2B.re, state.I_2B.im)), 1e-6);

    // With B in delta the N connection is open whatever the box says; the box is red.
    state.consumer_b_star = false;
    const RecalculationResult delta = recalculate(state, canvas, {.N = false});
    EXPECT_EQ(state.Y_ABN.re, 1e-10L);
    // The admittance depends on the box and on B's connection, the colour on the box alone: in
    // delta with N unticked the connection is open, yet the box is not red.
    EXPECT_FALSE(delta.check_box_red[3]);
    EXPECT_TRUE(recalculate(state, canvas, {.N = true}).check_box_red[3]);
}

TEST(Recalculate, SourceVoltageChangeIsUsedAtOnce)
{
    CircuitState state = start_up_state();
    RecordingCanvas canvas;
    recalculate(state, canvas, {});
    // Only the magnitude changes, while the rectangular part still dates from the previous call.
    // It has to be derived anew before solving: 100 V across 1 kOhm gives 0.1 A, a stale 230 V
    // would give 0.23 A.
    state.U_q1.abs = 100;
    recalculate(state, canvas, {});
    EXPECT_NEAR(static_cast<double>(state.I_1A.abs), 0.1, 1e-9);
}

// The cases pin two conditions. A's block appears with three conductors and A in star, whatever
// n_opened says. B's block appears with B in star and either three conductors or N opened. The
// second case separates them: with four conductors and N opened, B's block is drawn and A's is
// not.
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
    CircuitState state = start_up_state();
    state.three_wire = c.three_wire;
    state.consumer_a_star = c.a_star;
    state.consumer_b_star = c.b_star;
    RecordingCanvas canvas;
    recalculate(state, canvas, {.N = c.n_opened});
    EXPECT_EQ(has_text(canvas, "Sternpunkt \"SPA\"  im Verbraucher A"), c.shows_a);
    EXPECT_EQ(has_text(canvas, "Sternpunkt \"SPB\"  im Verbraucher B"), c.shows_b);
    if (c.shows_a) {
        EXPECT_EQ(text_at(canvas, 670, 483), "Potenzialdifferenz zwischen dem");
    }
    if (c.shows_b) {
        EXPECT_EQ(text_at(canvas, 1044, 509), "und der Klemme  \"N\"  am Generator :");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StarPointBlocks,
                         testing::Values(StarPointCase{false, true, true, false, false, false},
                                         StarPointCase{false, true, true, true, false, true},
                                         StarPointCase{true, true, true, false, true, true},
                                         StarPointCase{true, false, true, false, false, true},
                                         StarPointCase{true, true, false, true, true, false},
                                         StarPointCase{false, false, false, true, false, false}));

// Lines are separated by a lone \r, and a doubled one leaves a blank line. The tests compare the
// text byte for byte.
const std::string implausible_z_2a =
    "Die eingegebene oder aus Ihren Eingaben berechnete äquivalente Impedanz bei Z_2A \r"
    "hat nur einen Betrag von    0.0005 Ohm.\r\r"
    "Dieser Wert ist zu niederohmig und deutet auf einen Eingabe - Fehler hin.";

TEST(RecalculatePlausibility, RejectedBranchKeepsPreviousAdmittancesAndSolution)
{
    CircuitState state = start_up_state();
    RecordingCanvas canvas;
    // This first run supplies the admittances and node potentials that the rejected input must
    // leave in place; without it there would be no earlier solution to compare with.
    recalculate(state, canvas, {});
    const CircuitState before = state;

    state.Z_2A = {0.0005L, 0, 0, 0};
    // Drops the texts of the first run, so that the echo checked at the end can only come from the
    // second.
    canvas.clear();
    const RecalculationResult result = recalculate(state, canvas, {});
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].branch, "Z_2A");
    EXPECT_EQ(result.messages[0].field, "E_a21");
    EXPECT_EQ(result.messages[0].text, implausible_z_2a);
    // Exact equality on all three branches: one rejected impedance holds back the admittances of
    // the whole consumer, not just its own.
    for (int k = 0; k < 3; ++k) {
        const Complex now = state.*consumer_a_members.star_Y[k];
        const Complex was = before.*consumer_a_members.star_Y[k];
        EXPECT_EQ(now.re, was.re);
        EXPECT_EQ(now.im, was.im);
    }
    for (int node = 0; node < node_count; ++node) {
        EXPECT_EQ(state.node_potential[node].re, before.node_potential[node].re);
        EXPECT_EQ(state.node_potential[node].im, before.node_potential[node].im);
    }
    // The echo shows the rejected impedance.
    EXPECT_EQ(text_at(canvas, 670, 343), "Z_2A =    0.0005 · exp(+j   0.00° )");
}

TEST(RecalculatePlausibility, ConsumerAMessageComesBeforeConsumerB)
{
    CircuitState state = start_up_state();
    // A reactance alone is too small as well, since the check goes by magnitude: |j0.0002| =
    // 0.0002 ohm.
    state.Z_3B = {0, 0.0002L, 0, 0};
    // A is put in delta so that Z_12A is a branch in use. B's fault is entered first, yet A's
    // message must come first.
    state.consumer_a_star = false;
    state.Z_12A = {0, 0, 0, 0};
    RecordingCanvas canvas;
    const RecalculationResult result = recalculate(state, canvas, {});
    ASSERT_EQ(result.messages.size(), 2u);
    EXPECT_EQ(result.messages[0].branch, "Z_12A");
    EXPECT_EQ(result.messages[0].field, "E_a11");
    EXPECT_NE(result.messages[0].text.find("von    0.0000 Ohm."), std::string::npos);
    EXPECT_EQ(result.messages[1].branch, "Z_3B");
    EXPECT_EQ(result.messages[1].field, "E_b31");
}

// Sum of the source powers against the powers taken up by the line impedances and
// both consumers. The connections between A and B (1e10 S closed, 1e-10 S open)
// take up less than 1e-4 VA.
TEST(RecalculatePowerBalance, SourcesDeliverWhatLineAndConsumersTakeUp)
{
    // The fixed seed repeats the same circuits on every run with one standard library. The
    // distributions are not specified exactly, so another library may produce different ones.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> resistance(10, 300);
    std::uniform_real_distribution<double> reactance(-200, 200);
    std::uniform_real_distribution<double> line_part(0.05, 3);
    std::bernoulli_distribution coin(0.5);
    std::bernoulli_distribution rarely(0.2);

    for (int round = 0; round < 200; ++round) {
        CircuitState state = start_up_state();
        state.three_wire = coin(random);
        state.ideal_line = coin(random);
        state.consumer_a_star = coin(random);
        state.consumer_b_star = coin(random);
        state.display_polar = coin(random);
        // The reactive part ranges from -1.45 to 1.5 ohm, so lines may be capacitive or inductive.
        // Braces evaluate from left to right, which keeps the order of draws fixed.
        for (Phasor *z : {&state.Z_L1, &state.Z_L2, &state.Z_L3, &state.Z_N})
            *z = {line_part(random), line_part(random) - 1.5, 0, 0};
        for (const ConsumerMembers *consumer : {&consumer_a_members, &consumer_b_members})
            for (int k = 0; k < 3; ++k) {
                // Star and delta values are both drawn whichever is in use, so the number of
                // values requested per round does not depend on the connection.
                state.*consumer->star_Z[k] = {resistance(random), reactance(random), 0, 0};
                state.*consumer->delta_Z[k] = {resistance(random), reactance(random), 0, 0};
            }
        const OpenedConductors opened{rarely(random), rarely(random), rarely(random), coin(random)};
        RecordingCanvas canvas;
        // A rejected branch would keep older admittances, and the balance would then describe a
        // circuit other than the one entered. Resistances of at least 10 ohm keep the inputs
        // plausible.
        ASSERT_TRUE(recalculate(state, canvas, opened).messages.empty());

        Complex taken{};
        Real scale = 0;
        // The scale adds magnitudes, because inductive and capacitive parts can cancel in the sum
        // itself. With 1000 VA in total the balance may be off by 0.001 VA.
        const auto add = [&](Complex s) {
            taken.re += s.re;
            taken.im += s.im;
            scale += std::hypot(s.re, s.im);
        };
        for (const Phasor *line : {&state.S_L1, &state.S_L2, &state.S_L3})
            add(to_rect(line->abs, line->deg));
        // With three conductors there is no neutral to take up power, so S_LN is left out.
        if (!state.three_wire)
            add(to_rect(state.S_LN.abs, state.S_LN.deg));
        // Each consumer's table holds member pointers: its star flag picks either the star or the
        // delta powers, since only the connected branches count.
        for (const ConsumerMembers *consumer : {&consumer_a_members, &consumer_b_members})
            for (int k = 0; k < 3; ++k)
                add((state.*(state.*consumer->star ? consumer->S_star[k] : consumer->S_delta[k]))
                        .rect());

        SCOPED_TRACE(round);
        EXPECT_NEAR(static_cast<double>(state.S_ges.re), static_cast<double>(taken.re),
                    1e-6 * static_cast<double>(scale));
        EXPECT_NEAR(static_cast<double>(state.S_ges.im), static_cast<double>(taken.im),
                    1e-6 * static_cast<double>(scale));
    }
}

} // namespace
} // namespace kallistor
