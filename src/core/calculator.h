#pragma once

#include "circuit/circuit.h"
#include "entry/conversion.h"
#include "entry/entry_fields.h"
#include "painting/canvas.h"
#include "painting/diagram.h"
#include "painting/potential_table.h"
#include "results/solution.h"

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace kallistor {

// What a recalculation leaves for the face to apply, in this order: the
// plausibility messages (consumer A's before B's) with their focus fields, the
// colours of the check boxes, the diagram's control parts with the equivalence
// captions (when painted), and the node-potential table when it is requested.
// A message comes once per refusal, at the recalculation that first refuses the
// impedances; the report and the table say so at every recalculation while the
// refusal stands.
struct RecalculationResult {
    std::vector<PlausibilityMessage> messages;
    std::array<bool, 4> check_box_red{}; // L1, L2, L3, N: red when opened, else white
    DiagramCaptions captions;
    std::optional<NodePotentialLines> table_lines; // when the table is on show
};

// The one way to change a circuit. The window's handlers and the headless
// calculator call the same methods, one per user action, and apply what they
// return; neither computes a result itself. It holds the circuit, the editing in
// progress and the solution of the last recalculation, which the next one starts
// from.
class Calculator {
public:
    // The start-up circuit, not yet solved.
    Calculator();
    explicit Calculator(Circuit circuit);

    [[nodiscard]] const Circuit &circuit() const { return circuit_; }
    [[nodiscard]] const Solution &solution() const { return solution_; }
    [[nodiscard]] const EntrySessions &sessions() const { return sessions_; }
    [[nodiscard]] bool show_potentials() const { return show_potentials_; }

    // The text of the edit field `field` is committed (see commit_edit).
    CommitResult commit(std::string_view field, std::string_view text,
                        FieldTexts texts = FieldTexts::written);
    // The consumer's start button with input `kind` chosen (see start_entry).
    std::vector<FieldText> start_entry(ConsumerId consumer, int kind,
                                       FieldTexts texts = FieldTexts::written);
    // The consumer's finish button (see convert_consumer).
    ConversionResult convert(ConsumerId consumer);
    [[nodiscard]] EquivalentsView equivalents(ConsumerId consumer) const;
    // The consumer's input-kind radio group: takes effect at the next start.
    void choose_kind(ConsumerId consumer, int kind);
    // The consumer's structure radio group: the consumer starts afresh from the reset
    // values in the new structure and must be entered again; a running entry ends.
    void switch_structure(ConsumerId consumer, bool star);

    // The supply radio group (see select_source_preset).
    void choose_preset(SourcePreset preset);
    // The set-up of the source fields (see apply_source_preset): true when they are
    // editable.
    bool set_up_sources();
    // The line radio groups; set_up_line zeroes an ideal line's impedances. The typed
    // ones are kept aside while the line is ideal (see set_line_ideal).
    void set_three_wire(bool three_wire);
    void set_ideal_line(bool ideal);
    void set_up_line();
    // The four "aufgetrennt" check boxes; returns their colours (red when opened).
    std::array<bool, 4> open_conductors(const OpenedConductors &opened);

    void set_display_polar(bool polar);
    void set_show_potentials(bool show);

    // Sets up the sources as set_up_sources does, solves the circuit, then paints the
    // diagram and the report on `canvas` unless it is null (numbers only). Numbers
    // only may skip the sequence figures (see update_solution); painting needs them.
    // Numbers only may also leave forms to complete_phasor (see DerivedForms).
    RecalculationResult recalculate(Canvas *canvas,
                                    SequenceFigures sequences = SequenceFigures::figured,
                                    DerivedForms forms = DerivedForms::made);

private:
    Circuit circuit_;
    EntrySessions sessions_;
    Solution solution_;
    bool show_potentials_ = false;
};

} // namespace kallistor
