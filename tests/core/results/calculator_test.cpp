#include "calculator.h"

#include "painting/report.h"
#include "results_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace kallistor {
namespace {

using test::describe;
using test::expect_same_solution;

// A calculator at start-up with the sources set up, as the window shows itself.
Calculator started()
{
    Calculator calculator;
    calculator.set_up_sources();
    return calculator;
}

TEST(CalculatorRecalculate, SolvesThenPaintsWhatSolveAndPaintGive)
{
    Calculator calculator = started();
    RecordingCanvas canvas;
    const RecalculationResult result = calculator.recalculate(&canvas);
    EXPECT_TRUE(result.messages.empty());
    EXPECT_EQ(result.check_box_red, (std::array<bool, 4>{}));
    EXPECT_FALSE(result.table_lines.has_value());
    EXPECT_EQ(result.captions.a[0], "Z_1A : Real =");
    EXPECT_EQ(result.captions.b[2], "Z_3B : Real =");

    const Solution expected = solve(test::start_up(), empty_solution());
    expect_same_solution(calculator.solution(), expected);
    RecordingCanvas expected_canvas;
    paint_recalculation(calculator.circuit(), expected, expected_canvas);
    EXPECT_EQ(describe(canvas.ops()), describe(expected_canvas.ops()));
}

// A preset stores source 3 at -240 degrees; the echo shows the +120 of the source
// field, painted or not, and the numbers are those of the set-up sources.
TEST(CalculatorRecalculate, AChosenPresetIsEchoedAsTheSourceFieldsShowIt)
{
    const struct {
        SourcePreset preset;
        const char *echo;
    } cases[] = {
        {SourcePreset::volts_230_94, "U_q3 =  230.9401 ·  exp(+j 120.00° )"},
        {SourcePreset::volts_230, "U_q3 =  230.0000 ·  exp(+j 120.00° )"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.echo);
        Calculator calculator = started();
        calculator.choose_preset(c.preset);
        ASSERT_EQ(calculator.circuit().U_q3.deg, -240);
        RecordingCanvas canvas;
        calculator.recalculate(&canvas);
        EXPECT_EQ(calculator.circuit().U_q3.deg, 120);
        EXPECT_EQ(calculator.solution().U_q3.deg, 120);
        std::size_t echoes = 0;
        for (const CanvasOp &op : canvas.texts())
            echoes += op.text == c.echo ? 1 : 0;
        EXPECT_EQ(echoes, 1U);

        Calculator set_up_first = started();
        set_up_first.choose_preset(c.preset);
        set_up_first.set_up_sources();
        set_up_first.recalculate(nullptr);
        expect_same_solution(calculator.solution(), set_up_first.solution());
    }
}

// The free mode's sources are the user's: a recalculation leaves them as stored.
TEST(CalculatorRecalculate, FreeSourcesAreSolvedAsStored)
{
    Circuit circuit = start_up_circuit();
    circuit.preset = SourcePreset::free;
    circuit.U_q2 = {100, -240};
    Calculator calculator(circuit);
    calculator.recalculate(nullptr);
    EXPECT_EQ(calculator.circuit().U_q2.deg, -240);
    EXPECT_EQ(calculator.solution().U_q2.abs, 100);
    EXPECT_EQ(calculator.solution().U_q2.deg, -240);
}

TEST(CalculatorRecalculate, WithoutACanvasSolvesAlikeAndPaintsNothing)
{
    Calculator painted = started();
    Calculator headless = started();
    RecordingCanvas canvas;
    painted.recalculate(&canvas);
    const RecalculationResult result = headless.recalculate(nullptr);
    expect_same_solution(headless.solution(), painted.solution());
    EXPECT_EQ(result.captions.a, EquivalenceCaptions{});
}

TEST(CalculatorRecalculate, RepeatedRecalculationRepaintsTheSameReport)
{
    Calculator calculator = started();
    calculator.open_conductors({.L3 = true});
    RecordingCanvas first;
    calculator.recalculate(&first);
    const Solution solution = calculator.solution();
    RecordingCanvas second;
    calculator.recalculate(&second);
    expect_same_solution(calculator.solution(), solution);
    EXPECT_EQ(describe(second.ops()), describe(first.ops()));
}

TEST(CalculatorRecalculate, StartUpTableLinesWhenRequested)
{
    Calculator calculator = started();
    calculator.set_show_potentials(true);
    RecordingCanvas canvas;
    const RecalculationResult result = calculator.recalculate(&canvas);
    ASSERT_TRUE(result.table_lines.has_value());
    const NodePotentialLines &lines = *result.table_lines;
    EXPECT_EQ(lines[2], "Knoten Nr. 1 : U_ 1 N =  230.0000 V  - j    0.0000 V   =    230.0000 V · "
                        "exp(+j   0.00°)");
    EXPECT_EQ(lines[3], "Knoten Nr. 2 : U_ 2 N = -115.0000 V  - j  199.1858 V   =    230.0000 V · "
                        "exp(-j 120.00°)");
    EXPECT_EQ(lines[11], "Knoten Nr.10 : U_10 N = -115.0000 V  + j  199.1858 V   =    230.0000 V · "
                         "exp(+j 120.00°)");
    // A second recalculation gives the same thirteen lines, painted or not.
    EXPECT_EQ(*calculator.recalculate(&canvas).table_lines, lines);
    EXPECT_EQ(*calculator.recalculate(nullptr).table_lines, lines);
}

TEST(CalculatorRecalculate, OpenedConductorsAreRedAndCarryNoCurrentToB)
{
    Calculator calculator = started();
    EXPECT_EQ(calculator.open_conductors({.L2 = true}),
              (std::array<bool, 4>{false, true, false, false}));
    RecordingCanvas canvas;
    const RecalculationResult result = calculator.recalculate(&canvas);
    EXPECT_EQ(result.check_box_red, (std::array<bool, 4>{false, true, false, false}));
    EXPECT_EQ(calculator.solution().admittances.Y_AB2.re, 1e-10L);
    const Phasor &i_2b = calculator.solution()[ConsumerId::B].I_conductor[1];
    EXPECT_LT(static_cast<double>(std::hypot(i_2b.re, i_2b.im)), 1e-6);

    // With B in delta the N connection is open whatever the box says; the box is red
    // only when it is ticked.
    calculator.switch_structure(ConsumerId::B, false);
    calculator.open_conductors({.N = false});
    const RecalculationResult delta = calculator.recalculate(&canvas);
    EXPECT_EQ(calculator.solution().admittances.Y_ABN.re, 1e-10L);
    EXPECT_FALSE(delta.check_box_red[3]);
    calculator.open_conductors({.N = true});
    EXPECT_TRUE(calculator.recalculate(&canvas).check_box_red[3]);
}

// Enters consumer A's branch 2 as typed rectangular values (input kind 1).
void enter_branch_2_of_a(Calculator &calculator, const char *re)
{
    calculator.start_entry(ConsumerId::A, 1);
    ASSERT_FALSE(calculator.commit("E_a1_21", re).refused());
    calculator.convert(ConsumerId::A);
}

TEST(CalculatorRecalculate, RefusedConsumerKeepsItsAdmittancesUntilItIsPlausibleAgain)
{
    Calculator calculator = started();
    RecordingCanvas canvas;
    calculator.recalculate(&canvas);
    const Solution before = calculator.solution();

    enter_branch_2_of_a(calculator, "0,0005");
    canvas.clear();
    const RecalculationResult refused = calculator.recalculate(&canvas);
    ASSERT_EQ(refused.messages.size(), 1u);
    EXPECT_EQ(refused.messages[0].branch, "Z_2A");
    EXPECT_EQ(refused.messages[0].field, "E_a21");
    EXPECT_EQ(refused.messages[0].text,
              "Die eingegebene oder aus Ihren Eingaben berechnete äquivalente Impedanz bei Z_2A \r"
              "hat nur einen Betrag von    0.0005 Ohm.\r\r"
              "Dieser Wert ist zu niederohmig und deutet auf einen Eingabe - Fehler hin.");
    const Solution &kept = calculator.solution();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(kept.admittances.consumers[0].star[k].re,
                  before.admittances.consumers[0].star[k].re);
        EXPECT_EQ(kept.admittances.consumers[0].star[k].im,
                  before.admittances.consumers[0].star[k].im);
    }
    for (int node = 0; node < node_count; ++node) {
        EXPECT_EQ(kept.node_potential[node].re, before.node_potential[node].re);
        EXPECT_EQ(kept.node_potential[node].im, before.node_potential[node].im);
    }
    EXPECT_EQ(test::text_at(canvas, 670, 343), "Z_2A =    0.0005 · exp(+j   0.00° )");

