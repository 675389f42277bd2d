#pragma once

#include "circuit/circuit.h"

#include <array>

namespace kallistor {

// Magnitude of each source under a preset, V. 230.9401 is the decimal number the
// preset names, not 400 / sqrt(3).
inline constexpr Real preset_230_volts = 230.0L;
inline constexpr Real preset_230_94_volts = 230.9401L;

// Makes `preset` the one in force. A preset also stores its
// magnitude in all three sources at 0, -120 and -240 degrees; the free mode keeps
// the values last in force, so it starts from them.
void select_source_preset(Circuit &circuit, SourcePreset preset);

// What every set-up of the source fields does to the state. Under a preset it
// writes the preset's magnitude at 0, -120 and +120 degrees (the same phasors as
// -240; source 3 is stored as +120 from here on), so while a preset is in force no
// other path can change the sources. The free mode leaves them alone. Returns true
// when the source fields are editable, i.e. in the free mode.
bool apply_source_preset(Circuit &circuit);

// Makes the line ideal or real. Going ideal keeps the impedances in force aside (they
// are the typed ones: a real line is never zeroed); going real brings the kept ones
// back, so the user finds the values typed before. Choosing what is already in force
// changes nothing.
void set_line_ideal(Circuit &circuit, bool ideal);

// Zeroes the line impedances of an ideal line, ohm: Z_L1, Z_L2, Z_L3 always, Z_N
// only with four conductors, so that the neutral conductor's impedance survives a
// spell of three conductors. A real line keeps what was typed.
void zero_ideal_line_impedances(Circuit &circuit);

// Opens the conductors between consumer A and consumer B as the check boxes say.
// With L1, L2 and L3 all opened consumer B is cut off from the generator,
// so an unfinished entry of B no longer holds the calculation back and B counts as
// entered; closing one of them again makes B unfinished again, unless B was entered
// of its own meanwhile. Returns for L1, L2, L3, N whether the conductor's check box
// is red (opened) rather than white.
std::array<bool, 4> apply_opened_conductors(Circuit &circuit, const OpenedConductors &opened);

} // namespace kallistor
