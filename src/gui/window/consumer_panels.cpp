#include "window/form1.h"

#include "circuit/network_facts.h"
#include "circuit/number_text.h"
#include "language/language.h"
#include "painting/diagram.h"
#include "toolkit/controls.h"
#include "toolkit/message.h"

#include <QApplication>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVariant>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {

namespace {

// Set on an edit field while Enter moves the focus on from it after its commit.
constexpr char moving_on_after_enter[] = "kallistor_moving_on_after_enter";

// One entry panel: its heading labels, up to three rows of a left label and a right
// label (the right one is "Imag =", "Ls A =", a unit hint ... or none), and its
// finish button.
struct EntryPanel {
    const char *panel;
    std::array<const char *, 2> headings;
    std::array<const char *, 3> left;  // nullptr: the panel has no such row
    std::array<const char *, 3> right; // nullptr: the row has no right label
    const char *finish;
    const char *first_field; // where the focus goes when the entry starts
};

// Everything the window side of consumer A and consumer B does not share: control
// names, and the texts that differ in more than the consumer's letter.
struct ConsumerWindow {
    ConsumerId id;
    const char *structure_group;
    const char *choice_panel;
    const char *choice_group;
    const char *equivalence_panel;
    std::array<const char *, 2> equivalence_headings;
    std::array<const char *, 3> equivalence_real_labels;
    std::array<const char *, 3> equivalence_imag_labels;
    std::array<EntryPanel, 6> entry_panels; // input kinds 1 ... 6
    const char *kind_1_heading_1;
    const char *kind_1_heading_2;
    const char *kind_3_heading_2;
    const char *kind_4_heading_2;
    const char *kind_6_star_heading;
    const char *hint; // the line below the panel on show while the consumer waits for an entry
    const char *change_button;
};

const ConsumerWindow consumer_a_window{
    ConsumerId::A,
    "RG_struktur_a",
    "P_wahl_a",
    "RG_Wahl_A",
    "P_a_aequi",
    {"L_aaequiue_1", "L_aaequiue_2"},
    {"L_aaequi_11", "L_aaequi_21", "L_aaequi_31"},
    {"L_aaequi_12", "L_aaequi_22", "L_aaequi_32"},
    {{
        {"P_a1",
         {"L_aue1_1", "L_aue1_2"},
         {"L_a1_11", "L_a1_21", "L_a1_31"},
         {"L_a1_12", "L_a1_22", "L_a1_32"},
         "B_a_ende",
         "E_a1_11"},
        {"P_a2",
         {"L_aue2_1", "l_aue2_2"},
         {"l_a2_11", "L_a2_21", "L_a2_31"},
         {"l_a2_12", "l_a2_22", "l_a2_32"},
         "Button11",
         "E_a2_11"},
        {"P_a3",
         {"L_aue3_1", "L_aue3_2"},
         {"L_a3_11", "L_a3_21", "L_a3_31"},
         {"L_a3_12", "L_a3_22", "L_a3_32"},
         "Button2",
         "E_a3_11"},
        {"P_a4",
         {"L_aue4_1", "L_aue4_2"},
         {"L_a4_1", "L_a4_2", "L_a4_3"},
         {nullptr, nullptr, nullptr},
         "Button3",
         "E_a4_1"},
        {"P_a5",
         {"L_aue5_1", "L_aue5_2"},
         {"L_a5_1", "L_a5_2", nullptr},
         {"L_a5_12", "L_a5_22", nullptr},
         "Button5",
         "E_a5_1"},
        {"P_a6",
         {"L_aue6_1", "L_aue6_2"},
         {"L_a6_1", "L_a6_2", "L_a6_3"},
         {"L_a6_12", "L_a6_22", "L_a6_32"},
         "Button4",
         "E_a6_1"},
    }},
    I18N_NOOP("        Realteile und Imaginärteile der Impedanzen"),
    I18N_NOOP("                      in OHM eingeben"),
    I18N_NOOP("          Rs in OHM  und  Ls  in HENRY "),
    "          C  in FARAD",
    I18N_NOOP("Kennwerte für symmetrischen Stern-Motor eingeben"),
    "L_hint_a",
    "B_a_neu",
};

const ConsumerWindow consumer_b_window{
    ConsumerId::B,
    "RG_struktur_b",
    "P_wahl_b",
    "RG_Wahl_b",
    "P_b_aequi",
    {"L_baequiue_1", "L_baequiue_2"},
    {"L_baequi_11", "L_baequi_21", "L_baequi_31"},
    {"L_baequi_12", "L_baequi_22", "L_baequi_32"},
    {{
        {"P_b1",
         {"L_bue1_1", "L_bue1_2"},
         {"L_b1_11", "L_b1_21", "L_b1_31"},
         {"L_b1_12", "L_b1_22", "L_b1_32"},
         "B_umr_b",
         "E_b1_11"},
        {"P_b2",
         {"l_bue2_1", "l_bue2_2"},
         {"L_b2_11", "L_b2_21", "L_b2_31"},
         {"L_b2_12", "L_b2_22", "L_b2_32"},
         "Button1",
         "E_b2_11"},
        {"P_b3",
         {"L_bue3_1", "L_bue3_2"},
         {"L_b3_11", "L_b3_21", "L_b3_31"},
         {"L_b3_12", "L_b3_22", "L_b3_32"},
         "Button7",
         "E_b3_11"},
        {"P_b4",
         {"L_bue4_1", "L_bue4_2"},
         {"L_b4_1", "L_b4_2", "L_b4_3"},
         {nullptr, nullptr, nullptr},
         "Button8",
         "E_b4_1"},
        {"P_b5",
         {"L_bue5_1", "L_bue5_2"},
         {"L_b5_1", "L_b5_2", nullptr},
         {"L_b5_12", "L_b5_22", nullptr},
         "Button9",
         "E_b5_1"},
        {"P_b6",
         {"L_bue6_1", "L_bue6_2"},
         {"L_b6_1", "L_b6_2", "L_b6_3"},
         {"L_b6_12", "L_b6_22", "L_b6_32"},
         "Button10",
         "E_b6_1"},
    }},
    I18N_NOOP("       Realteile und Imaginärteile der Impedanzen"),
    I18N_NOOP("                     in OHM eingeben"),
    I18N_NOOP("         Rs in OHM  und  Ls  in HENRY "),
    "             C  in FARAD",
    I18N_NOOP("Kennwerte für symmmetrischen Stern-Motor eingeben"),
    "L_hint_b",
    "B_b_neu",
};

struct EntryLabelTexts {
    std::array<std::string, 2> headings;
    std::array<std::string, 3> left;
    std::array<std::string, 3> right;
};

// The label texts of input `kind` (1 ... 6) for the consumer's structure.
EntryLabelTexts entry_label_texts(const ConsumerWindow &consumer, int kind, bool star)
{
    const std::string letter(1, facts_of(consumer.id).letter);
    const auto &branches = star ? star_branch_names : delta_branch_names;
    const char *motor_heading = star ? i18n("Kennwerte für symmetrischen Stern-Motor eingeben")
                                     : i18n("Kennwerte für symmetrischen Dreieck-Motor eingeben");
    const char *motor_note = i18n("(Motor-Nennleistung: Nennspannung, ideale Leitung)");

    EntryLabelTexts t;
    switch (kind) {
    case 1:
    case 2:
    case 4: {
        // %1: the branch and the consumer's letter, "1A" or "12B".
        const char *quantity = kind == 1   ? "Z_%1 : Real ="
                               : kind == 2 ? i18n("Z_%1 : Betr =")
                                           : "Z_%1 : C =";
        for (int i = 0; i < 3; ++i)
            t.left[i] = fill_in(quantity, {std::string(branches[i]) + letter});
        if (kind == 1) {
            t.headings = {i18n(consumer.kind_1_heading_1), i18n(consumer.kind_1_heading_2)};
            t.right.fill("Imag =");
        } else if (kind == 2) {
            t.headings = {i18n("Impedanzen eingeben nach Betrag  Betr in  OHM"),
                          i18n("        und Winkel Wink in  GRAD")};
            t.right.fill(i18n("Wink ="));
        } else {
            t.headings = {i18n("Elementewerte der Kapazitäten eingeben"),
                          consumer.kind_4_heading_2};
        }
        break;
    }
    case 3:
        t.headings = {i18n("Elementewerte der Serien-Ersatzschaltungen eingeben"),
                      i18n(consumer.kind_3_heading_2)};
        // Only the first row of a star has the blank before its equals sign.
        for (int i = 0; i < 3; ++i)
            t.left[i] = "Z_L" + std::string(branches[i]) + " : Rs " + letter +
                        (star && i == 0 ? " =" : "=");
        t.right.fill("Ls " + letter + " =");
        break;
    case 5:
        t.headings = {motor_heading, motor_note};
        t.left = {"             P_el =", "     cos(phi) =", ""};
        t.right = {i18n("Elektr. Leistung in kW"), i18n("0.1 ... 1; induktiv"), ""};
        break;
    case 6:
        t.headings = {star ? i18n(consumer.kind_6_star_heading) : motor_heading, motor_note};
        t.left = {"      P_mech =", "     cos(phi) =", "             eta ="};
        t.right = {i18n("Mechan. Leistung in kW"), i18n("0.1 ... 1; induktiv"), "0.1 ... 1"};
        break;
    default:
        break;
    }
    return t;
}

void hide_entry_panels(TForm1 &form, const ConsumerWindow &consumer)
{
    for (const EntryPanel &entry : consumer.entry_panels)
        form.panel(entry.panel).hide();
}

// A structure switch leaves the consumer not entered and its equivalence panel on
// show, with nothing running: from then until its entry starts, one line right below
// the panel on show says what brings it back: below the equivalence panel the change
// button to press, below the choice panel the choice and the start. The results area
// there is empty meanwhile: nothing is calculated while a consumer is not entered.
// With nothing to say the line stays where it would be, empty, as at start-up (so a
// fresh window and one after "Neu" look the same).
void update_hint(TForm1 &form, const ConsumerWindow &consumer)
{
    const bool waiting =
        !form.circuit()[consumer.id].entered && form.sessions()[consumer.id].kind == 0;
    const Panel &choice = form.panel(consumer.choice_panel);
    const bool choosing = !choice.isHidden();
    const Panel &above = choosing ? choice : form.panel(consumer.equivalence_panel);
    constexpr int indent = 7; // px, as the choice panel's controls
    constexpr int gap = 3;    // px below the panel
    Label &hint = form.label(consumer.hint);
    std::string text;
    if (waiting && choosing) {
        text = i18n("Eingabeart wählen und Eingabe starten");
    } else if (waiting) {
        // The button's caption as it reads, its blank runs closed up.
        const std::string change =
            to_qstring(form.button(consumer.change_button).caption()).simplified().toStdString();
        text = fill_in(i18n("Erst „%1“ drücken"), {change});
    }
    hint.set_text(text);
    hint.move(above.x() + indent, above.y() + above.height() + gap);
}

// Shows the entry panel of the input kind chosen in the consumer's radio group,
// with its labels for the current structure and the kind's start values.
void setup_entry(TForm1 &form, const ConsumerWindow &consumer)
{
    const int kind = form.radio_group(consumer.choice_group).item_index() + 1;
    const std::vector<FieldText> texts = form.calculator().start_entry(consumer.id, kind);
    if (texts.empty())
        return;

    form.panel(consumer.choice_panel).show();
    form.panel(consumer.equivalence_panel).hide();
    for (int k = 1; k <= 6; ++k)
        form.panel(consumer.entry_panels[k - 1].panel).setVisible(k == kind);
    update_hint(form, consumer);
    form.keep_focus_on_show();

    const EntryPanel &entry = consumer.entry_panels[kind - 1];
    const EntryLabelTexts labels =
        entry_label_texts(consumer, kind, form.circuit()[consumer.id].star);
    for (int h = 0; h < 2; ++h)
        form.label(entry.headings[h]).set_text(labels.headings[h]);
    for (int row = 0; row < 3; ++row) {
        if (entry.left[row])
            form.label(entry.left[row]).set_text(labels.left[row]);
        if (entry.right[row])
            form.label(entry.right[row]).set_text(labels.right[row]);
    }

    for (const FieldText &field : texts)
        form.edit(field.field).set_text(field.text);
    form.focus_control(form.edit(entry.first_field));
}

// The width a field shows its text in, px: its contents less the text margins and
// the 2 px Qt keeps free on either side of the text.
int text_room(const Edit &field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth =
        field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field)
                         : 0;
    const QRect contents = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    const QMargins margins = field.textMargins();
    constexpr int qt_margin = 2; // px, each side
    return contents.width() - margins.left() - margins.right() - 2 * qt_margin;
}

