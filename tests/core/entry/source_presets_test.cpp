#include "entry/source_presets.h"

#include <gtest/gtest.h>

#include <array>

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
// a conductor again does not take it back.
TEST(OpenedConductors, AllThreeOuterConductorsOpenedMakeConsumerBEntered)
{
    const struct {
        OpenedConductors opened;
        bool b_entered;
    } steps[] = {
        {{true, false, false, false}, false},
        {{true, false, true, true}, false},
        {{true, true, true, false}, true},
        {{false, true, true, false}, true},
        {{}, true},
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

} // namespace
} // namespace kallistor
