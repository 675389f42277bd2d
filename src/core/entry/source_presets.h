#pragma once

#include "painting/diagram.h"
#include "circuit/circuit_state.h"

#include <array>

namespace kallistor {

// The choices of the supply radio group, in the order of its items.
enum class SourcePreset : int {
    volts_230 = 0,    // "230,00 V"
    volts_230_94 = 1, // "230,94 V"
    free = 2,         // "Speziell": the six source fields are editable
};

// Magnitude of each source under a preset, V. 230.9401 is the decimal number the
// preset names, not 400 / sqrt(3).
inline constexpr Real preset_230_volts = 230.0L;
inline constexpr Real preset_230_94_volts = 230.9401L;

// Makes `preset` the one preset in force (exactly one of sources_230,
// sources_230_94, sources_free is true afterwards). A preset also stores its
// magnitude in all three sources at 0, -120 and -240 degrees; the free mode keeps
// the values last in force, so it starts from them.
void select_source_preset(CircuitState &state, SourcePreset preset);

// The preset in force, read from the flags.
[[nodiscard]] SourcePreset source_preset(const CircuitState &state);

// What every set-up of the source fields does to the state. Under a preset it
// writes the preset's magnitude at 0, -120 and +120 degrees (the same phasors as
// -240; source 3 is stored as +120 from here on), so while a preset is in force no
// other path can change the sources. The free mode leaves them alone. Returns true
// when the source fields are editable, i.e. in the free mode.
bool apply_source_preset(CircuitState &state);

// Zeroes the line impedances of an ideal line, ohm: Z_L1, Z_L2, Z_L3 always, Z_N
// only with four conductors, so that the neutral conductor's impedance survives a
// spell of three conductors. A real line keeps what was typed. Only re and im are
// written; the polar forms are derived by the next recalculation.
void zero_ideal_line_impedances(CircuitState &state);

// Sets the connections between consumer A and consumer B from the opened
// conductors: Y_AB1, Y_AB2, Y_AB3, Y_ABN are 1e-10 S when opened and 1e10 S when
// closed. With L1, L2 and L3 all opened consumer B is cut off from the generator,
// so an unfinished entry of B no longer holds the calculation back and B counts as
// entered; closing a conductor again never takes that back. Returns for L1, L2, L3,
// N whether the conductor's check box is red (opened) rather than white.
std::array<bool, 4> apply_opened_conductors(CircuitState &state, const OpenedConductors &opened);

} // namespace kallistor