// An equivalent impedance part in ohm as its field shows it whole: "%9.4f" where that
// fits, which it does for every value below about 10 Mohm; a larger value with as
// many decimals as fit, rounded from the value; one too wide even without decimals
// (beyond 10 Gohm) in the exponent form with as many digits as fit. Cutting off
// digits would change what the value reads as: "-31830.988" for -31830.9886 ohm.
std::string fitting_text(const Edit &field, Real value, std::string full)
{
    const int room = text_room(field);
    // A pixel to spare: the last glyph's ink may reach to the end of its advance.
    const auto fits = [&](const std::string &text) {
        return field.fontMetrics().horizontalAdvance(QString::fromStdString(text)) < room;
    };
    if (fits(full))
        return full;
    for (int decimals = 3; decimals >= 0; --decimals) {
        std::string shorter = format_fixed(value, 0, decimals);
        if (fits(shorter))
            return shorter;
    }
    for (int digits = 4; digits > 1; --digits) {
        std::string exponent = format_exponent(value, digits);
        if (fits(exponent))
            return exponent;
    }
    return format_exponent(value, 1);
}

// A display field shows the start of a value wider than itself: the digits before
// the point matter most (1e7 ohm reads "10000000.0", not "00000.0000").
void show_value(Edit &field, std::string_view text)
{
    field.set_text(text);
    field.setCursorPosition(0);
}

