#include "entry/source_presets.h"

#include "calculator.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <utility>

namespace kallistor {
namespace {

void expect_sources(const Circuit &circuit, Real volts, const std::array<Real, 3> &degrees)
{
    const std::array<const Polar *, 3> sources{&circuit.U_q1, &circuit.U_q2, &circuit.U_q3};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sources[k]->abs, volts) << "U_q" << k + 1;
        EXPECT_EQ(sources[k]->deg, degrees[k]) << "U_q" << k + 1;
    }
}

// Values the free mode may have taken from the user; a preset replaces them.
Circuit circuit_with_typed_sources()
{
    Circuit circuit = start_up_circuit();
    circuit.preset = SourcePreset::free;
    circuit.U_q1 = {100, 30};
    circuit.U_q2 = {200, -90};
    circuit.U_q3 = {5, -240};
    return circuit;
}

TEST(SourcePresets, APresetStoresItsMagnitudeAndTheSetUpRewritesSourceThreeAsPlus120)
{
    const struct {
        SourcePreset preset;
        Real volts;
    } cases[] = {{SourcePreset::volts_230, 230.0L}, {SourcePreset::volts_230_94, 230.9401L}};
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.preset));
        Circuit circuit = circuit_with_typed_sources();

        select_source_preset(circuit, c.preset);
        EXPECT_EQ(circuit.preset, c.preset);
        expect_sources(circuit, c.volts, {0, -120, -240});

        EXPECT_FALSE(apply_source_preset(circuit)); // the fields are not editable
        expect_sources(circuit, c.volts, {0, -120, 120});

        // While the preset is in force every set-up restores it, whatever else wrote.
        circuit.U_q2 = {17, 45};
        EXPECT_FALSE(apply_source_preset(circuit));
        expect_sources(circuit, c.volts, {0, -120, 120});
    }
}

TEST(SourcePresets, FreeModeStartsFromTheValuesLastInForceAndKeepsThem)
{
    Circuit circuit = start_up_circuit();
    select_source_preset(circuit, SourcePreset::volts_230_94);
    apply_source_preset(circuit);

    select_source_preset(circuit, SourcePreset::free);
    EXPECT_EQ(circuit.preset, SourcePreset::free);
    expect_sources(circuit, 230.9401L, {0, -120, 120});

    circuit.U_q1 = {12, 34};                   // as the source fields store it
    EXPECT_TRUE(apply_source_preset(circuit)); // the fields are editable
    EXPECT_EQ(circuit.U_q1.abs, 12);
    EXPECT_EQ(circuit.U_q1.deg, 34);
    EXPECT_EQ(circuit.U_q3.deg, 120);
}

TEST(LineSetUp, AnIdealLineZeroesTheNeutralConductorOnlyWithFourConductors)
{
    const struct {
        bool ideal_line;
        bool three_wire;
        bool outer_zeroed;
        bool neutral_zeroed;
    } cases[] = {
        {true, false, true, true},
        {true, true, true, false}, // the neutral impedance survives three conductors
        {false, false, false, false},
        {false, true, false, false},
    };
    const Complex typed_outer{5, 3};
    const Complex typed_neutral{2.5L, -1.5L};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "ideal " << c.ideal_line << ", three wire " << c.three_wire);
        Circuit circuit = start_up_circuit();
        circuit.ideal_line = c.ideal_line;
        circuit.three_wire = c.three_wire;
        circuit.Z_L1 = circuit.Z_L2 = circuit.Z_L3 = typed_outer;
        circuit.Z_N = typed_neutral;

        zero_ideal_line_impedances(circuit);

        for (const Complex *z : {&circuit.Z_L1, &circuit.Z_L2, &circuit.Z_L3}) {
            EXPECT_EQ(z->re, c.outer_zeroed ? 0 : typed_outer.re);
            EXPECT_EQ(z->im, c.outer_zeroed ? 0 : typed_outer.im);
        }
        EXPECT_EQ(circuit.Z_N.re, c.neutral_zeroed ? 0 : typed_neutral.re);
        EXPECT_EQ(circuit.Z_N.im, c.neutral_zeroed ? 0 : typed_neutral.im);
    }
}

// The user's steps on the line groups: going ideal zeroes the impedances (as the
// set-up of the line fields does after every choice), going real brings back what
// was typed, the neutral conductor's impedance included.
TEST(LineSetUp, TheTypedImpedancesComeBackWhenTheLineIsRealAgain)
{
    const Complex typed_L1{5, 3};
    const Complex typed_L3{1, -2};
    const Complex typed_N{2.5L, -1.5L};
    const struct {
        const char *step;
        bool ideal;
        bool three_wire;
        Complex L1, L2, L3, N; // in force afterwards, ohm
    } steps[] = {
        {"ideal", true, false, {}, {}, {}, {}},
        {"real again", false, false, typed_L1, {}, typed_L3, typed_N},
        {"three conductors", false, true, typed_L1, {}, typed_L3, typed_N},
        {"ideal with three", true, true, {}, {}, {}, typed_N},
        {"four on the ideal line", true, false, {}, {}, {}, {}},
        {"real with four", false, false, typed_L1, {}, typed_L3, typed_N},
        {"real chosen again", false, false, typed_L1, {}, typed_L3, typed_N},
    };
    Circuit circuit = start_up_circuit();
    set_line_ideal(circuit, false);
    circuit.Z_L1 = typed_L1; // as the line fields store them
    circuit.Z_L3 = typed_L3;
    circuit.Z_N = typed_N;
    for (const auto &step : steps) {
        SCOPED_TRACE(step.step);
        set_line_ideal(circuit, step.ideal);
        circuit.three_wire = step.three_wire;
        zero_ideal_line_impedances(circuit);
        EXPECT_EQ(circuit.ideal_line, step.ideal);
        const std::array<std::pair<const Complex *, Complex>, 4> expected{{
            {&circuit.Z_L1, step.L1},
            {&circuit.Z_L2, step.L2},
            {&circuit.Z_L3, step.L3},
            {&circuit.Z_N, step.N},
        }};
        for (std::size_t k = 0; k < expected.size(); ++k) {
            EXPECT_EQ(expected[k].first->re, expected[k].second.re) << "conductor " << k;
            EXPECT_EQ(expected[k].first->im, expected[k].second.im) << "conductor " << k;
        }
    }
}