    enter_branch_2_of_a(calculator, "500");
    EXPECT_TRUE(calculator.recalculate(&canvas).messages.empty());
    EXPECT_NEAR(static_cast<double>(calculator.solution().admittances.consumers[0].star[1].re),
                0.002, 1e-15);
}

// The alert lines painted in consumer A's column, row 1, on red; empty when none.
std::vector<std::string> alerts_of_a(const RecordingCanvas &canvas)
{
    std::vector<std::string> alerts;
    for (const CanvasOp &op : canvas.texts())
        if (op.x1 == 670 && op.y1 >= 388 && op.brush_style == BrushStyle::solid &&
            op.brush_color == colors::red)
            alerts.push_back(op.text);
    return alerts;
}

const std::vector<std::string> no_potentials_header{
    "  POTENTIALE AN DEN NUMMERIERTEN KNOTEN GEGENÜBER DEM (BEZUGS-)PUNKT  N  (KNOTEN 0)",
    std::string(88, '='),
};

// The message box comes with the recalculation that refuses the impedances; the
// alert and the table's notice stay as long as the refusal does, and another refused
// value is told anew. A plausible value brings every result back.
TEST(CalculatorRecalculate, ARefusalIsToldOnceAndShownWhileItStands)
{
    Calculator calculator = started();
    calculator.set_show_potentials(true);
    RecordingCanvas canvas;
    calculator.recalculate(&canvas);

    enter_branch_2_of_a(calculator, "0,0005");
    std::vector<NodePotentialLines> tables;
    for (const std::size_t told : {1u, 0u, 0u}) {
        SCOPED_TRACE(told);
        canvas.clear();
        const RecalculationResult result = calculator.recalculate(&canvas);
        EXPECT_EQ(result.messages.size(), told);
        EXPECT_EQ(alerts_of_a(canvas), (std::vector<std::string>{
                                           "Z_2A zu niederohmig: 0.0005 Ohm",
                                           "keine Ergebnisse (Grenze 0.001 Ohm)",
                                       }));
        EXPECT_EQ(test::text_at(canvas, 670, 343), "Z_2A =    0.0005 · exp(+j   0.00° )");
        EXPECT_FALSE(test::has_text(canvas, "Verbraucher A: Ströme in AMPERE :"));
        EXPECT_FALSE(test::has_text(canvas, "Generator-Ströme in AMPERE :"));
        ASSERT_TRUE(result.table_lines.has_value());
        NodePotentialLines expected = no_potentials_header;
        expected.emplace_back("Keine Knotenpotentiale: Verbraucher A zurückgewiesen, Z_2A zu "
                              "niederohmig: 0.0005 Ohm");
        EXPECT_EQ(*result.table_lines, expected);
        ASSERT_TRUE(calculator.solution()[ConsumerId::A].refusal.has_value());
        EXPECT_FALSE(calculator.solution()[ConsumerId::B].refusal.has_value());
    }

    // Other impedances refused: a new refusal, told again; also unpainted.
    enter_branch_2_of_a(calculator, "0,0002");
    const RecalculationResult other = calculator.recalculate(nullptr);
    ASSERT_EQ(other.messages.size(), 1u);
    EXPECT_EQ(other.messages[0].branch, "Z_2A");
    EXPECT_NE(other.messages[0].text.find("   0.0002 Ohm."), std::string::npos);
    EXPECT_TRUE(calculator.recalculate(nullptr).messages.empty());

    enter_branch_2_of_a(calculator, "500");
    canvas.clear();
    const RecalculationResult accepted = calculator.recalculate(&canvas);
    EXPECT_TRUE(accepted.messages.empty());
    EXPECT_FALSE(calculator.solution().refused());
    EXPECT_TRUE(alerts_of_a(canvas).empty());
    EXPECT_EQ(test::text_at(canvas, 670, 393), "Verbraucher A: Ströme in AMPERE :");
    // The whole report and table of the accepted circuit, as if never refused.
    RecordingCanvas fresh;
    Calculator never_refused(calculator.circuit());
    never_refused.set_show_potentials(true);
    const RecalculationResult expected = never_refused.recalculate(&fresh);
    EXPECT_EQ(describe(canvas.ops()), describe(fresh.ops()));
    ASSERT_TRUE(accepted.table_lines.has_value());
    EXPECT_EQ(*accepted.table_lines, *expected.table_lines);
    EXPECT_EQ(accepted.table_lines->size(), 13u);

    // Refused again after being accepted: told again.
    enter_branch_2_of_a(calculator, "0,0005");
    EXPECT_EQ(calculator.recalculate(nullptr).messages.size(), 1u);
}