// Shows the consumer's equivalent impedances of its current structure ("%9.4f",
// shortened where a field would cut it off) in its equivalence panel, which takes the
// column's place of the other panels.
void show_equivalents(TForm1 &form, const ConsumerWindow &consumer)
{
    form.panel(consumer.choice_panel).hide();
    hide_entry_panels(form, consumer);
    form.panel(consumer.equivalence_panel).show();
    form.keep_focus_on_show();

    const EquivalentsView view = form.calculator().equivalents(consumer.id);
    const std::array<Complex, 3> Z = form.circuit()[consumer.id].Z();
    form.label(consumer.equivalence_headings[0]).set_text(view.heading_1);
    form.label(consumer.equivalence_headings[1]).set_text(view.heading_2);
    for (int i = 0; i < 3; ++i) {
        const auto branch = static_cast<std::size_t>(i);
        form.label(consumer.equivalence_real_labels[i]).set_text(view.real_labels[i]);
        form.label(consumer.equivalence_imag_labels[i]).set_text(view.imag_labels[i]);
        Edit &re = form.edit(view.re_fields[i]);
        Edit &im = form.edit(view.im_fields[i]);
        show_value(re, fitting_text(re, Z[branch].re, view.re_texts[i]));
        show_value(im, fitting_text(im, Z[branch].im, view.im_texts[i]));
    }
}

