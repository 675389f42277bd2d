#include "window/accessible_names.h"

#include "window/form1.h"

#include "circuit/network_facts.h"
#include "entry/entry_fields.h"
#include "language/language.h"
#include "painting/report_text.h"
#include "toolkit/controls.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kallistor {

namespace {

// The name of an edit field says what it holds and in which unit. %1 is the quantity
// its row's label names (U_q1, Z_L2, Z_12A, P_el, cos(phi) ...), %2 the consumer's
// letter where %1 does not carry it.
struct FieldNaming {
    FieldQuantity quantity;
    const char *pattern;
    int kind = 0; // the input kind, where two kinds have the quantity
};

constexpr std::array<FieldNaming, 16> field_namings{{
    {FieldQuantity::source_abs, I18N_NOOP("%1 Effektivwert in Volt")},
    {FieldQuantity::source_deg, I18N_NOOP("%1 Winkel in Grad")},
    {FieldQuantity::line_re, I18N_NOOP("%1 Realteil in Ohm")},
    {FieldQuantity::line_im, I18N_NOOP("%1 Imaginärteil in Ohm")},
    {FieldQuantity::Z_re, I18N_NOOP("%1 Realteil in Ohm")},
    {FieldQuantity::Z_im, I18N_NOOP("%1 Imaginärteil in Ohm")},
    {FieldQuantity::Z_abs, I18N_NOOP("%1 Betrag in Ohm")},
    {FieldQuantity::Z_deg, I18N_NOOP("%1 Winkel in Grad")},
    {FieldQuantity::Rs, I18N_NOOP("Verbraucher %2, %1: Serienwiderstand Rs in Ohm")},
    {FieldQuantity::Ls, I18N_NOOP("Verbraucher %2, %1: Serieninduktivität Ls in Henry")},
    {FieldQuantity::C, I18N_NOOP("%1 Kapazität in Farad")},
    {FieldQuantity::P_el, I18N_NOOP("Verbraucher %2: elektrische Leistung %1 in kW")},
    {FieldQuantity::P_mech, I18N_NOOP("Verbraucher %2: mechanische Leistung %1 in kW")},
    {FieldQuantity::cos_phi, I18N_NOOP("Verbraucher %2, Motor mit P_el: Leistungsfaktor %1"), 5},
    {FieldQuantity::cos_phi, I18N_NOOP("Verbraucher %2, Motor mit P_mech: Leistungsfaktor %1"), 6},
    {FieldQuantity::eta, I18N_NOOP("Verbraucher %2: Wirkungsgrad %1")},
}};

// The equivalence panels show the impedances a consumer was converted to.
constexpr const char *equivalent_real = I18N_NOOP("%1 äquivalent: Realteil in Ohm");
constexpr const char *equivalent_imag = I18N_NOOP("%1 äquivalent: Imaginärteil in Ohm");

// Groups that exist once per consumer carry the same caption for both.
struct ConsumerGroup {
    const char *name;
    ConsumerId consumer;
};
constexpr std::array<ConsumerGroup, 4> consumer_groups{{
    {"RG_struktur_a", ConsumerId::A},
    {"RG_Wahl_A", ConsumerId::A},
    {"RG_struktur_b", ConsumerId::B},
    {"RG_Wahl_b", ConsumerId::B},
}};

std::string letter_of(ConsumerId id)
{
    return {facts_of(id).letter};
}

// The label that names the field's row: of the labels left of the field in its panel
// and level with it, the leftmost (a row reads "Z_1A : Real = [   ]  Imag = [   ]").
const Label *row_label(const Edit &field)
{
    constexpr int level = 9; // px between the middles of label and field, rows are 15 apart
    const QWidget *panel = field.parentWidget();
    if (!panel)
        return nullptr;
    const int middle = field.y() + field.height() / 2;
    const Label *found = nullptr;
    for (const Label *label : panel->findChildren<Label *>(Qt::FindDirectChildrenOnly)) {
        if (label->x() >= field.x() || std::abs(label->y() + label->height() / 2 - middle) > level)
            continue;
        if (!found || label->x() < found->x())
            found = label;
    }
    return found;
}

// The quantity a row label names: its first word, up to a blank, colon or equals sign;
// nothing for a label without an equals sign.
std::string subject_of_label(const Label &label)
{
    const std::string text = label.text();
    if (text.find('=') == std::string::npos)
        return {};
    const std::size_t start = text.find_first_not_of(' ');
    const std::size_t end = text.find_first_of(" :=", start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// What the row label will say once its panel is shown.
std::string subject_of_field(const FieldSpec &field_entry, const Circuit &circuit)
{
    constexpr std::array<std::string_view, 4> conductors{"Z_L1", "Z_L2", "Z_L3", "Z_N"};
    const auto branch = [&] {
        return std::string(branch_name(circuit[field_entry.consumer].star, field_entry.index));
    };
    switch (field_entry.quantity) {
    case FieldQuantity::source_abs:
    case FieldQuantity::source_deg:
        return "U_q" + std::to_string(field_entry.index + 1);
    case FieldQuantity::line_re:
    case FieldQuantity::line_im:
        return std::string(conductors.at(static_cast<std::size_t>(field_entry.index)));
    case FieldQuantity::Rs:
    case FieldQuantity::Ls:
        return "Z_L" + branch();
    case FieldQuantity::P_el:
        return "P_el";
    case FieldQuantity::P_mech:
        return "P_mech";
    case FieldQuantity::cos_phi:
        return "cos(phi)";
    case FieldQuantity::eta:
        return "eta";
    default:
        return "Z_" + branch() + letter_of(field_entry.consumer);
    }
}

std::string field_name(TForm1 &form, const FieldSpec &field_entry, const Edit &field)
{
    // A hidden panel's labels may still show their design-time texts or those of the
    // other structure: its fields are named as the panel will show them.
    const Label *label = field.isVisibleTo(&form) ? row_label(field) : nullptr;
    std::string subject = label ? subject_of_label(*label) : std::string();
    if (subject.empty())
        subject = subject_of_field(field_entry, form.circuit());
    const std::string letter = letter_of(field_entry.consumer);
    if (field_entry.quantity == FieldQuantity::none) {
        const EquivalentsView view = form.calculator().equivalents(field_entry.consumer);
        const bool real =
            std::ranges::find(view.re_fields, field_entry.name) != view.re_fields.end();
        return fill_in(i18n(real ? equivalent_real : equivalent_imag), {subject});
    }
    const auto *naming = std::ranges::find_if(field_namings, [&](const FieldNaming &n) {
        return n.quantity == field_entry.quantity && (n.kind == 0 || n.kind == field_entry.kind);
    });
    return fill_in(i18n(naming->pattern), {subject, letter});
}

void set_name(QWidget &control, const QString &name)
{
    // Setting a name tells assistive technology of a change: only a real one.
    if (control.accessibleName() != name)
        control.setAccessibleName(name);
}

void set_description(QWidget &control, const QString &description)
{
    if (control.accessibleDescription() != description)
        control.setAccessibleDescription(description);
}

void name_controls(TForm1 &form)
{
    for (const FieldSpec &field_entry : field_table()) {
        Edit &field = form.edit(field_entry.name);
        set_name(field, QString::fromStdString(field_name(form, field_entry, field)));
        // What the field takes, for the mouse: quantity, unit, range and an example.
        field.setToolTip(QString::fromStdString(
            field_tooltip(field_entry, form.circuit()[field_entry.consumer].star)));
    }
    for (const ConsumerGroup &group : consumer_groups)
        set_description(
            form.radio_group(group.name),
            QString::fromStdString(fill_in(i18n("Verbraucher %1"), {letter_of(group.consumer)})));
    set_name(form.list_box("LB_pot"), QString::fromUtf8(i18n("Knotenpotentiale")));
}

// The report as kallistor-calc writes it, while the canvas shows one, and below it
// the node-potential table while that is on show.
QString picture_text(const TForm1 &form)
{
    std::string text;
    if (form.results_shown())
        text = report_text(form.circuit(), form.solution(), form.solution().messages);
    const ListBox &table = form.list_box("LB_pot");
    if (table.isVisibleTo(&form) && table.line_count() > 0) {
        if (!text.empty())
            text += '\n';
        for (int k = 0; k < table.line_count(); ++k)
            text.append(table.line(k)).append(1, '\n');
    }
    return QString::fromStdString(text);
}

} // namespace

void name_controls_for_assistive_technology(TForm1 &form)
{
    form.set_naming([&form] { name_controls(form); });

    form.set_canvas_text([] { return QString::fromUtf8(i18n("Bericht")); },
                         [&form] { return picture_text(form); });
    // Every drawing may change what the report says; the window's own use of the
    // canvas's notice (repainting) stays as it is.
    QtCanvas &canvas = form.qt_canvas();
    canvas.on_change = [&form, repaint = std::move(canvas.on_change)](const QRect &area) {
        if (repaint)
            repaint(area);
        form.canvas_changed();
    };
}

} // namespace kallistor
