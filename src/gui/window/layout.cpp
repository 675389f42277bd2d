/*
 * Builds the form's widgets from the control table and connects them to the form's handlers.
 * build_layout creates one widget per row and records it under its name in controls_; the later
 * steps fetch widgets by name or by row index to attach clicks, set the tab order and lock the
 * display fields. The order of these steps matters, since handlers need finished widgets and the
 * tab order needs the focus policies as they were at creation.
 */
#include "window/form1.h"

#include "language/language.h"
#include "toolkit/controls.h"
#include "window_model/control_table.h"

#include <QRadioButton>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace kallistor {

namespace {

// Pairs a control's name with the method its click runs. Controls may share a handler, as the six
// buttons bound to B_umr_aClick do.
struct ClickBinding {
    const char *control;
    void (TForm1::*handler)();
};

// Every edit field is bound to E_Click_focus, E_b3_11Exit and E_b3_11KeyPress.
constexpr ClickBinding click_bindings[] = {
    {"RG_ltg34", &TForm1::RG_34},
    {"RG_ltg_imp", &TForm1::RG_ltg_impClick},
    {"RG_struktur_a", &TForm1::RG_struktur_aClick},
    {"RG_uampl", &TForm1::RG_uamplClick},
    {"RG_struktur_b", &TForm1::RG_struktur_bClick},
    {"CB_l1auf", &TForm1::ltg_auf},
    {"CB_l2auf", &TForm1::ltg_auf},
    {"CB_l3auf", &TForm1::ltg_auf},
    {"CB_nauf", &TForm1::ltg_auf},
    {"Button6", &TForm1::Button6Click},
    {"RG_betr_wink", &TForm1::RG_betr_winkClick},
    {"B_eing_a", &TForm1::B_eing_aClick},
    {"RG_Wahl_A", &TForm1::RG_Wahl_AClick},
    {"B_a_neu", &TForm1::B_a_neuClick},
    {"B_eing_b", &TForm1::B_eing_bClick},
    {"RG_Wahl_b", &TForm1::RG_Wahl_BClick},
    {"B_b_neu", &TForm1::B_b_neuClick},
    {"B_a_ende", &TForm1::B_umr_aClick},
    {"Button11", &TForm1::B_umr_aClick},
    {"Button2", &TForm1::B_umr_aClick},
    {"Button3", &TForm1::B_umr_aClick},
    {"Button5", &TForm1::B_umr_aClick},
    {"Button4", &TForm1::B_umr_aClick},
    {"B_umr_b", &TForm1::B_umr_bClick},
    {"Button1", &TForm1::B_umr_bClick},
    {"Button7", &TForm1::B_umr_bClick},
    {"Button8", &TForm1::B_umr_bClick},
    {"Button9", &TForm1::B_umr_bClick},
    {"Button10", &TForm1::B_umr_bClick},
    {"B_potweg", &TForm1::B_potwegClick},
};

// A caption of the table in the language in use (the table holds the German).
std::string shown(const std::string &german)
{
    return i18n(german.c_str());
}

// Makes the widget of one row as a child of `parent`, which then owns it. Only a label gets its
// geometry here, because its width may depend on its caption: a row width of 40 with a caption 55
// pixels wide gives a label 55 wide. build_layout places the other kinds.
QWidget *create_control(const ControlRow &row, QWidget &parent)
{
    switch (row.kind) {
    case ControlKind::label: {
        auto *label = new Label(&parent, shown(row.text));
        label->setGeometry(row.left, row.top, row.width, row.height);
        // A caption wider than its design width is shown whole, as a self-sizing
        // label would.
        label->resize(std::max(row.width, label->fontMetrics().horizontalAdvance(label->QLabel::text())),
                      row.height);
        return label;
    }
    case ControlKind::edit: {
        auto *edit = new Edit(&parent);
        // The text is set as it stands in the table, without the translation that captions get.
        edit->set_text(row.text);
        // With the cursor at the front, a text longer than the field shows its beginning.
        edit->setCursorPosition(0);
        return edit;
    }
    case ControlKind::button:
        return new Button(&parent, shown(row.text));
    case ControlKind::check_box: {
        auto *box = new CheckBox(&parent, shown(row.text));
        if (row.color)
            set_color(*box, *row.color);
        return box;
    }
    case ControlKind::radio_group: {
        std::vector<std::string> items;
        items.reserve(row.items.size());
        for (const std::string &item : row.items)
            items.push_back(shown(item));
        auto *group = new RadioGroup(&parent, shown(row.text), items, row.columns);
        if (row.color)
            set_color(*group, *row.color);
        // No handler is attached yet at this point, so the first selection cannot run one.
        group->set_item_index(row.selected);
        return group;
    }
    case ControlKind::panel:
        return new Panel(&parent, row.color.value_or(colors::white), row.lowered);
    case ControlKind::list_box:
        return new ListBox(&parent);
    }
    // build_layout uses the result without testing it, so a kind that occurs in the table needs a
    // case above.
    return nullptr;
}

// Tab stops at the buttons of a radio group, not at the group, so the buttons are added in index
// order. Another control is added only if its focus policy includes Tab.
void append_tab_stops(QWidget &control, std::vector<QWidget *> &stops)
{
    if (auto *group = dynamic_cast<RadioGroup *>(&control)) {
        for (int k = 0; k < group->count(); ++k)
            stops.push_back(&group->button(k));
    } else if (control.focusPolicy() & Qt::TabFocus) {
        stops.push_back(&control);
    }
}

} // namespace