void choose_kind(TForm1 &form, const ConsumerWindow &consumer)
{
    form.calculator().choose_kind(consumer.id,
                                  form.radio_group(consumer.choice_group).item_index() + 1);
}

// The selected item of a radio group, or its first while none is.
QWidget &selected_item(RadioGroup &group)
{
    return group.button(std::max(group.item_index(), 0));
}

// The finish button of any entry panel of the consumer. The focus stays with the
// consumer, on its change button, framed whether a click or a key finished: the
// button that had it is gone, and a key meant for the consumer must not reach the
// other one. It moves before the recalculation, whose plausibility messages may want
// it on a field.
void convert(TForm1 &form, const ConsumerWindow &consumer)
{
    Panel &equivalence = form.panel(consumer.equivalence_panel);
    form.panel(consumer.choice_panel).hide();
    equivalence.show();
    equivalence.move(equivalence.x(), choice_panel_top);

    const ConversionResult result = form.calculator().convert(consumer.id);
    show_equivalents(form, consumer);
    update_hint(form, consumer);
    form.focus_control(form.button(consumer.change_button), Form::Frame::shown);
    if (result.recalculate) {
        form.clear_results();
        form.recalculate();
    }
}

// The change button goes with its panel: the focus stays with the consumer, on its
// choice of input kind, framed whether a click or a key changed.
void change_consumer(TForm1 &form, const ConsumerWindow &consumer)
{
    form.panel(consumer.choice_panel).show();
    form.focus_control(selected_item(form.radio_group(consumer.choice_group)), Form::Frame::shown);
    form.panel(consumer.equivalence_panel).hide();
    update_hint(form, consumer);
    form.keep_focus_on_show();
    form.clear_results();
}

