/*
 * Passes user actions on to free functions, or writes the setting straight into the circuit, so
 * that circuit, entry sessions and solution stay together here. Edits change the circuit at once,
 * while the solved values stay as they were until recalculate runs. Only convert and
 * switch_structure write to the solution earlier, and just for the impedances of their consumer.
 * recalculate sets up the sources, solves, and then gathers messages, colours, captions and table
 * lines.
 */
#include "calculator.h"

#include "entry/source_presets.h"
#include "painting/report.h"

namespace kallistor {

Calculator::Calculator() : Calculator(start_up_circuit()) {}

Calculator::Calculator(Circuit circuit) : circuit_(circuit), solution_(empty_solution()) {}

CommitResult Calculator::commit(std::string_view field, std::string_view text, FieldTexts texts)
{
    return commit_edit(circuit_, sessions_, field, text, texts);
}

std::vector<FieldText> Calculator::start_entry(ConsumerId consumer, int kind, FieldTexts texts)
{
    // The namespace is needed: unqualified, the name would find this member, whose parameters do
    // not fit the call.
    return kallistor::start_entry(circuit_, sessions_, consumer, kind, texts);
}

ConversionResult Calculator::convert(ConsumerId consumer)
{
    ConversionResult result = convert_consumer(circuit_, sessions_, consumer);
    // The slot follows the structure in use, 0 for star and 1 for delta; other kinds leave the
    // stored polar form alone.
    if (result.kind == 2)
        solution_[consumer].Z_polar[circuit_[consumer].structure()] = result.typed_polar;
    return result;
}

EquivalentsView Calculator::equivalents(ConsumerId consumer) const
{
    return equivalents_view(circuit_, consumer);
}

void Calculator::choose_kind(ConsumerId consumer, int kind)
{
    circuit_[consumer].kind = kind;
}

void Calculator::switch_structure(ConsumerId consumer, bool star)
{
    Consumer &c = circuit_[consumer];
    c.star = star;
    end_entry(sessions_, consumer);
    // Both impedance sets are reset, so going from star to delta and back does not restore the old
    // star values.
    reset_consumer_values(c);
    show_reset_impedances(solution_[consumer]);
    c.entered = false;
    c.entered_by_cut_off = false;
}

void Calculator::choose_preset(SourcePreset preset)
{
    select_source_preset(circuit_, preset);
}

bool Calculator::set_up_sources()
{
    return apply_source_preset(circuit_);
}

void Calculator::set_three_wire(bool three_wire)
{
    circuit_.three_wire = three_wire;
}

void Calculator::set_ideal_line(bool ideal)
{
    set_line_ideal(circuit_, ideal);
}

void Calculator::set_up_line()
{
    zero_ideal_line_impedances(circuit_);
}

std::array<bool, 4> Calculator::open_conductors(const OpenedConductors &opened)
{
    return apply_opened_conductors(circuit_, opened);
}

void Calculator::set_display_polar(bool polar)
{
    circuit_.display_polar = polar;
}

void Calculator::set_show_potentials(bool show)
{
    show_potentials_ = show;
}

RecalculationResult Calculator::recalculate(Canvas *canvas, SequenceFigures sequences,
                                            DerivedForms forms)
{
    // The sources as the source fields show them: a preset just chosen stores source
    // 3 at -240 degrees, which the set-up of the fields rewrites as +120 (the same
    // phasor), and the report's echo must not show the other form.
    apply_source_preset(circuit_);
    // With a canvas the caller's two choices are overridden, since painting takes its figures from
    // this solution.
    update_solution(circuit_, solution_, canvas ? SequenceFigures::figured : sequences,
                    canvas ? DerivedForms::made : forms);
    RecalculationResult result;
    result.messages = solution_.messages;
    const OpenedConductors &opened = circuit_.opened;
    result.check_box_red = {opened.L1, opened.L2, opened.L3, opened.N};
    if (canvas)
        result.captions = paint_recalculation(circuit_, solution_, *canvas);
    // When the table is off, table_lines stays an empty optional, which differs from a table
    // without lines.
    if (show_potentials_)
        result.table_lines = potential_table_lines(solution_);
    return result;
}

} // namespace kallistor
