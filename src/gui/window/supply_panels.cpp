#include "window/form1.h"

#include "circuit/number_text.h"
#include "language/language.h"
#include "toolkit/controls.h"

#include <array>
#include <utility>

namespace kallistor {

namespace {

constexpr std::array<const char *, 3> magnitude_fields{"E_u1", "E_u2", "E_u3"};
constexpr std::array<const char *, 3> angle_fields{"E_p1", "E_p2", "E_p3"};
constexpr std::array<const char *, 3> magnitude_labels{"L_u1", "L_u2", "L_u3"};
// 23 blanks between "=" and "Veff" line the unit up behind the field.
constexpr std::array<const char *, 3> magnitude_captions{
    I18N_NOOP("U_q1 =                       Veff"), I18N_NOOP("U_q2 =                       Veff"),
    I18N_NOOP("U_q3 =                       Veff")};

// The neutral conductor's impedance controls, only on show with four conductors.
constexpr std::array<const char *, 4> neutral_impedance_controls{"L_zn", "L_ln", "E_znre",
                                                                 "E_znim"};

constexpr std::array<const char *, 4> opened_check_boxes{"CB_l1auf", "CB_l2auf", "CB_l3auf",
                                                         "CB_nauf"};

void show_number(Edit &field, Real value)
{
    field.set_text(format_number(value));
}

} // namespace

void TForm1::RG_uamplClick()
{
    const int item = radio_group("RG_uampl").item_index();
    if (item < 0)
        return;
    const auto preset = static_cast<SourcePreset>(item);
    calculator_.choose_preset(preset);
    clear_results();
    // While a consumer's entry is unfinished the results wait for it, as after every
    // other change: a report of half-typed values would be wrong.
    if (circuit().both_entered())
        recalculate();
    // Fires RG_betr_winkClick when the display was on real and imaginary parts.
    radio_group("RG_betr_wink").set_item_index(0);
    set_up_source_fields();
    if (circuit().both_entered())
        recalculate();
    if (panel("P_pot").isVisible())
        draw_node_tags();
    // Only the user's choice of the free mode takes the focus to the first source
    // field. The redraws that set up the fields again never move it: they run in
    // every recalculation, and pulling the focus out of a field would commit it
    // while the user is typing.
    if (preset == SourcePreset::free)
        focus_control(edit("E_u1"));
}

void TForm1::set_up_source_fields()
{
    const bool editable = calculator_.set_up_sources();
    for (std::size_t k = 0; k < magnitude_fields.size(); ++k) {
        edit(magnitude_fields[k]).setEnabled(editable);
        edit(angle_fields[k]).setEnabled(editable);
        label(magnitude_labels[k]).set_text(i18n(magnitude_captions[k]));
    }
    const std::array<const Polar *, 3> sources{&circuit().U_q1, &circuit().U_q2, &circuit().U_q3};
    for (std::size_t k = 0; k < sources.size(); ++k) {
        show_number(edit(magnitude_fields[k]), sources[k]->abs);
        show_number(edit(angle_fields[k]), sources[k]->deg);
    }
}

void TForm1::RG_34()
{
    calculator_.set_three_wire(radio_group("RG_ltg34").item_index() == 0);
    for (const char *name : neutral_impedance_controls)
        control(name).setVisible(!circuit().three_wire);
    keep_focus_on_show();
    update_neutral_box();
    draw_circuit();
    set_up_line_fields();
    clear_results();
    if (circuit().both_entered())
        recalculate();
    if (panel("P_pot").isVisible())
        draw_node_tags();
}

void TForm1::RG_ltg_impClick()
{
    const bool real = radio_group("RG_ltg_imp").item_index() == 1;
    calculator_.set_ideal_line(!real);
    panel("P_zltg").setVisible(real);
    keep_focus_on_show();
    clear_results();
    draw_circuit();
    set_up_line_fields();
    if (circuit().both_entered())
        recalculate();
    if (panel("P_pot").isVisible())
        draw_node_tags();
}

// Shared by all four check boxes: it re-evaluates every one of them, whichever was
// clicked.
void TForm1::ltg_auf()
{
    const std::array<bool, 4> red = calculator_.open_conductors(opened_conductors());
    for (std::size_t i = 0; i < opened_check_boxes.size(); ++i)
        set_color(check_box(opened_check_boxes[i]), red[i] ? colors::red : colors::white);
    clear_results();
    draw_circuit();
    // Cutting off L1, L2 and L3 counts an unfinished consumer B as entered.
    update_hints();
    if (circuit().both_entered())
        recalculate();
}

void TForm1::show_loaded_supply()
{
    const Circuit &c = circuit();
    radio_group("RG_uampl").set_item_index(static_cast<int>(c.preset));
    set_up_source_fields();
    radio_group("RG_ltg34").set_item_index(c.three_wire ? 0 : 1);
    for (const char *name : neutral_impedance_controls)
        control(name).setVisible(!c.three_wire);
    radio_group("RG_ltg_imp").set_item_index(c.ideal_line ? 0 : 1);
    panel("P_zltg").setVisible(!c.ideal_line);
    set_up_line_fields();
    const std::array<bool, 4> opened{c.opened.L1, c.opened.L2, c.opened.L3, c.opened.N};
    for (std::size_t i = 0; i < opened_check_boxes.size(); ++i) {
        check_box(opened_check_boxes[i]).set_checked(opened[i]);
        set_color(check_box(opened_check_boxes[i]), opened[i] ? colors::red : colors::white);
    }
}

void TForm1::set_up_line_fields()
{
    calculator_.set_up_line();
    const Circuit &c = circuit();
    const std::array<std::pair<const char *, Real>, 8> fields{{
        {"E_zl1re", c.Z_L1.re},
        {"E_zl2re", c.Z_L2.re},
        {"E_zl3re", c.Z_L3.re},
        {"E_znre", c.Z_N.re},
        {"E_zl1im", c.Z_L1.im},
        {"E_zl2im", c.Z_L2.im},
        {"E_zl3im", c.Z_L3.im},
        {"E_znim", c.Z_N.im},
    }};
    for (const auto &[name, value] : fields)
        show_number(edit(name), value);
}

} // namespace kallistor