// A new structure starts the consumer afresh from the reset values; it must be
// entered again before any calculation. The focus stays on the structure chosen,
// framed whether a click or a key chose it: the arrow keys go on from there.
void switch_structure(TForm1 &form, const ConsumerWindow &consumer)
{
    // Also ends the running entry: the hidden entry panel's fields must not store
    // anything any more.
    form.calculator().switch_structure(
        consumer.id, form.radio_group(consumer.structure_group).item_index() == 0);

    form.panel(consumer.choice_panel).show();
    form.panel(consumer.equivalence_panel).hide();
    hide_entry_panels(form, consumer);

    form.update_neutral_box();
    form.draw_circuit();
    show_equivalents(form, consumer);

    if (form.circuit()[consumer.id].converted) {
        const EquivalentsView view = form.calculator().equivalents(consumer.id);
        for (int i = 0; i < 3; ++i) {
            for (std::string_view name : {view.re_fields[i], view.im_fields[i]}) {
                Edit &field = form.edit(name);
                field.setEnabled(true);
                field.set_text("");
            }
        }
    }
    update_hint(form, consumer);
    form.clear_results();
    RadioGroup &structure = form.radio_group(consumer.structure_group);
    if (structure.isAncestorOf(QApplication::focusWidget()))
        form.focus_control(selected_item(structure), Form::Frame::shown);
}

// Commits the edit field and applies the outcome. Returns true when the text was
// refused: the message has been shown and the field has (or will get) the focus
// back, still showing the refused text.
bool commit_field(TForm1 &form, Edit &field)
{
    const CommitResult result =
        form.calculator().commit(field.objectName().toStdString(), field.text());
    if (result.refused()) {
        show_message(MessageKind::error, result.message);
        form.focus_control(field);
        return true;
    }
    if (result.status == CommitStatus::stored) {
        field.set_text(result.field_text);
        if (result.clear_results)
            form.clear_results();
        if (result.recalculate)
            form.recalculate();
    }
    return false;
}

} // namespace

// Leaving the field and entering it again commits it once when it was edited; on
// re-entry the whole text is selected, so typing replaces it. The equivalence
// fields only show values: a click there just places the cursor, to copy from.
void TForm1::E_Click_focus(Edit &sender)
{
    if (sender.isReadOnly())
        return;
    // Tab walks past a covered field, so it would not come back to one; a click can
    // reach it only from the program, and then its text is just selected.
    if (is_covered(sender)) {
        sender.selectAll();
        return;
    }
    select_next(true);
    select_next(false);
}

// Only a text the user changed is committed on the way out. A field showing a value
// written back by the program (four significant digits: 1234.56 ohm shows as
// 1.235E+003) would otherwise store that shortened text when merely passed through.
// A field whose panel is hidden has no meaning any more (its entry was ended or
// converted): leaving it commits nothing, so a refused text left in it cannot pull
// the focus back into an invisible field.
void TForm1::E_b3_11Exit(Edit &sender)
{
    if (sender.property(moving_on_after_enter).toBool() || !sender.isVisible() ||
        sender.isReadOnly() || !sender.isModified())
        return;
    commit_field(*this, sender);
}

// Enter commits the field, changed or not, and moves on. A refused text keeps the
// focus: moving on would let the exit event refuse the same text a second time. A
// stored value is not committed again on the way out: that would store the
// written-back text and recalculate twice. In a display field Enter only moves on.
void TForm1::E_b3_11KeyPress(Edit &sender, char32_t &key)
{
    if (key != U'\r')
        return;
    key = 0;
    if (!sender.isReadOnly() && commit_field(*this, sender))
        return;
    sender.setProperty(moving_on_after_enter, true);
    select_next(true);
    sender.setProperty(moving_on_after_enter, false);
}

void TForm1::RG_struktur_aClick()
{
    switch_structure(*this, consumer_a_window);
}

void TForm1::RG_struktur_bClick()
{
    switch_structure(*this, consumer_b_window);
}

void TForm1::RG_Wahl_AClick()
{
    choose_kind(*this, consumer_a_window);
}

void TForm1::RG_Wahl_BClick()
{
    choose_kind(*this, consumer_b_window);
}

void TForm1::B_eing_aClick()
{
    setup_entry(*this, consumer_a_window);
}

void TForm1::B_eing_bClick()
{
    setup_entry(*this, consumer_b_window);
}

void TForm1::B_umr_aClick()
{
    convert(*this, consumer_a_window);
}

void TForm1::B_umr_bClick()
{
    convert(*this, consumer_b_window);
}

void TForm1::B_a_neuClick()
{
    change_consumer(*this, consumer_a_window);
}

