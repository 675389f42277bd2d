#pragma once

#include "circuit/circuit.h"
#include "network/admittances.h"
#include "network/node_equations.h"
#include "results/sequence.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace kallistor {

// A consumer's impedances refused by the plausibility check, with what was refused:
// a later recalculation of the same impedances tells the user no more.
struct Refusal {
    PlausibilityMessage message;
    bool star = true;           // the structure refused
    std::array<Complex, 3> Z{}; // its three impedances as refused, ohm
};

// What a recalculation derives for one consumer, A, V and VA. The quantities of the
// structure not in use keep their last values.
struct ConsumerSolution {
    // Polar forms of the equivalent impedances (ohm, degrees) as the report shows
    // them, indexed by Structure: each plausibility check rewrites the structure's
    // three branches, also behind a refused one; a reset shows 1000 ohm, a conversion of typed magnitudes and angles
    // shows what was typed until the next check.
    std::array<std::array<Polar, 3>, 2> Z_polar{};
    std::array<Phasor, 3> I_conductor; // I_1, I_2, I_3 into the consumer
    std::array<Phasor, 3> I_delta;     // I_12, I_23, I_31
    std::array<Phasor, 3> U_branch;    // U_Z1, U_Z2, U_Z3 or U_12, U_23, U_31
    // The structure U_branch, load_unbalance and band were last worked out for.
    bool star = true;
    // Each branch voltage against the band of EN 50160, in branch order; worked out
    // with U_branch.
    std::array<BandVerdict, 3> band{BandVerdict::ok, BandVerdict::ok, BandVerdict::ok};
    std::array<Phasor, 3> S_star;      // S_Z1, S_Z2, S_Z3
    std::array<Phasor, 3> S_delta;     // S_Z12, S_Z23, S_Z31
    Phasor S_total;                    // S_Ages, S_Bges
    Phasor U_SP;                       // star point against the generator's N
    // Sequence components and line-to-line voltages of the terminal potentials,
    // for either structure.
    UnbalanceFigures unbalance;
    // Sequence components and unbalance of the branch voltages U_branch.
    LoadUnbalance load_unbalance;
    // Stands from the recalculation whose check refuses the consumer's impedances to
    // the first one whose check passes.
    std::optional<Refusal> refusal;
};

// Whether a recalculation makes both forms of every quantity, or only the
// rectangular forms that the network's solution gives and leaves the rest to
// complete_phasor: the polar forms (abs, deg) of the consumers' and the line's
// currents, voltages and powers, the generator currents and S_ges, and the source and
// line powers, which are formed in polar form. Each costs an arctangent or a sine and
// cosine at extended precision: an answer that wants a few quantities saves some
// fifty a circuit. Left to complete_phasor, the stored parts are stale.
enum class DerivedForms { made, on_demand };

// Everything derived from a Circuit by one recalculation: a new value each time.
//
// Invariants:
// - node_potential[0] is 0 + j0.
// - The polar forms of Z_L1 ... Z_L3 agree with their rectangular forms; Z_N's polar
//   form carries 1e10 / 0 (absent conductor) or 1e-10 / 0 (ideal conductor) instead.
// - Quantities a circuit does not use (a structure not in use, the neutral
//   conductor's on three conductors) keep the values of the previous solution.
// - While a consumer stands refused (refused()), nothing is solved: node potentials,
//   currents, voltages, powers and sequence figures are those of an earlier
//   solution, of another circuit, and nothing shows them. Only the inputs (sources,
//   line, the consumers' polar forms) and the admittances are this circuit's.
struct Solution {
    // The inputs as the calculation used them: sources with their rectangular form,
    // line impedances with their polar form.
    Phasor U_q1, U_q2, U_q3;      // V
    Phasor Z_L1, Z_L2, Z_L3, Z_N; // ohm

    NetworkAdmittances admittances;
    NodePotentials node_potential{};

    std::array<ConsumerSolution, 2> consumers{}; // indexed by ConsumerId
    Phasor I_1, I_2, I_3, I_N;                   // generator currents, A
    CurrentUnbalance I_unbalance;                // of I_1, I_2, I_3
    Phasor U_ZL1, U_ZL2, U_ZL3, U_ZN;            // voltage drops along the line, V
    Phasor S_L1, S_L2, S_L3, S_LN;               // line powers, VA (kept in polar form)
    Phasor S_q1, S_q2, S_q3, S_ges;              // source powers and their sum, VA

    // Whether every form is made (see DerivedForms); complete_phasor gives them either
    // way.
    DerivedForms derived_forms = DerivedForms::made;

    // The refusals that are new in this recalculation, consumer A's before B's: not
    // standing before, or standing for other impedances. The window shows each once.
    std::vector<PlausibilityMessage> messages;

    // True while the plausibility check refuses either consumer.
    [[nodiscard]] bool refused() const
    {
        return consumers[0].refusal.has_value() || consumers[1].refusal.has_value();
    }

    [[nodiscard]] ConsumerSolution &operator[](ConsumerId id)
    {
        return consumers[static_cast<std::size_t>(id)];
    }
    [[nodiscard]] const ConsumerSolution &operator[](ConsumerId id) const
    {
        return consumers[static_cast<std::size_t>(id)];
    }
};

// Shows a consumer's impedances at their reset value until the next check.
void show_reset_impedances(ConsumerSolution &consumer);

// The solution before any recalculation: no admittances, the consumers' polar forms
// at the reset value of 1000 ohm.
[[nodiscard]] Solution empty_solution();

// Solves `circuit`: derives the sources' rectangular forms, the line's polar forms
// and every branch admittance, checks both consumers, solves the network and forms
// every current, voltage and power the report shows. A consumer that fails the
// plausibility check keeps the admittances of `previous` and stands refused; then
// the network is not solved (a solution with one consumer's old admittances would
// contradict its own inputs), and the refusal is in `messages` unless `previous`
// already refused the same impedances.
[[nodiscard]] Solution solve(const Circuit &circuit, const Solution &previous);

// Whether a solution works out the sequence components, unbalance and line voltages
// of the consumers (of their terminals and of their branches) and of the generator
// currents. An answer that asks for none of
// them saves a tenth of the time; skipped, they stay at their empty values and every
// other figure is the same.
enum class SequenceFigures { figured, skipped };

// As solve, in place: `solution` holds the previous solution and becomes the new
// one. A batch of circuits saves two copies of a Solution per circuit this way.
void update_solution(const Circuit &circuit, Solution &solution,
                     SequenceFigures sequences = SequenceFigures::figured,
                     DerivedForms forms = DerivedForms::made);

// `quantity`, a phasor of `solution`, as update_solution makes it with
// DerivedForms::made: as stored, or with the form the solution left out made now from
// the same values by the same functions (bit for bit the same).
[[nodiscard]] Phasor complete_phasor(const Solution &solution, const Phasor &quantity);

// What the phasor diagram shows instead of figures while `solution` is refused: a
// title line and a line per refused consumer, {"Keine Ergebnisse:", "Verbraucher A
// zurückgewiesen (Z_1A zu niederohmig)"}; empty when nothing is refused.
[[nodiscard]] std::vector<std::string> refusal_note(const Solution &solution);

} // namespace kallistor