void TForm1::build_layout()
{
    const std::vector<ControlRow> &rows = control_table();
    std::vector<QWidget *> created;
    created.reserve(rows.size());
    // A child is created inside its parent's widget, so the parent's row has to come before the
    // rows that name it.
    for (const ControlRow &row : rows) {
        QWidget &parent = row.parent ? control(row.parent) : static_cast<QWidget &>(*this);
        QWidget *widget = create_control(row, parent);
        widget->setObjectName(QString::fromLatin1(row.name));
        // A label already has its final size; setting the row's width again would cut a long
        // caption.
        if (row.kind != ControlKind::label)
            widget->setGeometry(row.left, row.top, row.width, row.height);
        controls_.emplace(row.name, widget);
        // Index k in `created` is the widget of row k, which is how the indices of
        // control_tab_order are resolved below.
        created.push_back(widget);
    }

    for (const ClickBinding &binding : click_bindings) {
        QWidget &widget = control(binding.control);
        // The member pointer is copied into the closure, so the handler does not depend on the
        // loop variable.
        auto handler = [this, fn = binding.handler] { (this->*fn)(); };
        if (auto *group = dynamic_cast<RadioGroup *>(&widget))
            group->on_click = handler;
        else if (auto *box = dynamic_cast<CheckBox *>(&widget))
            box->on_click = handler;
        else if (auto *push = dynamic_cast<Button *>(&widget))
            push->on_click = handler;
    }
    for (QWidget *widget : created) {
        if (auto *field = dynamic_cast<Edit *>(widget)) {
            field->on_click = [this](Edit &sender) { E_Click_focus(sender); };
            field->on_exit = [this](Edit &sender) { E_b3_11Exit(sender); };
            field->on_key_press = [this](Edit &sender, char32_t &key) {
                E_b3_11KeyPress(sender, key);
            };
        }
    }

    // Depth first: a container's controls follow the container in the tab order.
    std::vector<QWidget *> stops;
    for (const std::size_t k : control_tab_order())
        append_tab_stops(*created[k], stops);
    set_tab_order(stops);

    // The equivalence panels show the converted impedances and take no input: a click
    // may place the cursor there (to copy a value), Tab passes them by. They keep their
    // place in the focus chain, so Tab from one goes on to the control after it.
    for (const char *name : display_fields()) {
        // This has to follow the gathering of the tab stops: append_tab_stops tests the focus
        // policy, and with Qt::ClickFocus already set it would leave these fields out of the
        // chain.
        Edit &field = edit(name);
        field.setReadOnly(true);
        field.setFocusPolicy(Qt::ClickFocus);
    }
}

} // namespace kallistor
