/*
 * Finds the German menu text for an undo step from the name of the control that caused it.
 * undo_step_name first asks named_step, which tries exact names and then prefixes of edit fields;
 * if that gives nothing, it looks the control up in the control table and climbs from a button
 * through its parents to a consumer's panel. An empty result means that the control takes no step.
 */
#include "window_model/undo_steps.h"

#include "language/language.h"
#include "window_model/control_table.h"

#include <algorithm>

namespace kallistor {

namespace {

// What the edit menu calls a step, by the control whose handler ran it: the German
// name, which the menu translates where it shows it.
std::string named_step(std::string_view control)
{
    struct Name {
        std::string_view control;
        const char *step;
    };
    static constexpr Name names[] = {
        {"RG_struktur_a", I18N_NOOP("Struktur von Verbraucher A")},
        {"RG_struktur_b", I18N_NOOP("Struktur von Verbraucher B")},
        {"RG_Wahl_A", I18N_NOOP("Eingabeart von Verbraucher A")},
        {"RG_Wahl_b", I18N_NOOP("Eingabeart von Verbraucher B")},
        {"B_eing_a", I18N_NOOP("Eingabe von Verbraucher A starten")},
        {"B_eing_b", I18N_NOOP("Eingabe von Verbraucher B starten")},
        {"B_a_neu", I18N_NOOP("Verbraucher A ändern")},
        {"B_b_neu", I18N_NOOP("Verbraucher B ändern")},
        {"RG_uampl", I18N_NOOP("Kennwerte der Spannungsquellen")},
        {"RG_ltg34", I18N_NOOP("Anschluss-Leitung")},
        {"RG_ltg_imp", I18N_NOOP("Leitungs-Impedanzen")},
        {"CB_l1auf", I18N_NOOP("L1 aufgetrennt")},
        {"CB_l2auf", I18N_NOOP("L2 aufgetrennt")},
        {"CB_l3auf", I18N_NOOP("L3 aufgetrennt")},
        {"CB_nauf", I18N_NOOP("N aufgetrennt")},
        {"RG_betr_wink", I18N_NOOP("Darstellung der Ergebnisse")},
        {"Button6", I18N_NOOP("Knoten-Potentiale anzeigen")},
        {"B_potweg", I18N_NOOP("Knoten-Potentiale ausblenden")},
    };
    // The comparison is exact, including upper and lower case, so an entry must match the
    // control's name letter for letter.
    for (const Name &name : names)
        if (name.control == control)
            return name.step;
    // A committed field, by the panel its name stands for.
    if (control.starts_with("E_u") || control.starts_with("E_p"))
        return I18N_NOOP("Wert der Spannungsquellen");
    if (control.starts_with("E_z"))
        return I18N_NOOP("Wert der Leitungs-Impedanzen");
    if (control.starts_with("E_a"))
        return I18N_NOOP("Wert von Verbraucher A");
    if (control.starts_with("E_b"))
        return I18N_NOOP("Wert von Verbraucher B");
    // Empty makes undo_step_name go on to the button rule.
    return {};
}

const ControlRow *row_of(std::string_view control)
{
    // Bound by reference because the function returns a pointer into this vector; a pointer into a
    // local copy would dangle.
    const std::vector<ControlRow> &rows = control_table();
    const auto row = std::ranges::find_if(
        rows, [control](const ControlRow &r) { return std::string_view(r.name) == control; });
    // Null for a name that is not in the table, which also ends the climb in undo_step_name.
    return row != rows.end() ? &*row : nullptr;
}

} // namespace

std::string undo_step_name(std::string_view control)
{
    std::string name = named_step(control);
    if (!name.empty())
        return name;
    // The finish buttons have no name of their own: they convert the consumer whose
    // panel holds them.
    const ControlRow *row = row_of(control);
    // Unknown controls and those that are not buttons stop here, so they take no step unless
    // named_step knew them.
    if (!row || row->kind != ControlKind::button)
        return {};
    // Each round tests the parent's name, then moves up to the parent's row, so the innermost
    // matching panel wins. The climb ends at a control placed directly in the window.
    for (; row && row->parent; row = row_of(row->parent)) {
        const std::string_view panel = row->parent;
        if (panel.starts_with("P_a"))
            return I18N_NOOP("Umrechnung von Verbraucher A");
        if (panel.starts_with("P_b"))
            return I18N_NOOP("Umrechnung von Verbraucher B");
    }
    return I18N_NOOP("Umrechnung");
}

} // namespace kallistor