// A fresh calculator (the headless one, or a circuit file just read) tells a refusal
// at its first recalculation; both consumers' refusals stand in the solution.
TEST(CalculatorRecalculate, AFreshCalculatorTellsBothRefusalsAtOnce)
{
    Circuit circuit = test::start_up();
    circuit[ConsumerId::A].star_Z[0] = {0, 0};
    circuit[ConsumerId::B].star_Z[1] = {0.0009L, 0};
    Calculator calculator(circuit);
    calculator.set_show_potentials(true);
    const RecalculationResult result = calculator.recalculate(nullptr);
    ASSERT_EQ(result.messages.size(), 2u);
    EXPECT_EQ(calculator.solution()[ConsumerId::A].refusal->message.text, result.messages[0].text);
    EXPECT_EQ(calculator.solution()[ConsumerId::B].refusal->message.text, result.messages[1].text);
    ASSERT_TRUE(result.table_lines.has_value());
    NodePotentialLines expected = no_potentials_header;
    expected.emplace_back(
        "Keine Knotenpotentiale: Verbraucher A zurückgewiesen, Z_1A zu niederohmig: 0.0000 Ohm");
    expected.emplace_back(
        "Keine Knotenpotentiale: Verbraucher B zurückgewiesen, Z_2B zu niederohmig: 0.0009 Ohm");
    EXPECT_EQ(*result.table_lines, expected);
}

TEST(CalculatorRecalculate, ConsumerAMessageComesBeforeConsumerB)
{
    Circuit circuit = test::start_up();
    circuit[ConsumerId::B].star_Z[2] = {0, 0.0002L};
    circuit[ConsumerId::A].star = false;
    circuit[ConsumerId::A].delta_Z[0] = {0, 0};
    Calculator calculator(circuit);
    const RecalculationResult result = calculator.recalculate(nullptr);
    ASSERT_EQ(result.messages.size(), 2u);
    EXPECT_EQ(result.messages[0].field, "E_a11");
    EXPECT_EQ(result.messages[1].field, "E_b31");
}

} // namespace
} // namespace kallistor
