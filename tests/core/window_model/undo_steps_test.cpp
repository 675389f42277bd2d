/*
 * Checks the name of the undo step that a control's name leads to, first for chosen controls and
 * then for every row of the control table. An empty name means that the control makes no step.
 */
#include "window_model/undo_steps.h"

#include "window_model/control_table.h"

#include <gtest/gtest.h>

#include <string>

namespace kallistor {
namespace {

TEST(UndoSteps, EachControlThatActsNamesItsStep)
{
    struct Case {
        const char *control;
        const char *step;
    };
    // Fields of one group share a name: E_u2 and E_p3 both change the voltage sources, so the step
    // does not tell which field it was.
    const Case cases[] = {
        {"RG_struktur_a", "Struktur von Verbraucher A"},
        {"RG_Wahl_b", "Eingabeart von Verbraucher B"},
        {"CB_nauf", "N aufgetrennt"},
        {"Button6", "Knoten-Potentiale anzeigen"},
        {"E_u2", "Wert der Spannungsquellen"},
        {"E_p3", "Wert der Spannungsquellen"},
        {"E_zl1re", "Wert der Leitungs-Impedanzen"},
        {"E_a1_11", "Wert von Verbraucher A"},
        {"E_b1_21", "Wert von Verbraucher B"},
        // Finish buttons, by the panel that holds them.
        {"B_a_ende", "Umrechnung von Verbraucher A"},
        {"Button11", "Umrechnung von Verbraucher A"},
        {"Button1", "Umrechnung von Verbraucher B"},
        {"B_umr_b", "Umrechnung von Verbraucher B"},
        // No handler, no step.
        {"L_hint_a", ""},
        {"P_a1", ""},
        {"LB_pot", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(undo_step_name(c.control), c.step) << c.control;

    // Every control with a handler takes a named step.
    for (const ControlRow &row : control_table()) {
        const bool acts = row.kind == ControlKind::button || row.kind == ControlKind::edit ||
                          row.kind == ControlKind::check_box ||
                          row.kind == ControlKind::radio_group;
        // Compares both ways: a control that acts but has no step name fails, and so does a label
        // or panel that has one.
        EXPECT_EQ(!undo_step_name(row.name).empty(), acts) << row.name;
    }
}

} // namespace
} // namespace kallistor