// Values typed on a real line, changed after a spell of the ideal line: the later
// values are the ones kept the next time.
TEST(LineSetUp, EachSwitchToIdealKeepsTheValuesThenInForce)
{
    Circuit circuit = start_up_circuit();
    set_line_ideal(circuit, false);
    circuit.Z_L2 = {7, 1};
    set_line_ideal(circuit, true);
    zero_ideal_line_impedances(circuit);
    set_line_ideal(circuit, true); // chosen again: the zeros are not kept
    zero_ideal_line_impedances(circuit);
    set_line_ideal(circuit, false);
    EXPECT_EQ(circuit.Z_L2.re, 7);
    circuit.Z_L2 = {0.5L, 0};
    set_line_ideal(circuit, true);
    zero_ideal_line_impedances(circuit);
    EXPECT_EQ(circuit.Z_L2.re, 0);
    set_line_ideal(circuit, false);
    EXPECT_EQ(circuit.Z_L2.re, 0.5L);
    EXPECT_EQ(circuit.Z_L2.im, 0);
}

TEST(OpenedConductors, TheCircuitTakesTheBoxesAndEachOpenedBoxTurnsRed)
{
    const OpenedConductors cases[] = {
        {},
        {true, false, false, false},
        {false, true, false, true},
        {false, false, true, false},
        {false, false, false, true},
        {true, true, true, true},
    };
    for (const OpenedConductors &opened : cases) {
        Circuit circuit = start_up_circuit();
        const std::array<bool, 4> red = apply_opened_conductors(circuit, opened);
        EXPECT_EQ(circuit.opened, opened);
        EXPECT_EQ(red, (std::array<bool, 4>{opened.L1, opened.L2, opened.L3, opened.N}));
    }
}

// Consumer B cut off from the generator by all three outer conductors no longer
// holds the calculation back; the neutral conductor does not cut B off, and closing
// one of the three again makes the unfinished B unfinished again.
TEST(OpenedConductors, AllThreeOuterConductorsOpenedMakeConsumerBEntered)
{
    const struct {
        OpenedConductors opened;
        bool b_entered;
    } steps[] = {
        {{true, false, false, false}, false},
        {{true, false, true, true}, false},
        {{true, true, true, false}, true},
        {{true, true, true, true}, true},
        {{false, true, true, false}, false},
        {{true, true, true, false}, true},
        {{}, false},
    };
    Circuit circuit = start_up_circuit();
    circuit[ConsumerId::B].entered = false; // an entry of B is running
    circuit[ConsumerId::A].entered = false;
    for (const auto &step : steps) {
        apply_opened_conductors(circuit, step.opened);
        EXPECT_EQ(circuit[ConsumerId::B].entered, step.b_entered);
        EXPECT_FALSE(circuit[ConsumerId::A].entered); // A stays connected to the generator
    }
}

// Whether B was entered before the cut-off decides what closing a conductor does;
// B's own entry, conversion or structure switch during the cut-off counts as B's.
TEST(OpenedConductors, ClosingAConductorReturnsBToTheStateItHadOfItsOwn)
{
    const OpenedConductors all{true, true, true, false};
    const OpenedConductors L2_closed{true, false, true, false};
    const struct {
        const char *name;
        bool entered_before;
        std::function<void(Calculator &)> during_cut_off;
        bool entered_after_closing;
    } cases[] = {
        {"entered before", true, [](Calculator &) {}, true},
        {"unfinished before", false, [](Calculator &) {}, false},
        {"finished during the cut-off", false, [](Calculator &c) { c.convert(ConsumerId::B); },
         true},
        {"entry started during the cut-off", true,
         [](Calculator &c) { c.start_entry(ConsumerId::B, 1); }, false},
        {"started and finished during the cut-off", false,
         [](Calculator &c) {
             c.start_entry(ConsumerId::B, 3);
             c.convert(ConsumerId::B);
         },
         true},
        {"structure switched during the cut-off", true,
         [](Calculator &c) { c.switch_structure(ConsumerId::B, false); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Calculator calculator;
        if (!c.entered_before)
            calculator.start_entry(ConsumerId::B, 1);
        ASSERT_EQ(calculator.circuit()[ConsumerId::B].entered, c.entered_before);
        calculator.open_conductors(all);
        EXPECT_TRUE(calculator.circuit()[ConsumerId::B].entered);
        c.during_cut_off(calculator);
        calculator.open_conductors(L2_closed);
        EXPECT_EQ(calculator.circuit()[ConsumerId::B].entered, c.entered_after_closing);
    }
}

} // namespace
} // namespace kallistor
