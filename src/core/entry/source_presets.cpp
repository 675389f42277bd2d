#include "entry/source_presets.h"

namespace kallistor {

namespace {

void store_preset(Circuit &circuit, Real volts, Real angle_3)
{
    circuit.U_q1 = {volts, 0};
    circuit.U_q2 = {volts, -120};
    circuit.U_q3 = {volts, angle_3};
}

} // namespace

void select_source_preset(Circuit &circuit, SourcePreset preset)
{
    circuit.preset = preset;
    if (preset == SourcePreset::volts_230)
        store_preset(circuit, preset_230_volts, -240);
    else if (preset == SourcePreset::volts_230_94)
        store_preset(circuit, preset_230_94_volts, -240);
}

bool apply_source_preset(Circuit &circuit)
{
    if (circuit.preset == SourcePreset::volts_230)
        store_preset(circuit, preset_230_volts, 120);
    else if (circuit.preset == SourcePreset::volts_230_94)
        store_preset(circuit, preset_230_94_volts, 120);
    return circuit.preset == SourcePreset::free;
}

void zero_ideal_line_impedances(Circuit &circuit)
{
    if (!circuit.ideal_line)
        return;
    circuit.Z_L1 = {};
    circuit.Z_L2 = {};
    circuit.Z_L3 = {};
    if (!circuit.three_wire)
        circuit.Z_N = {};
}

std::array<bool, 4> apply_opened_conductors(Circuit &circuit, const OpenedConductors &opened)
{
    circuit.opened = opened;
    if (opened.L1 && opened.L2 && opened.L3)
        circuit[ConsumerId::B].entered = true;
    return {opened.L1, opened.L2, opened.L3, opened.N};
}

} // namespace kallistor