void TForm1::B_b_neuClick()
{
    change_consumer(*this, consumer_b_window);
}

// A converted consumer shows its equivalence panel where the conversion puts it; one
// never converted shows its choice of input kind, as at start.
void TForm1::show_loaded_consumer(ConsumerId id)
{
    const ConsumerWindow &consumer = id == ConsumerId::A ? consumer_a_window : consumer_b_window;
    const Consumer &loaded = circuit()[id];
    radio_group(consumer.structure_group).set_item_index(loaded.star ? 0 : 1);
    radio_group(consumer.choice_group).set_item_index(std::max(loaded.kind, 1) - 1);
    hide_entry_panels(*this, consumer);
    Panel &equivalence = panel(consumer.equivalence_panel);
    if (loaded.converted) {
        equivalence.move(equivalence.x(), choice_panel_top);
        show_equivalents(*this, consumer);
    } else {
        equivalence.hide();
        equivalence.move(equivalence.x(), entry_panel_top);
        panel(consumer.choice_panel).show();
    }
    update_hint(*this, consumer);
}

// A study point changes numbers, not what the user is doing with a consumer: its
// column keeps the panel on show. An equivalence panel shows the point's impedances;
// a choice panel keeps the kind chosen there (the point reads the consumer from its
// file, which may name another kind for the same impedances). An entry running on
// the choice panel has ended with the point, which took the consumer from the values
// committed so far, so its entry panel closes; the choice stays.
void TForm1::show_point_consumer(ConsumerId id)
{
    const ConsumerWindow &consumer = id == ConsumerId::A ? consumer_a_window : consumer_b_window;
    radio_group(consumer.structure_group).set_item_index(circuit()[id].star ? 0 : 1);
    if (!panel(consumer.equivalence_panel).isHidden()) {
        show_equivalents(*this, consumer);
    } else {
        hide_entry_panels(*this, consumer);
        panel(consumer.choice_panel).show();
        const int chosen = radio_group(consumer.choice_group).item_index() + 1;
        if (chosen >= 1)
            calculator_.choose_kind(id, chosen);
    }
    update_hint(*this, consumer);
}

// The texts the handlers gave the consumers' panels on show, in the language in use.
void TForm1::relabel_consumers()
{
    for (const ConsumerWindow *consumer : {&consumer_a_window, &consumer_b_window}) {
        const bool star = circuit()[consumer->id].star;
        for (int kind = 1; kind <= 6; ++kind) {
            const EntryPanel &entry = consumer->entry_panels[kind - 1];
            if (panel(entry.panel).isHidden())
                continue;
            const EntryLabelTexts labels = entry_label_texts(*consumer, kind, star);
            for (int h = 0; h < 2; ++h)
                label(entry.headings[h]).set_text(labels.headings[h]);
            for (int row = 0; row < 3; ++row) {
                if (entry.left[row])
                    label(entry.left[row]).set_text(labels.left[row]);
                if (entry.right[row])
                    label(entry.right[row]).set_text(labels.right[row]);
            }
        }
        const EquivalenceCaptions captions = equivalence_row_captions(circuit(), consumer->id);
        for (int i = 0; i < 3; ++i) {
            const auto row = static_cast<std::size_t>(i);
            label(consumer->equivalence_real_labels[row]).set_text(captions[row]);
            label(consumer->equivalence_imag_labels[row]).set_text(captions[row + 3]);
        }
        if (!panel(consumer->equivalence_panel).isHidden()) {
            const EquivalentsView view = calculator().equivalents(consumer->id);
            label(consumer->equivalence_headings[0]).set_text(view.heading_1);
            label(consumer->equivalence_headings[1]).set_text(view.heading_2);
        }
        update_hint(*this, *consumer);
    }
}

void TForm1::update_hints()
{
    update_hint(*this, consumer_a_window);
    update_hint(*this, consumer_b_window);
}

// "N aufgetrennt" opens the neutral between consumer A and consumer B. On four
// conductors that matters only while B has a star point; on three, the neutral
// between A and B exists only while both consumers are stars.
void TForm1::update_neutral_box()
{
    const Circuit &c = circuit();
    const bool a_star = c[ConsumerId::A].star;
    const bool b_star = c[ConsumerId::B].star;
    const bool visible = c.three_wire ? a_star && b_star : b_star;
    check_box("CB_nauf").setVisible(visible);
}

} // namespace kallistor
