#include "window/form1.h"

#include "language/language.h"
#include "painting/diagram.h"
#include "toolkit/controls.h"
#include "toolkit/message.h"

#include <QButtonGroup>
#include <QRadioButton>

#include <array>

namespace kallistor {

namespace {

constexpr std::array<const char *, 4> opened_check_boxes{"CB_l1auf", "CB_l2auf", "CB_l3auf",
                                                         "CB_nauf"};

// Row labels of the equivalence panels, in the order of EquivalenceCaptions.
constexpr std::array<const char *, 6> equivalence_labels_a{
    "L_aaequi_11", "L_aaequi_21", "L_aaequi_31", "L_aaequi_12", "L_aaequi_22", "L_aaequi_32"};
constexpr std::array<const char *, 6> equivalence_labels_b{
    "L_baequi_11", "L_baequi_21", "L_baequi_31", "L_baequi_12", "L_baequi_22", "L_baequi_32"};

} // namespace

OpenedConductors TForm1::opened_conductors() const
{
    return {check_box("CB_l1auf").isChecked(), check_box("CB_l2auf").isChecked(),
            check_box("CB_l3auf").isChecked(), check_box("CB_nauf").isChecked()};
}

// The control parts of a diagram redraw: the equivalence panels name the
// impedances of the structures on show, the source fields follow the preset, and
// the line-impedance panel is there only for a real line.
void TForm1::apply_diagram_controls(const DiagramCaptions &captions)
{
    for (std::size_t i = 0; i < captions.a.size(); ++i) {
        label(equivalence_labels_a[i]).set_text(captions.a[i]);
        label(equivalence_labels_b[i]).set_text(captions.b[i]);
    }
    set_up_source_fields();
    panel("P_zltg").setVisible(!circuit().ideal_line);
}

std::vector<PlausibilityMessage> TForm1::recalculate(MessageBoxes boxes)
{
    ++observation.recalculations;
    results_shown_ = true;
    node_tags_shown_ = true;
    RecalculationResult result = observation.run_pipeline
                                           ? observation.run_pipeline(calculator_, drawing_)
                                           : calculator_.recalculate(&drawing_);

    for (std::size_t i = 0; i < opened_check_boxes.size(); ++i)
        set_color(check_box(opened_check_boxes[i]),
                  result.check_box_red[i] ? colors::red : colors::white);
    apply_diagram_controls(result.captions);
    for (const PlausibilityMessage &message : result.messages) {
        if (boxes == MessageBoxes::quiet)
            break;
        Edit &field = edit(message.field);
        if (field.isVisible() && field.isEnabled())
            focus_control(field);
        show_message(MessageKind::error, message.text);
    }
    if (result.table_lines) {
        panel("P_pot").show();
        ListBox &table = list_box("LB_pot");
        table.clear_lines();
        for (const std::string &line : *result.table_lines)
            table.add_line(line);
        keep_focus_off_the_table();
    }
    if (on_results_changed)
        on_results_changed();
    return std::move(result.messages);
}

// The table lies over the middle of the window: a control it covers keeps no focus,
// where a key would act unseen. The table's lines take it.
void TForm1::keep_focus_off_the_table()
{
    if (!panel("P_pot").isVisible())
        return;
    if (QWidget *covered = move_focus_from_covered(list_box("LB_pot")))
        focus_under_table_ = covered;
}

void TForm1::draw_circuit()
{
    apply_diagram_controls(kallistor::draw_circuit(circuit(), drawing_));
    node_tags_shown_ = false;
}

void TForm1::clear_results()
{
    ++observation.results_wipes;
    results_shown_ = false;
    kallistor::clear_results(drawing_);
    if (panel("P_pot").isVisible())
        panel("P_pot").hide();
    if (on_results_changed)
        on_results_changed();
}

void TForm1::draw_node_tags()
{
    kallistor::draw_node_tags(drawing_);
    node_tags_shown_ = true;
}

void TForm1::RG_betr_winkClick()
{
    calculator_.set_display_polar(radio_group("RG_betr_wink").item_index() == 0);
    const bool a_entered = circuit()[ConsumerId::A].entered;
    const bool b_entered = circuit()[ConsumerId::B].entered;
    if (a_entered && b_entered)
        recalculate();
    if (!a_entered && !b_entered)
        show_message(MessageKind::information,
                     i18n("Vor der Berechnung müssen beide Verbraucher bearbeitet sein."));
    if (!a_entered)
        show_message(MessageKind::information,
                     i18n("Vor der Berechnung muss Verbraucher A bearbeitet sein."));
    if (!b_entered)
        show_message(MessageKind::information,
                     i18n("Vor der Berechnung muss Verbraucher B bearbeitet sein."));
}

void TForm1::Button6Click()
{
    calculator_.set_show_potentials(true);
    recalculate();
}

// The focus goes back to the control the table had covered, else to the button that
// brings the table back: never on round the tab order from the button that is gone.
void TForm1::B_potwegClick()
{
    panel("P_pot").hide();
    QWidget *back = focus_under_table_.data();
    focus_under_table_ = nullptr;
    // A radio item whose group's selection moved on meanwhile: the selected one.
    if (auto *radio = qobject_cast<QRadioButton *>(back); radio && !radio->isChecked())
        if (const QButtonGroup *group = radio->group(); group && group->checkedButton())
            back = group->checkedButton();
    if (!back || !back->isVisible() || !back->isEnabled() || is_covered(*back))
        back = &button("Button6");
    focus_control(*back, Frame::shown);
    calculator_.set_show_potentials(false);
    recalculate();
}

} // namespace kallistor
