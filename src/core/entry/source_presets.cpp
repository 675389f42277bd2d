/*
 * Applies the choices for sources and line to the circuit: voltage presets, an ideal line and
 * opened conductors. None of the functions recalculates. set_line_ideal has to save the typed line
 * impedances before zero_ideal_line_impedances clears them.
 */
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

// Writes 120, the same phase as the -240 of select_source_preset. Returns true when the sources
// are free and were left alone.
bool apply_source_preset(Circuit &circuit)
{
    if (circuit.preset == SourcePreset::volts_230)
        store_preset(circuit, preset_230_volts, 120);
    else if (circuit.preset == SourcePreset::volts_230_94)
        store_preset(circuit, preset_230_94_volts, 120);
    return circuit.preset == SourcePreset::free;
}

void set_line_ideal(Circuit &circuit, bool ideal)
{
    // A repeated call with true would otherwise save the zeroed impedances over the typed ones.
    if (ideal == circuit.ideal_line)
        return;
    std::array<Complex *, 4> line{&circuit.Z_L1, &circuit.Z_L2, &circuit.Z_L3, &circuit.Z_N};
    for (std::size_t k = 0; k < line.size(); ++k) {
        if (ideal)
            circuit.typed_line_Z[k] = *line[k];
        else
            *line[k] = circuit.typed_line_Z[k];
    }
    circuit.ideal_line = ideal;
}

void zero_ideal_line_impedances(Circuit &circuit)
{
    if (!circuit.ideal_line)
        return;
    circuit.Z_L1 = {};
    circuit.Z_L2 = {};
    circuit.Z_L3 = {};
    // In a three-wire circuit Z_N keeps its value.
    if (!circuit.three_wire)
        circuit.Z_N = {};
}

std::array<bool, 4> apply_opened_conductors(Circuit &circuit, const OpenedConductors &opened)
{
    circuit.opened = opened;
    Consumer &b = circuit[ConsumerId::B];
    // With all three lines open B counts as entered. The flag records that this was automatic, so
    // reconnecting a line does not undo a real entry.
    const bool cut_off = opened.L1 && opened.L2 && opened.L3;
    if (cut_off && !b.entered) {
        b.entered = true;
        b.entered_by_cut_off = true;
    } else if (!cut_off && b.entered_by_cut_off) {
        b.entered = false;
        b.entered_by_cut_off = false;
    }
    return {opened.L1, opened.L2, opened.L3, opened.N};
}

} // namespace kallistor
