#pragma once

#include "circuit/circuit.h"
#include "entry/entry_fields.h"

#include <array>
#include <string>
#include <string_view>

namespace kallistor {

// Capacitance the conversion uses for one that was never entered, F: C is 0 in the
// entry record before the first capacitance entry of the structure. The raised
// value is kept in the record. A typed capacitance (the field accepts 1e-12 F to
// 100 F) is converted as typed.
inline constexpr Real capacitance_floor = 1e-6L;

// Rated voltage of a motor branch, V: phase voltage in star, line voltage in delta.
Real motor_rated_voltage(bool star);

// Branch impedance (ohm) of a symmetric motor drawing `apparent_power` VA at the
// inductive power factor `cos_phi` (0.1 ... 1), at rated voltage on an ideal line.
Complex motor_branch_impedance(Real apparent_power, Real cos_phi, bool star);

// The three equivalent branch impedances (ohm) of one structure for input `kind`:
//   1  `typed` unchanged; 2  the polar values of `polar`;
//   3  Rs + j omega Ls;   4  -j / (omega C), raising a missing C in `entries`;
//   5  motor of P_el kW;  6  motor of P_mech kW at efficiency eta.
// Any other kind gives `typed` unchanged.
std::array<Complex, 3> equivalent_impedances(int kind, bool star, Real omega,
                                             const std::array<Complex, 3> &typed,
                                             const TypedPolar &polar, ConsumerEntries &entries);

struct ConversionResult {
    int kind = 0;               // the input kind converted
    std::array<Complex, 3> Z{}; // the new impedances of the current structure, ohm
    // Kind 2: the magnitudes and angles as typed, which the report shows until the
    // next plausibility check.
    std::array<Polar, 3> typed_polar{};
    std::array<bool, 3> capacitance_raised{}; // branch whose missing C was raised to the floor
    bool recalculate = false;                 // the other consumer is entered too
};

// The finish button's work on the state, for either consumer:
// converts the running entry (the kind of its last start, see ConsumerEntrySession)
// into the impedances of the consumer's current structure, leaves the other
// structure alone, marks the consumer converted and entered, remembers the kind and
// the values converted (Consumer::converted_kind), and ends the entry.
// The fields are not rewritten: a raised capacitance shows only in the record.
//
// The window's finish handler (B_umr_aClick / B_umr_bClick), in this order:
//   1. hide the choice panel, show the equivalence panel at top 188;
//   2. call convert_consumer;
//   3. show the equivalents (equivalents_view) and hide the entry panels;
//   4. if `recalculate`: clear_results, then recalculate.
// With no entry running (kind 0) the impedances are left as they are.
ConversionResult convert_consumer(Circuit &circuit, EntrySessions &sessions, ConsumerId consumer);

// Texts of a consumer's equivalence panel for its current structure.
struct EquivalentsView {
    std::string_view heading_1;                  // "Äquivalente Beschreibung des Verbrauchers A"
    std::string_view heading_2;                  // "   durch Impedanzen: Alle Werte in OHM"
    std::array<std::string, 3> real_labels;      // "Z_1A : Real =" or "Z_12A : Real =" ...
    std::array<std::string_view, 3> imag_labels; // "Imag ="
    std::array<std::string_view, 3> re_fields;   // E_a11, E_a21, E_a31
    std::array<std::string_view, 3> im_fields;   // E_a12, E_a22, E_a32
    std::array<std::string, 3> re_texts;         // "%9.4f", never in exponent form
    std::array<std::string, 3> im_texts;
};

EquivalentsView equivalents_view(const Circuit &circuit, ConsumerId consumer);

} // namespace kallistor
