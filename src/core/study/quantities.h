#pragma once

// The result quantities by name, as kallistor-calc's --json writes them and --select,
// --sweep and the window's parameter study choose them.

#include "circuit/circuit.h"
#include "painting/network_report.h"
#include "results/solution.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

// Calls visit(name, value) for every result quantity of one consumer the report
// shows: branch currents, conductor currents (delta), branch voltages and powers.
template <class Visit>
void visit_consumer_results(const Circuit &circuit, const Solution &solution, ConsumerId id,
                            Visit &&visit)
{
    const bool star = circuit[id].star;
    const ConsumerSolution &c = solution[id];
    for (int k = 0; k < 3; ++k)
        visit(branch_label("I_", id, star, k), star ? c.I_conductor[k] : c.I_delta[k]);
    if (!star)
        for (int k = 0; k < 3; ++k)
            visit(branch_label("I_", id, true, k), c.I_conductor[k]);
    for (int k = 0; k < 3; ++k)
        visit(branch_label(star ? "U_Z" : "U_", id, star, k), c.U_branch[k]);
    for (int k = 0; k < 3; ++k)
        visit(branch_label("S_Z", id, star, k), star ? c.S_star[k] : c.S_delta[k]);
    visit(std::string("S_") + facts_of(id).letter + "ges", c.S_total);
}

// Calls visit(name, value) for every result quantity the report shows, under the
// report's name, in painting order: consumer A, consumer B, the star-point voltages
// drawn, generator currents, source powers, line voltage drops and line powers
// (neutral quantities with four conductors only). None while a consumer stands
// refused.
template <class Visit>
void visit_shown_results(const Circuit &circuit, const Solution &s, Visit &&visit)
{
    if (s.refused())
        return;
    const bool neutral = !circuit.three_wire;
    for (const ConsumerId id : consumer_ids)
        visit_consumer_results(circuit, s, id, visit);
    for (const ConsumerId id : consumer_ids)
        if (star_point_shown(circuit, id))
            visit(std::string("U_SP") + facts_of(id).letter, s[id].U_SP);
    visit("I_1", s.I_1);
    visit("I_2", s.I_2);
    visit("I_3", s.I_3);
    if (neutral)
        visit("I_N", s.I_N);
    visit("S_ges", s.S_ges);
    visit("S_q1", s.S_q1);
    visit("S_q2", s.S_q2);
    visit("S_q3", s.S_q3);
    visit("U_ZL1", s.U_ZL1);
    visit("U_ZL2", s.U_ZL2);
    visit("U_ZL3", s.U_ZL3);
    if (neutral)
        visit("U_ZN", s.U_ZN);
    visit("S_L1", s.S_L1);
    visit("S_L2", s.S_L2);
    visit("S_L3", s.S_L3);
    if (neutral)
        visit("S_LN", s.S_LN);
}

// One quantity chosen by name, named by where --json writes it:
// - a member of "results" by its name and a part: "I_N.abs", "U_SPA.deg", "U_Z1A.re",
//   "S_ges.im" (every name any circuit's "results" can have);
// - a phasor of another member by its path below that member and a part:
//   "line_voltages.A.U_12.abs", "sequence.B.neg.deg", "sequence.currents.pos.abs";
// - a plain number by its path alone: "sequence.A.unbalance_percent",
//   "sequence.B.line_voltage_deviation_percent", "sequence.currents.unbalance_percent",
//   and the power figures (see PowerFigures) "powers.OWNER.FIGURE": FIGURE one of P
//   (W), Q (var), S (VA) and cos_phi; OWNER a load ("A"), one of its branches under
//   the report's name ("A.Z1", "B.Z12"), "sources" (all three) or one of them
//   ("sources.q1"), a line conductor ("line.L1" ... "line.N"); and "powers.line.losses"
//   (W).
// The part is one of re, im, abs, deg. A quantity the circuit lacks (I_N with three
// conductors, U_SPA with consumer A in delta, anything while a consumer is refused, a
// percentage without a positive sequence, the power of a branch of the structure not
// in use or of the neutral conductor with three conductors, cos φ where there is no
// power) has no value.
struct SelectedQuantity {
    enum class Part { re, im, abs, deg, whole };
    std::string name;   // as written, "I_N.abs"
    std::string result; // the "results" member ("I_N"); empty for the other members
    int other = -1;     // otherwise the index of the path in the table of other members
    Part part = Part::whole;
};
using Selection = std::vector<SelectedQuantity>;

// The names a quantity can be chosen by, in the order of the answer: the members of
// "results" ("I_1A", ...; add a part), the phasors of the other members
// ("line_voltages.A.U_12", "sequence.A.pos", ...; add a part) and their plain numbers
// ("sequence.A.unbalance_percent", ...; as they are).
struct QuantityNames {
    std::vector<std::string> results;
    std::vector<std::string> phasors;
    std::vector<std::string> numbers;
};
[[nodiscard]] const QuantityNames &quantity_names();

// One quantity by its name ("I_N.abs"); nullopt for a name no circuit has.
[[nodiscard]] std::optional<SelectedQuantity> quantity_named(std::string_view name);

// Reads a comma list of quantities ("I_N.abs,U_SPA.abs"); nullopt, with the reason in
// `error` in the language in use, for an empty list, an unknown quantity (the reason
// lists the valid ones) or one named twice.
[[nodiscard]] std::optional<Selection> parse_selection(std::string_view list, std::string &error);

// Whether a quantity chosen is a sequence figure or a line voltage, which a solution
// may skip (SequenceFigures::skipped); every other quantity outside "results" is a
// power figure.
[[nodiscard]] bool needs_sequences(const Selection &selection);

// The unit of a quantity's value: "A", "V", "VA", "°" (an angle), "%", and for the
// power figures "W", "var", "VA" or "1" (cos φ).
[[nodiscard]] std::string_view quantity_unit(const SelectedQuantity &quantity);

// The value of each chosen quantity in a solution of `circuit`, in the order chosen;
// none where the circuit lacks it; the same whether the solution made every form or
// left some on demand (see DerivedForms). `values` is a buffer that may be kept from
// call to call.
void selected_values(const Circuit &circuit, const Solution &solution, const Selection &selection,
                     std::vector<std::optional<Real>> &values);

} // namespace kallistor
