/*
 * Turns a consumer's typed entry into three branch impedances, stores them in the circuit and
 * builds the texts that show them. The conversion picks the entry record and typed polar values by
 * the consumer's current structure, computes by input kind, writes the impedances back, and then
 * closes the entry session. The view reads the stored impedances, so it shows new values only
 * after a conversion has run.
 */
#include "entry/conversion.h"

#include "circuit/complex_ops.h"
#include "circuit/network_facts.h"
#include "circuit/number_text.h"
#include "language/language.h"

#include <cmath>

namespace kallistor {

namespace {

constexpr Real rated_phase_voltage = 230; // V
constexpr Real watts_per_kilowatt = 1000;

// Keeps the values of the running entry's fields as they were converted (a raised
// capacitance as raised), for a later entry of the same kind to start from.
void remember_converted_values(Circuit &circuit, EntrySessions &sessions, ConsumerId consumer)
{
    Consumer &c = circuit[consumer];
    const int kind = sessions[consumer].kind;
    c.converted_kind = kind;
    c.converted_star = c.star;
    c.converted_values = {};
    // Slots count from 1 in the field table but from 0 in the array. A field without a stored
    // value leaves its slot at the value set by the reset above.
    for (const FieldSpec &field : field_table()) {
        if (field.consumer != consumer || field.kind != kind)
            continue;
        if (const Real *value = stored_value(circuit, sessions, field))
            c.converted_values[static_cast<std::size_t>(field.slot - 1)] = *value;
    }
}

} // namespace

Real motor_rated_voltage(bool star)
{
    return star ? rated_phase_voltage : std::sqrt(Real{3}) * rated_phase_voltage;
}

// Splits the power evenly over three branches, so Z = 3 U² / S. For 12500 VA at cos_phi 0.8, star
// gives 12.696 ohm, or about 10.16 + j7.62; delta gives three times that, because its branch
// voltage is √3 higher.
Complex motor_branch_impedance(Real apparent_power, Real cos_phi, bool star)
{
    const Real U = motor_rated_voltage(star);
    const Real I = apparent_power / (3 * U); // branch current, A
    const Real Z = U / I;                    // ohm
    const Real phi = std::acos(cos_phi);     // 0 ... pi/2: inductive
    return {Z * cos_phi, Z * std::sin(phi)};
}

std::array<Complex, 3> equivalent_impedances(int kind, bool star, Real omega,
                                             const std::array<Complex, 3> &typed,
                                             const TypedPolar &polar, ConsumerEntries &entries)
{
    std::array<Complex, 3> Z = typed;
    // Kinds without a case here, 0 and 1 among them, return the typed rectangular values
    // unchanged.
    switch (kind) {
    case 2:
        for (int i = 0; i < 3; ++i)
            Z[i] = to_rect(polar.Z_abs[i], polar.Z_deg[i]);
        break;
    case 3:
        for (int i = 0; i < 3; ++i)
            Z[i] = {entries.Rs[i], omega * entries.Ls[i]};
        break;
    case 4:
        for (int i = 0; i < 3; ++i) {
            Real &C = entries.C[i];
            if (!(C > 0)) // never entered; written so that a NaN is raised too
                C = capacitance_floor;
            // A capacitor has negative reactance: 10 µF at 50 Hz gives about -318.3 ohm. The floor
            // above keeps the divisor from being zero.
            Z[i] = {0, -1 / (omega * C)};
        }
        break;
    case 5:
    case 6: {
        // Kind 6 starts from shaft power, so the efficiency divides too: 10 kW at 0.8 and 0.9
        // gives about 13889 VA, against 12500 VA for kind 5.
        const Real S = kind == 5 // VA
                           ? entries.P_el * watts_per_kilowatt / entries.cos_phi
                           : entries.P_mech * watts_per_kilowatt / (entries.cos_phi * entries.eta);
        Z.fill(motor_branch_impedance(S, entries.cos_phi, star));
        break;
    }
    default:
        break;
    }
    return Z;
}

ConversionResult convert_consumer(Circuit &circuit, EntrySessions &sessions, ConsumerId consumer)
{
    const ConsumerId id = consumer;
    Consumer &c = circuit[id];
    ConsumerEntrySession &session = sessions[id];

    c.entered = false;
    c.converted = true;

    const Structure structure = c.structure();
    ConsumerEntries &entries = c.entries[structure];
    const TypedPolar &polar = session.polar[structure];
    // Copied before the conversion, which may raise capacitances in this same record; the
    // comparison below needs the old values.
    const std::array<Real, 3> C_before = entries.C;

    ConversionResult result;
    result.kind = session.kind;
    result.Z =
        equivalent_impedances(session.kind, c.star, angular_frequency, c.Z(), polar, entries);
    c.Z() = result.Z;
    for (int i = 0; i < 3; ++i) {
        if (session.kind == 2)
            result.typed_polar[i] = {polar.Z_abs[i], polar.Z_deg[i]};
        if (session.kind == 4)
            result.capacitance_raised[i] = !(C_before[i] == entries.C[i]);
    }

    // Must run before the kind is cleared below, since it selects fields by the session's kind.
    // With no entry running, the earlier remembered values stay.
    if (session.kind != 0)
        remember_converted_values(circuit, sessions, consumer);
    session.kind = 0;
    c.entered = true;
    c.entered_by_cut_off = false;
    // A recalculation is requested only when the other consumer's input is complete as well.
    result.recalculate = circuit[other_consumer(id)].entered;
    return result;
}

EquivalentsView equivalents_view(const Circuit &circuit, ConsumerId consumer)
{
    const Consumer &c = circuit[consumer];
    const bool is_a = consumer == ConsumerId::A;

    EquivalentsView view;
    view.heading_1 = is_a ? i18n("Äquivalente Beschreibung des Verbrauchers A")
                          : i18n("Äquivalente Beschreibung des Verbrauchers B");
    view.heading_2 = i18n("   durch Impedanzen: Alle Werte in OHM");
    view.imag_labels = {"Imag =", "Imag =", "Imag ="};
    view.re_fields = is_a ? std::array<std::string_view, 3>{"E_a11", "E_a21", "E_a31"}
                          : std::array<std::string_view, 3>{"E_b11", "E_b21", "E_b31"};
    view.im_fields = is_a ? std::array<std::string_view, 3>{"E_a12", "E_a22", "E_a32"}
                          : std::array<std::string_view, 3>{"E_b12", "E_b22", "E_b32"};
    for (int i = 0; i < 3; ++i) {
        const Complex Z = c.Z()[static_cast<std::size_t>(i)];
        view.real_labels[i] = branch_label("Z_", consumer, c.star, i) + " : Real =";
        view.re_texts[i] = format_fixed(Z.re, 9, 4);
        view.im_texts[i] = format_fixed(Z.im, 9, 4);
    }
    return view;
}

} // namespace kallistor
