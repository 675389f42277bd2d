#include "entry/conversion.h"

#include "circuit/complex_ops.h"
#include "circuit/number_text.h"

#include <cmath>

namespace kallistor {

namespace {

constexpr Real rated_phase_voltage = 230; // V
constexpr Real watts_per_kilowatt = 1000;

} // namespace

Real motor_rated_voltage(bool star)
{
    return star ? rated_phase_voltage : std::sqrt(Real{3}) * rated_phase_voltage;
}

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
            if (!(C >= capacitance_floor)) // also raises a NaN
                C = capacitance_floor;
            Z[i] = {0, -1 / (omega * C)};
        }
        break;
    case 5:
    case 6: {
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

ConversionResult convert_consumer(CircuitState &state, EntrySessions &sessions, ConsumerId consumer)
{
    const ConsumerMembers &members = consumer_members(consumer);
    const ConsumerMembers &other =
        consumer_members(consumer == ConsumerId::A ? ConsumerId::B : ConsumerId::A);
    ConsumerEntrySession &session = sessions[consumer];

    state.*members.entered = false;
    state.*members.converted = true;

    const bool star = state.*members.star;
    const Structure structure = star ? star_structure : delta_structure;
    const auto &branches = star ? members.star_Z : members.delta_Z;
    ConsumerEntries &entries = (state.*members.entries)[structure];
    const TypedPolar &polar = session.polar[structure];

    std::array<Complex, 3> typed;
    std::array<Real, 3> C_before{};
    for (int i = 0; i < 3; ++i) {
        typed[i] = (state.*branches[i]).rect();
        C_before[i] = entries.C[i];
    }

    ConversionResult result;
    result.kind = session.kind;
    result.Z = equivalent_impedances(session.kind, star, state.omega, typed, polar, entries);
    for (int i = 0; i < 3; ++i) {
        Phasor &Z = state.*branches[i];
        Z.set_rect(result.Z[i]);
        if (session.kind == 2) {
            // Until the next plausibility check the polar parts show what was typed.
            Z.abs = polar.Z_abs[i];
            Z.deg = polar.Z_deg[i];
        }
        if (session.kind == 4)
            result.capacitance_raised[i] = !(C_before[i] == entries.C[i]);
    }

    session.kind = 0;
    state.*members.entered = true;
    result.recalculate = state.*other.entered;
    return result;
}

EquivalentsView equivalents_view(const CircuitState &state, ConsumerId consumer)
{
    const ConsumerMembers &members = consumer_members(consumer);
    const bool star = state.*members.star;
    const bool is_a = consumer == ConsumerId::A;
    static constexpr std::array<std::string_view, 3> star_names{"Z_1", "Z_2", "Z_3"};
    static constexpr std::array<std::string_view, 3> delta_names{"Z_12", "Z_23", "Z_31"};

    EquivalentsView view;
    view.heading_1 = is_a ? "Äquivalente Beschreibung des Verbrauchers A"
                          : "Äquivalente Beschreibung des Verbrauchers B";
    view.heading_2 = "   durch Impedanzen: Alle Werte in OHM";
    view.imag_labels = {"Imag =", "Imag =", "Imag ="};
    view.re_fields = is_a ? std::array<std::string_view, 3>{"E_a11", "E_a21", "E_a31"}
                          : std::array<std::string_view, 3>{"E_b11", "E_b21", "E_b31"};
    view.im_fields = is_a ? std::array<std::string_view, 3>{"E_a12", "E_a22", "E_a32"}
                          : std::array<std::string_view, 3>{"E_b12", "E_b22", "E_b32"};
    for (int i = 0; i < 3; ++i) {
        const Phasor &Z = state.*(star ? members.star_Z : members.delta_Z)[i];
        view.real_labels[i] = std::string{(star ? star_names : delta_names)[i]};
        view.real_labels[i] += members.letter;
        view.real_labels[i] += " : Real =";
        view.re_texts[i] = format_fixed(Z.re, 9, 4);
        view.im_texts[i] = format_fixed(Z.im, 9, 4);
    }
    return view;
}

} // namespace kallistor
