#include "entry/source_presets.h"

namespace kallistor {

namespace {

constexpr Real closed_connection = 1e10L;  // S
constexpr Real opened_connection = 1e-10L; // S

void store_preset(CircuitState &state, Real volts, Real angle_3)
{
    state.U_q1.abs = volts;
    state.U_q2.abs = volts;
    state.U_q3.abs = volts;
    state.U_q1.deg = 0;
    state.U_q2.deg = -120;
    state.U_q3.deg = angle_3;
}

Complex connection(bool opened)
{
    return {opened ? opened_connection : closed_connection, 0};
}

} // namespace

void select_source_preset(CircuitState &state, SourcePreset preset)
{
    state.sources_230 = preset == SourcePreset::volts_230;
    state.sources_230_94 = preset == SourcePreset::volts_230_94;
    state.sources_free = preset == SourcePreset::free;
    if (preset == SourcePreset::volts_230)
        store_preset(state, preset_230_volts, -240);
    else if (preset == SourcePreset::volts_230_94)
        store_preset(state, preset_230_94_volts, -240);
}

SourcePreset source_preset(const CircuitState &state)
{
    if (state.sources_230)
        return SourcePreset::volts_230;
    if (state.sources_230_94)
        return SourcePreset::volts_230_94;
    return SourcePreset::free;
}

bool apply_source_preset(CircuitState &state)
{
    if (state.sources_230)
        store_preset(state, preset_230_volts, 120);
    else if (state.sources_230_94)
        store_preset(state, preset_230_94_volts, 120);
    return state.sources_free;
}

void zero_ideal_line_impedances(CircuitState &state)
{
    if (!state.ideal_line)
        return;
    for (Phasor *z : {&state.Z_L1, &state.Z_L2, &state.Z_L3})
        z->set_rect({0, 0});
    if (!state.three_wire)
        state.Z_N.set_rect({0, 0});
}

std::array<bool, 4> apply_opened_conductors(CircuitState &state, const OpenedConductors &opened)
{
    state.Y_AB1 = connection(opened.L1);
    state.Y_AB2 = connection(opened.L2);
    state.Y_AB3 = connection(opened.L3);
    state.Y_ABN = connection(opened.N);
    if (opened.L1 && opened.L2 && opened.L3)
        state.consumer_b_entered = true;
    return {opened.L1, opened.L2, opened.L3, opened.N};
}

} // namespace kallistor
