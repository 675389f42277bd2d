#include "gui_test_support.h"
#include "started_window.h"

#include "entry/entry_fields.h"
#include "files/circuit_file.h"
#include "study/sweep.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "window/form1.h"
#include "window/language_choice.h"

#include <QImage>
#include <QLabel>
#include <QRadioButton>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kallistor {
namespace {

// Control names of one consumer's column, as the user meets them.
struct Column {
    ConsumerId id;
    char lower;  // 'a' or 'b' in field names
    char letter; // 'A' or 'B' in texts
    const char *structure;
    const char *choice_group;
    const char *choice_panel;
    const char *start;
    const char *equivalence;
    const char *change;
    std::array<const char *, 6> entry_panels;
    std::array<const char *, 6> finish;

    // "1_11" gives E_a1_11, "11" gives E_a11.
    [[nodiscard]] std::string field(std::string_view suffix) const
    {
        return std::string("E_") + lower + std::string(suffix);
    }
};

const Column column_a{ConsumerId::A,
                      'a',
                      'A',
                      "RG_struktur_a",
                      "RG_Wahl_A",
                      "P_wahl_a",
                      "B_eing_a",
                      "P_a_aequi",
                      "B_a_neu",
                      {"P_a1", "P_a2", "P_a3", "P_a4", "P_a5", "P_a6"},
                      {"B_a_ende", "Button11", "Button2", "Button3", "Button5", "Button4"}};
const Column column_b{ConsumerId::B,
                      'b',
                      'B',
                      "RG_struktur_b",
                      "RG_Wahl_b",
                      "P_wahl_b",
                      "B_eing_b",
                      "P_b_aequi",
                      "B_b_neu",
                      {"P_b1", "P_b2", "P_b3", "P_b4", "P_b5", "P_b6"},
                      {"B_umr_b", "Button1", "Button7", "Button8", "Button9", "Button10"}};

const Column &column(ConsumerId id)
{
    return id == ConsumerId::A ? column_a : column_b;
}

std::string blanks(int n)
{
    return std::string(static_cast<std::size_t>(n), ' ');
}

// Consumer entries on the started window.
class ConsumerColumn : public test::StartedWindow {
protected:
    [[nodiscard]] const Circuit &circuit() const { return form->circuit(); }
    [[nodiscard]] const Solution &solution() const { return form->solution(); }
    [[nodiscard]] const Consumer &consumer(ConsumerId id) const { return circuit()[id]; }

    // The value the field stores right now, if it has one (see stored_value).
    [[nodiscard]] std::optional<Real> stored(const FieldSpec &field_row) const
    {
        Circuit circuit = form->circuit();
        EntrySessions sessions = form->sessions();
        const Real *value = stored_value(circuit, sessions, field_row);
        return value ? std::optional<Real>(*value) : std::nullopt;
    }

    static void settle() { QCoreApplication::processEvents(); }

    void click_button(std::string_view name)
    {
        QTest::mouseClick(&form->button(name), Qt::LeftButton);
        settle();
    }

    void pick(std::string_view group, int item)
    {
        QRadioButton &button = form->radio_group(group).button(item);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(7, button.height() / 2));
        settle();
    }

    // Clicks into the field (which selects its whole text), types, then presses `key`.
    void type(const std::string &field, const QString &text, Qt::Key key)
    {
        Edit &edit = form->edit(field);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(5, 8));
        settle();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, key);
        settle();
    }

    // As if pasted: too long to type key by key.
    void paste_and_enter(const std::string &field, const QString &text)
    {
        Edit &edit = form->edit(field);
        edit.setFocus(Qt::OtherFocusReason);
        settle();
        // Only what this field does counts, not the exit of the field left.
        recorder.messages.clear();
        edit.setText(text);
        QTest::keyClick(&edit, Qt::Key_Return);
        settle();
    }

    void start_entry_of(const Column &c, bool star, int kind)
    {
        if (!star)
            pick(c.structure, 1);
        pick(c.choice_group, kind - 1);
        click_button(c.start);
    }

    [[nodiscard]] std::string text_of(const std::string &field) const
    {
        return form->edit(field).text();
    }

    [[nodiscard]] std::string focus_name() const
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName().toStdString() : "(none)";
    }

    // Non-white points of the results area (y 300 down) on a coarse grid.
    [[nodiscard]] int painted_results() const
    {
        int n = 0;
        for (int y = 300; y < 722; y += 5)
            for (int x = 0; x < 1304; x += 5)
                n += form->qt_canvas().pixel(x, y) == colors::white ? 0 : 1;
        return n;
    }

    [[nodiscard]] std::size_t error_count() const
    {
        std::size_t n = 0;
        for (const test::RecordedMessage &m : recorder.messages)
            n += m.kind == MessageKind::error ? 1 : 0;
        return n;
    }
};

// What the user types into one entry panel, and what row 1 of the equivalence
// panel shows afterwards ("%9.4f") in star and in delta.
struct Typing {
    const char *field; // suffix, "1_11" ...
    const char *text;
    Qt::Key key;
    const char *written_back; // the field's text after the commit
};

struct KindCase {
    int kind;
    std::vector<Typing> typing;
    std::array<const char *, 2> star_row_1;
    std::array<Real, 2> star_Z_1; // ohm
    std::array<const char *, 2> delta_row_1;
    std::array<Real, 2> delta_Z_1;
};

const std::array<KindCase, 6> kind_cases{{
    {1,
     {{"1_11", "120,5", Qt::Key_Return, "   120.5000"},
      {"1_12", "-40", Qt::Key_Tab, "   -40.0000"}},
     {" 120.5000", " -40.0000"},
     {120.5L, -40},
     {" 120.5000", " -40.0000"},
     {120.5L, -40}},
    {2,
     {{"2_12", "30", Qt::Key_Return, "    30.0000"}},
     {" 866.0254", " 500.0000"},
     {866.0254038L, 500},
     {" 866.0254", " 500.0000"},
     {866.0254038L, 500}},
    {3,
     {{"3_12", "0,1", Qt::Key_Return, "     0.1000"}},
     {"1000.0000", "  31.4159"},
     {1000, 31.4159265L},
     {"1000.0000", "  31.4159"},
     {1000, 31.4159265L}},
    {4,
     {{"4_1", "1e-9", Qt::Key_Return, "1.000E-009"}},
     // 1 nF as typed: -j / (2 pi 50 Hz 1e-9 F).
     {"   0.0000", "-3183098.8618"},
     {0, -3183098.8618379L},
     {"   0.0000", "-3183098.8618"},
     {0, -3183098.8618379L}},
    {5,
     {{"5_1", "10", Qt::Key_Return, "    10.0000"}, {"5_2", "0,9", Qt::Key_Tab, "     0.9000"}},
     {"  12.8547", "   6.2258"},
     {12.8547L, 6.2258L},
     {"  38.5641", "  18.6774"},
     {38.5641L, 18.6774L}},
    {6,
     {{"6_3", "0,8", Qt::Key_Return, "     0.8000"}},
     {"  10.2838", "   4.9807"},
     {10.2838L, 4.9807L},
     {"  30.8513", "  14.9420"},
     {30.8513L, 14.9420L}},
}};

struct EntryCase {
    ConsumerId consumer;
    bool star;
    int kind;
};

class EveryKind : public ConsumerColumn, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EveryKind, StartTypeFinishShowsTheEquivalentsAndRecalculates)
{
    const EntryCase p = GetParam();
    const Column &c = column(p.consumer);
    const KindCase &k = kind_cases[static_cast<std::size_t>(p.kind - 1)];

    start_entry_of(c, p.star, p.kind);
    EXPECT_FALSE(consumer(c.id).entered);
    EXPECT_EQ(consumer(c.id).kind, p.kind);
    EXPECT_EQ(consumer(c.id).star, p.star);
    for (int n = 1; n <= 6; ++n)
        EXPECT_EQ(form->panel(c.entry_panels[n - 1]).isVisible(), n == p.kind) << n;
    EXPECT_TRUE(form->panel(c.choice_panel).isVisible());
    EXPECT_FALSE(form->panel(c.equivalence).isVisible());

    for (const Typing &t : k.typing) {
        const std::string name = c.field(t.field);
        type(name, QString::fromUtf8(t.text), t.key);
        EXPECT_EQ(text_of(name), t.written_back) << name;
        EXPECT_NE(focus_name(), name) << "the focus moves on from " << name;
    }

    // The other consumer is entered: the finish recalculates.
    const int recalculations = form->observation.recalculations;
    click_button(c.finish[static_cast<std::size_t>(p.kind - 1)]);
    EXPECT_GT(form->observation.recalculations, recalculations);

    EXPECT_TRUE(recorder.messages.empty()) << recorder.messages.front().text;
    Panel &equivalence = form->panel(c.equivalence);
    EXPECT_TRUE(equivalence.isVisible());
    EXPECT_EQ(equivalence.pos(), QPoint(facts_of(c.id).origin_x, 188));
    EXPECT_FALSE(form->panel(c.choice_panel).isVisible());
    EXPECT_FALSE(form->panel(c.entry_panels[static_cast<std::size_t>(p.kind - 1)]).isVisible());
    EXPECT_TRUE(consumer(c.id).entered);
    EXPECT_TRUE(consumer(c.id).converted);

    const auto &row = p.star ? k.star_row_1 : k.delta_row_1;
    const auto &Z_expected = p.star ? k.star_Z_1 : k.delta_Z_1;
    EXPECT_EQ(text_of(c.field("11")), row[0]);
    EXPECT_EQ(text_of(c.field("12")), row[1]);
    const std::string prefix = std::string(p.star ? "Z_1" : "Z_12") + c.letter;
    const std::string label_prefix = std::string("L_") + c.lower + "aequi";
    EXPECT_EQ(form->label(label_prefix + "_11").text(), prefix + " : Real =");
    EXPECT_EQ(form->label(label_prefix + "ue_1").text(),
              std::string("Äquivalente Beschreibung des Verbrauchers ") + c.letter);

    const Complex &Z = (p.star ? consumer(c.id).star_Z : consumer(c.id).delta_Z)[0];
    EXPECT_NEAR(static_cast<double>(Z.re), static_cast<double>(Z_expected[0]), 1e-4);
    EXPECT_NEAR(static_cast<double>(Z.im), static_cast<double>(Z_expected[1]), 1e-4);

    // Ideal four-conductor line, 230 V sources: the branch sees 230 V in star and
    // 398.37 V in delta, whatever the rest of the circuit is.
    const Real Z_abs = std::hypot(Z_expected[0], Z_expected[1]);
    const Real U = p.star ? 230.0L : 230.0L * std::sqrt(3.0L);
    const ConsumerSolution &solved = solution()[c.id];
    const Phasor &I = (p.star ? solved.I_conductor : solved.I_delta)[0];
    EXPECT_NEAR(static_cast<double>(I.abs), static_cast<double>(U / Z_abs),
                1e-5 * static_cast<double>(U / Z_abs));
}

std::vector<EntryCase> all_entry_cases()
{
    std::vector<EntryCase> cases;
    for (ConsumerId id : {ConsumerId::A, ConsumerId::B})
        for (bool star : {true, false})
            for (int kind = 1; kind <= 6; ++kind)
                cases.push_back({id, star, kind});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(ConsumerStructureKind, EveryKind, ::testing::ValuesIn(all_entry_cases()),
                         [](const ::testing::TestParamInfo<EntryCase> &info) {
                             return std::string(info.param.consumer == ConsumerId::A ? "A" : "B") +
                                    (info.param.star ? "Star" : "Delta") + "Kind" +
                                    std::to_string(info.param.kind);
                         });

// The texts of the entry fields of `kind`, in tab order.
std::vector<std::string> entry_texts(const TForm1 &form, ConsumerId id, int kind)
{
    std::vector<std::string> texts;
    for (const FieldSpec &field : field_table())
        if (field.consumer == id && field.kind == kind)
            texts.push_back(form.edit(field.name).text());
    return texts;
}

class EveryKindKept : public ConsumerColumn, public ::testing::WithParamInterface<EntryCase> {};

// Per input kind, values that all differ from the kind's start values.
const std::array<std::vector<Typing>, 6> kept_typing{{
    {{"1_21", "7e3", Qt::Key_Return, ""}, {"1_32", "-0,25", Qt::Key_Tab, ""}},
    {{"2_11", "400", Qt::Key_Return, ""}, {"2_12", "30", Qt::Key_Tab, ""}},
    {{"3_12", "0,1", Qt::Key_Return, ""}},
    {{"4_1", "1e-9", Qt::Key_Return, ""}},
    {{"5_1", "7,5", Qt::Key_Return, ""}, {"5_2", "0,85", Qt::Key_Tab, ""}},
    {{"6_1", "15", Qt::Key_Return, ""}, {"6_3", "0,92", Qt::Key_Tab, ""}},
}};

// "ändern", start and finish without typing a thing: the fields show what the
// consumer was converted from, and it stays exactly as it was, report and all.
TEST_P(EveryKindKept, ChangeStartFinishWithoutTypingKeepsTheConsumer)
{
    const EntryCase p = GetParam();
    const Column &c = column(p.consumer);
    const char *finish = c.finish[static_cast<std::size_t>(p.kind - 1)];

    start_entry_of(c, p.star, p.kind);
    for (const Typing &t : kept_typing[static_cast<std::size_t>(p.kind - 1)])
        type(c.field(t.field), QString::fromUtf8(t.text), t.key);
    const std::vector<std::string> typed = entry_texts(*form, c.id, p.kind);
    click_button(finish);
    const std::array<Complex, 3> Z = consumer(c.id).Z();
    const QImage picture = form->qt_canvas().image().copy();
    const std::array<std::string, 2> shown_row_1{text_of(c.field("11")), text_of(c.field("12"))};
    ASSERT_GT(painted_results(), 100) << "the conversion recalculates";

    click_button(c.change);
    ASSERT_EQ(painted_results(), 0) << "the change button wipes the results";
    click_button(c.start);
    EXPECT_EQ(entry_texts(*form, c.id, p.kind), typed);
    click_button(finish);

    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(consumer(c.id).Z()[i].re, Z[i].re) << "branch " << i + 1;
        EXPECT_EQ(consumer(c.id).Z()[i].im, Z[i].im) << "branch " << i + 1;
    }
    EXPECT_EQ(text_of(c.field("11")), shown_row_1[0]);
    EXPECT_EQ(text_of(c.field("12")), shown_row_1[1]);
    EXPECT_TRUE(form->qt_canvas().image() == picture) << "the report is painted as before";
    EXPECT_TRUE(recorder.messages.empty());
}

INSTANTIATE_TEST_SUITE_P(ConsumerStructureKind, EveryKindKept,
                         ::testing::ValuesIn(all_entry_cases()),
                         [](const ::testing::TestParamInfo<EntryCase> &info) {
                             return std::string(info.param.consumer == ConsumerId::A ? "A" : "B") +
                                    (info.param.star ? "Star" : "Delta") + "Kind" +
                                    std::to_string(info.param.kind);
                         });

// The start button pressed again during that entry is still the way back to the
// start values.
TEST_F(ConsumerColumn, StartingAgainDuringTheEntryOfAConvertedConsumerWritesTheStartValues)
{
    start_entry_of(column_b, false, 3);
    type("E_b3_11", "250", Qt::Key_Return);
    click_button("Button7");
    click_button("B_b_neu");
    click_button("B_eing_b");
    EXPECT_EQ(text_of("E_b3_11"), "   250.0000");
    click_button("B_eing_b");
    EXPECT_EQ(text_of("E_b3_11"), "  1000.0000");
    click_button("Button7");
    EXPECT_EQ(consumer(ConsumerId::B).delta_Z[0].re, 1000);
}

TEST_F(ConsumerColumn, AfterAStructureSwitchALineBelowThePanelOnShowSaysWhatToDo)
{
    // Below the choice panel: what to do there; below the equivalence panel, where
    // neither the choice nor the start is on show: the button that brings them.
    const std::string choose = "Eingabeart wählen und Eingabe starten";
    const auto press_change = [](const Column &c) {
        return std::string("Erst „Verbraucher ") + c.letter + " ändern“ drücken";
    };
    // The line just below the panel, inside the column, over an empty results area
    // and clear of every other control, its text painted.
    const auto expect_hint_below = [&](const Label &label, const Panel &panel) {
        SCOPED_TRACE(label.objectName().toStdString() + " below " +
                     panel.objectName().toStdString());
        settle();
        ASSERT_TRUE(label.isVisible());
        const bool choice = panel.objectName().startsWith(QLatin1String("P_wahl"));
        const Column &c = label.objectName().endsWith(QLatin1Char('a')) ? column_a : column_b;
        EXPECT_EQ(label.text(), choice ? choose : press_change(c));
        const QRect line = label.geometry();
        EXPECT_GE(line.top(), panel.geometry().bottom() + 1);
        EXPECT_LE(line.top(), panel.geometry().bottom() + 8);
        EXPECT_GE(line.left(), panel.x());
        EXPECT_LE(line.right(), panel.geometry().right());
        for (const QWidget *other : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (other != &label && other->isVisible()) {
                EXPECT_FALSE(other->geometry().intersects(line))
                    << other->objectName().toStdString();
            }
        }
        int ink = 0;
        const QImage shown = form->grab(line).toImage();
        for (int y = 0; y < line.height(); ++y) {
            for (int x = 0; x < line.width(); ++x) {
                EXPECT_EQ(form->qt_canvas().pixel(line.x() + x, line.y() + y), colors::white);
                ink += qGray(shown.pixel(x * shown.width() / line.width(),
                                         y * shown.height() / line.height())) < 128;
            }
        }
        EXPECT_GT(ink, 20);
    };
    for (const Column *c : {&column_a, &column_b}) {
        const Label &label = form->label(c->id == ConsumerId::A ? "L_hint_a" : "L_hint_b");
        EXPECT_EQ(label.text(), "") << "nothing to say at start-up";

        pick(c->structure, 1); // never converted: the equivalence panel below the choice's place
        expect_hint_below(label, form->panel(c->equivalence));
        click_button(c->change);
        expect_hint_below(label, form->panel(c->choice_panel));
        pick(c->choice_group, 1); // choosing a kind is not yet starting
        expect_hint_below(label, form->panel(c->choice_panel));
        click_button(c->start);
        EXPECT_EQ(label.text(), "");
        click_button(c->finish[1]);
        EXPECT_EQ(label.text(), "");

        pick(c->structure, 0); // converted before: the equivalence panel in the choice's place
        expect_hint_below(label, form->panel(c->equivalence));
        click_button(c->change);
        expect_hint_below(label, form->panel(c->choice_panel));
        click_button(c->start);
        click_button(c->finish[1]);
        EXPECT_EQ(label.text(), "");
        click_button(c->change); // entered: choosing again needs no hint
        EXPECT_EQ(label.text(), "");
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(ConsumerColumn, EntryLabelsCarryTheirOwnBlanksAndSpellingsPerConsumerAndStructure)
{
    struct LabelCase {
        const Column *c;
        bool star;
        int kind;
        const char *label;
        std::string text;
    };
    const std::vector<LabelCase> cases{
        {&column_a, true, 1, "L_aue1_1", blanks(8) + "Realteile und Imaginärteile der Impedanzen"},
        {&column_b, true, 1, "L_bue1_1", blanks(7) + "Realteile und Imaginärteile der Impedanzen"},
        {&column_a, false, 1, "L_aue1_2", blanks(22) + "in OHM eingeben"},
        {&column_b, false, 1, "L_bue1_2", blanks(21) + "in OHM eingeben"},
        {&column_a, false, 1, "L_a1_31", "Z_31A : Real ="},
        {&column_b, true, 1, "L_b1_22", "Imag ="},
        {&column_a, true, 2, "l_aue2_2", blanks(8) + "und Winkel Wink in  GRAD"},
        {&column_b, true, 2, "l_bue2_1", "Impedanzen eingeben nach Betrag  Betr in  OHM"},
        {&column_a, true, 2, "l_a2_11", "Z_1A : Betr ="},
        {&column_b, false, 2, "L_b2_21", "Z_23B : Betr ="},
        {&column_b, false, 2, "L_b2_32", "Wink ="},
        {&column_a, true, 3, "L_aue3_2", blanks(10) + "Rs in OHM  und  Ls  in HENRY "},
        {&column_b, true, 3, "L_bue3_2", blanks(9) + "Rs in OHM  und  Ls  in HENRY "},
        {&column_a, true, 3, "L_a3_11", "Z_L1 : Rs A ="},
        {&column_a, true, 3, "L_a3_21", "Z_L2 : Rs A="},
        {&column_b, true, 3, "L_b3_31", "Z_L3 : Rs B="},
        {&column_b, false, 3, "L_b3_11", "Z_L12 : Rs B="},
        {&column_a, false, 3, "L_a3_32", "Ls A ="},
        {&column_b, true, 3, "L_b3_12", "Ls B ="},
        {&column_a, true, 4, "L_aue4_2", blanks(10) + "C  in FARAD"},
        {&column_b, true, 4, "L_bue4_2", blanks(13) + "C  in FARAD"},
        {&column_b, false, 4, "L_b4_3", "Z_31B : C ="},
        {&column_a, true, 5, "L_aue5_1", "Kennwerte für symmetrischen Stern-Motor eingeben"},
        {&column_b, true, 5, "L_bue5_1", "Kennwerte für symmetrischen Stern-Motor eingeben"},
        {&column_b, false, 5, "L_bue5_1", "Kennwerte für symmetrischen Dreieck-Motor eingeben"},
        {&column_a, true, 5, "L_a5_1", blanks(13) + "P_el ="},
        {&column_b, true, 5, "L_b5_22", "0.1 ... 1; induktiv"},
        {&column_a, true, 6, "L_aue6_1", "Kennwerte für symmetrischen Stern-Motor eingeben"},
        {&column_b, true, 6, "L_bue6_1", "Kennwerte für symmmetrischen Stern-Motor eingeben"},
        {&column_b, false, 6, "L_bue6_1", "Kennwerte für symmetrischen Dreieck-Motor eingeben"},
        {&column_a, false, 6, "L_aue6_2", "(Motor-Nennleistung: Nennspannung, ideale Leitung)"},
        {&column_a, true, 6, "L_a6_1", blanks(6) + "P_mech ="},
        {&column_b, true, 6, "L_b6_3", blanks(13) + "eta ="},
        {&column_b, true, 6, "L_b6_32", "0.1 ... 1"},
        {&column_a, true, 6, "L_a6_12", "Mechan. Leistung in kW"},
    };
    for (const LabelCase &t : cases) {
        const Column &c = *t.c;
        pick(c.structure, t.star ? 0 : 1);
        pick(c.choice_group, t.kind - 1);
        click_button(c.start);
        EXPECT_EQ(form->label(t.label).text(), t.text)
            << t.label << (t.star ? " star" : " delta") << " kind " << t.kind;
    }
}

TEST_F(ConsumerColumn, StartWritesTheStartValuesOverEverythingTypedForThatKind)
{
    start_entry_of(column_a, true, 4);
    EXPECT_EQ(text_of("E_a4_1"), "1.000E-006");
    type("E_a4_2", "5e-5", Qt::Key_Tab);
    EXPECT_EQ(consumer(ConsumerId::A).entries[star_structure].C[1], 5e-5L);

    click_button("B_eing_a");
    EXPECT_EQ(text_of("E_a4_2"), "1.000E-006");
    EXPECT_EQ(consumer(ConsumerId::A).entries[star_structure].C[1], 1e-6L);

    start_entry_of(column_b, true, 6);
    EXPECT_EQ(text_of("E_b6_1"), "    10.0000");
    EXPECT_EQ(text_of("E_b6_2"), "     0.9000");
    EXPECT_EQ(text_of("E_b6_3"), "     0.8000");
    EXPECT_EQ(consumer(ConsumerId::B).entries[star_structure].P_mech, 10);
}

TEST_F(ConsumerColumn, ValuesTypedInStarAreNotUsedForDelta)
{
    start_entry_of(column_a, true, 3);
    type("E_a3_11", "250", Qt::Key_Return);
    click_button("Button2");
    EXPECT_EQ(consumer(ConsumerId::A).star_Z[0].re, 250);

    start_entry_of(column_a, false, 3);
    click_button("Button2");
    EXPECT_EQ(text_of("E_a11"), "1000.0000");
    EXPECT_EQ(consumer(ConsumerId::A).delta_Z[0].re, 1000);
    EXPECT_EQ(consumer(ConsumerId::A).entries[star_structure].Rs[0], 1000)
        << "the structure switch resets both records";
}

TEST_F(ConsumerColumn, ConsumerStatesFollowTheButtonsAndTheStructureSwitch)
{
    const Column &c = column_a;
    const Consumer &a = consumer(ConsumerId::A);
    // Start: entered with the preset consumer, choice panel on show.
    EXPECT_TRUE(a.entered);
    EXPECT_TRUE(form->panel(c.choice_panel).isVisible());
    EXPECT_FALSE(form->panel(c.equivalence).isVisible());

    // Switched before any conversion: reset values at the entry panels' place.
    pick(c.structure, 1);
    EXPECT_FALSE(a.star);
    EXPECT_FALSE(a.entered);
    EXPECT_FALSE(form->panel(c.choice_panel).isVisible());
    EXPECT_TRUE(form->panel(c.equivalence).isVisible());
    EXPECT_EQ(form->panel(c.equivalence).y(), 323);
    EXPECT_EQ(text_of("E_a11"), "1000.0000");
    EXPECT_EQ(text_of("E_a32"), "   0.0000");
    EXPECT_EQ(form->label("L_aaequi_21").text(), "Z_23A : Real =");
    EXPECT_FALSE(form->panel("P_pot").isVisible());

    // Change button: Choosing, still not entered.
    click_button(c.change);
    EXPECT_TRUE(form->panel(c.choice_panel).isVisible());
    EXPECT_FALSE(form->panel(c.equivalence).isVisible());
    EXPECT_FALSE(a.entered);

    // Entering, then Converted.
    pick(c.choice_group, 1);
    EXPECT_EQ(a.kind, 2);
    click_button(c.start);
    EXPECT_TRUE(form->panel("P_a2").isVisible());
    click_button("Button11");
    EXPECT_TRUE(a.entered);
    EXPECT_EQ(form->panel(c.equivalence).y(), 188);

    // Converted, change button: Choosing with the consumer still entered.
    click_button(c.change);
    EXPECT_TRUE(a.entered);
    EXPECT_TRUE(form->panel(c.choice_panel).isVisible());

    // Switched after a conversion: empty, enabled fields at the choice panel's place.
    form->edit("E_a21").setEnabled(false);
    pick(c.structure, 0);
    EXPECT_TRUE(a.star);
    EXPECT_FALSE(a.entered);
    EXPECT_EQ(form->panel(c.equivalence).y(), 188);
    EXPECT_TRUE(form->panel(c.equivalence).isVisible());
    for (const char *name : {"E_a11", "E_a21", "E_a31", "E_a12", "E_a22", "E_a32"}) {
        EXPECT_EQ(text_of(name), "") << name;
        EXPECT_TRUE(form->edit(name).isEnabled()) << name;
    }
    EXPECT_EQ(a.star_Z[0].re, 1000);
    EXPECT_EQ(a.delta_Z[0].re, 1000);
    EXPECT_EQ(form->label("L_aaequi_11").text(), "Z_1A : Real =");
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(ConsumerColumn, StructureSwitchDuringAnEntryEndsIt)
{
    start_entry_of(column_b, true, 3);
    pick("RG_struktur_b", 1);
    EXPECT_FALSE(form->panel("P_b3").isVisible());

    // The hidden panel's fields store nothing any more.
    form->edit("E_b3_11").set_text("77");
    QTest::keyClick(&form->edit("E_b3_11"), Qt::Key_Return);
    settle();
    EXPECT_EQ(consumer(ConsumerId::B).entries[delta_structure].Rs[0], 1000);
    EXPECT_EQ(text_of("E_b3_11"), "77");
}

TEST_F(ConsumerColumn, ConvertingOneConsumerWhileTheOtherIsEnteredStartsNoCalculation)
{
    start_entry_of(column_b, true, 1);
    start_entry_of(column_a, true, 1);
    type("E_a1_11", "500", Qt::Key_Return);
    const int recalculations = form->observation.recalculations;
    const Real I_1A = solution()[ConsumerId::A].I_conductor[0].abs;
    click_button("B_a_ende");
    EXPECT_TRUE(consumer(ConsumerId::A).entered);
    EXPECT_FALSE(consumer(ConsumerId::B).entered);
    EXPECT_EQ(text_of("E_a11"), " 500.0000");
    EXPECT_EQ(form->observation.recalculations, recalculations);
    EXPECT_EQ(solution()[ConsumerId::A].I_conductor[0].abs, I_1A);

    click_button("B_umr_b");
    EXPECT_NEAR(static_cast<double>(solution()[ConsumerId::A].I_conductor[0].abs), 230.0 / 500.0,
                1e-6);
}

TEST_F(ConsumerColumn, ChangeButtonWipesTheResults)
{
    start_entry_of(column_a, true, 1);
    click_button("B_a_ende");
    ASSERT_GT(painted_results(), 100) << "the recalculation paints the report";

    click_button("B_a_neu");
    EXPECT_EQ(painted_results(), 0);
    EXPECT_TRUE(consumer(ConsumerId::A).entered);
}

// Enter in a field with a refused text shows the message once and keeps
// the focus in the field; the circuit keeps its value.
TEST_F(ConsumerColumn, RefusedEnterShowsItsMessageOnceAndKeepsTheFocus)
{
    struct Refusal {
        const Column *c;
        int kind;
        const char *field;
        const char *text;
        Qt::Key key;
        std::string message;
    };
    const std::vector<Refusal> cases{
        {&column_a, 3, "E_a3_11", "abc", Qt::Key_Return,
         "Ihre Eingabe   abc\renthält unzulässige Zeichen!"},
        {&column_a, 3, "E_a3_11", "1,000,5", Qt::Key_Return,
         "Ihre Eingabe   1.000.5\renthält unzulässige Zeichen!"},
        {&column_b, 3, "E_b3_11", "2e7", Qt::Key_Return,
         "Ihre Eingabe   2e7   liegt ausserhalb des zulässigen Wertebereiches!\r" + blanks(23) +
             "0.00E+000 <= Zahl <= 1.00E+007"},
        {&column_b, 5, "E_b5_2", "1e5000", Qt::Key_Tab,
         "Ihre Eingabe   1e5000\rist keine zulässige Zahl!"},
        {&column_a, 4, "E_a4_3", "1e-5000", Qt::Key_Tab,
         "Ihre Eingabe   1e-5000   liegt ausserhalb des zulässigen Wertebereiches!\r" + blanks(23) +
             "1.00E-012 <= Zahl <= 1.00E+002"},
    };
    for (const Refusal &t : cases) {
        start_entry_of(*t.c, true, t.kind);
        const FieldSpec *field_row = find_field(t.field);
        ASSERT_NE(field_row, nullptr);
        const std::optional<Real> before = stored(*field_row);
        ASSERT_TRUE(before.has_value()) << t.field;
        recorder.messages.clear();

        type(t.field, QString::fromUtf8(t.text), t.key);
        settle();

        ASSERT_EQ(recorder.messages.size(), 1U) << t.field << " " << t.text;
        EXPECT_EQ(recorder.messages[0].kind, MessageKind::error);
        EXPECT_EQ(recorder.messages[0].text, t.message);
        EXPECT_EQ(focus_name(), t.field);
        EXPECT_EQ(text_of(t.field), t.text);
        EXPECT_EQ(stored(*field_row), before);

        // Until corrected, the refused text calls the focus back whenever it leaves.
        QTest::keyClick(&form->edit(t.field), Qt::Key_Tab);
        settle();
        EXPECT_EQ(recorder.messages.size(), 2U);
        EXPECT_EQ(focus_name(), t.field);
        type(t.field, "0,5", Qt::Key_Return);
        EXPECT_EQ(stored(*field_row), 0.5L);
        EXPECT_NE(focus_name(), t.field);
    }
}

TEST_F(ConsumerColumn, EnterStoresWhatWasTypedNotItsShortenedText)
{
    start_entry_of(column_a, true, 3);
    type("E_a3_21", "1234,56", Qt::Key_Return);
    EXPECT_EQ(text_of("E_a3_21"), "1.235E+003");
    EXPECT_EQ(focus_name(), "E_a3_22");
    EXPECT_EQ(consumer(ConsumerId::A).entries[star_structure].Rs[1], 1234.56L);

    // Series resistances of consumer A reach up to 1e10 ohm (B's only 1e7).
    type("E_a3_11", "2e7", Qt::Key_Return);
    EXPECT_EQ(consumer(ConsumerId::A).entries[star_structure].Rs[0], 2e7L);
    EXPECT_EQ(text_of("E_a3_11"), "2.000E+007");

    // Too small for the number type: 0, where 0 is allowed.
    type("E_a3_32", "1e-5000", Qt::Key_Return);
    EXPECT_EQ(consumer(ConsumerId::A).entries[star_structure].Ls[2], 0);
    EXPECT_EQ(text_of("E_a3_32"), "     0.0000");
    EXPECT_TRUE(recorder.messages.empty());
}

// A text the user changed is committed on the way out, by click or Tab; a field
// merely passed through keeps the value stored before, even where its text shows
// that value shortened. Enter commits whatever the field shows.
TEST_F(ConsumerColumn, OnlyAChangedTextIsCommittedWhenTheFieldIsLeft)
{
    enum class Leave { click_in_again, tab, enter };
    struct Case {
        bool typed;
        Leave leave;
        Real stored; // Rs 2 of consumer A afterwards, ohm
        const char *shown;
    };
    const Case cases[] = {
        {false, Leave::click_in_again, 1234.56L, "1.235E+003"},
        {false, Leave::tab, 1234.56L, "1.235E+003"},
        {false, Leave::enter, 1235, "1.235E+003"},
        {true, Leave::click_in_again, 7, "     7.0000"},
        {true, Leave::tab, 7, "     7.0000"},
    };
    for (const Case &t : cases) {
        start_entry_of(column_a, true, 3);
        type("E_a3_21", "1234,56", Qt::Key_Return);
        ASSERT_EQ(text_of("E_a3_21"), "1.235E+003");
        Edit &field = form->edit("E_a3_21");
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
        settle();
        if (t.typed)
            QTest::keyClicks(&field, "7");
        switch (t.leave) {
        case Leave::click_in_again:
            QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
            break;
        case Leave::tab:
            QTest::keyClick(&field, Qt::Key_Tab);
            break;
        case Leave::enter:
            QTest::keyClick(&field, Qt::Key_Return);
            break;
        }
        settle();
        EXPECT_EQ(consumer(ConsumerId::A).entries[star_structure].Rs[1], t.stored)
            << t.typed << " " << static_cast<int>(t.leave);
        EXPECT_EQ(text_of("E_a3_21"), t.shown) << t.typed << " " << static_cast<int>(t.leave);
    }
    EXPECT_TRUE(recorder.messages.empty());
}

// The line fields share the rule: passing through one neither wipes the report nor
// recalculates it.
TEST_F(ConsumerColumn, PassingThroughAnUnchangedLineFieldKeepsTheReport)
{
    pick("RG_ltg_imp", 1);
    type("E_zl1re", "0,123456", Qt::Key_Return);
    const Real stored = circuit().Z_L1.re;
    const int wipes = form->observation.results_wipes;
    const int recalculations = form->observation.recalculations;
    Edit &field = form->edit("E_zl1re");
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
    QTest::keyClick(&field, Qt::Key_Tab);
    settle();
    EXPECT_EQ(circuit().Z_L1.re, stored);
    EXPECT_EQ(form->observation.results_wipes, wipes);
    EXPECT_EQ(form->observation.recalculations, recalculations);
    EXPECT_GT(painted_results(), 100);
}

// The equivalence panels only show values: typing changes nothing, no way out of
// them commits or refuses anything (not even the empty fields a structure switch
// leaves), Tab passes them by, and a long value shows its first digits.
TEST_F(ConsumerColumn, EquivalenceFieldsAreDisplaysThatNeverHoldTheFocus)
{
    start_entry_of(column_a, true, 1);
    click_button("B_a_ende");
    pick("RG_struktur_a", 1); // empties the fields of the converted consumer
    ASSERT_TRUE(form->panel("P_a_aequi").isVisible());
    ASSERT_EQ(text_of("E_a11"), "");
    struct Visit {
        const char *field;
        Qt::Key leave; // Qt::Key_unknown: by a click into the next field
    };
    const Visit visits[] = {{"E_a11", Qt::Key_Return},
                            {"E_a22", Qt::Key_Tab},
                            {"E_a32", Qt::Key_unknown},
                            {"E_a12", Qt::Key_Backtab}};
    for (const Visit &v : visits) {
        Edit &field = form->edit(v.field);
        EXPECT_TRUE(field.isReadOnly()) << v.field;
        QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
        settle();
        EXPECT_EQ(focus_name(), v.field) << "a click places the cursor, to copy from";
        QTest::keyClicks(&field, "12");
        if (v.leave != Qt::Key_unknown)
            QTest::keyClick(&field, v.leave);
        settle();
        EXPECT_EQ(text_of(v.field), "") << v.field;
        if (v.leave != Qt::Key_unknown) {
            EXPECT_NE(focus_name(), v.field);
        }
    }
    EXPECT_TRUE(recorder.messages.empty());

    form->panel("P_b_aequi").show();
    form->button("B_b_neu").setFocus(Qt::OtherFocusReason);
    for (int k = 0; k < 3; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(focus_name().starts_with("E_b") && focus_name().size() == 5) << focus_name();
    }
    form->panel("P_b_aequi").hide();

    start_entry_of(column_a, false, 1);
    type("E_a1_11", "1e7", Qt::Key_Return);
    click_button("B_a_ende");
    // 1e7 ohm shown whole, with the decimals that fit: "%9.4f" would be cut off.
    EXPECT_EQ(text_of("E_a11"), "10000000.000");
    EXPECT_EQ(form->edit("E_a11").cursorPosition(), 0);
}

// Where a field shows its text: the contents inside the frame less the text margins
// and the 2 px Qt keeps free on each side.
QRect text_rect(const Edit &field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                                      &option, &field)
                                        : 0;
    constexpr int qt_margin = 2; // px, each side
    return field.style()
        ->subElementRect(QStyle::SE_LineEditContents, &option, &field)
        .marginsRemoved(field.textMargins())
        .adjusted(qt_margin, 0, -qt_margin, 0);
}

// The width a field's text takes beyond the room it is shown in, px; 0 or less when
// the whole text shows.
int overflow(const Edit &field)
{
    return field.fontMetrics().horizontalAdvance(field.QLineEdit::text()) -
           text_rect(field).width();
}

// No visible label beside the field runs into it.
void expect_clear_of_neighbours(const Edit &field)
{
    const QWidget *parent = field.parentWidget();
    for (const QObject *child : parent->children()) {
        const auto *label = qobject_cast<const QLabel *>(child);
        if (!label || !label->isVisible() || label->text().isEmpty())
            continue;
        // The label's text, as wide as it is drawn, from its left edge.
        const QRect text(label->pos(),
                         QSize(label->fontMetrics().horizontalAdvance(label->text()),
                               label->height()));
        EXPECT_FALSE(text.intersects(field.geometry().adjusted(0, 4, 0, -4)))
            << field.objectName().toStdString() << " and "
            << label->objectName().toStdString() << " \"" << label->text().toStdString()
            << '"';
    }
    EXPECT_LE(field.geometry().right(), parent->contentsRect().right())
        << field.objectName().toStdString();
}

// Extreme inputs the fields accept, and where their values show.
struct ExtremeEntry {
    const char *name;
    ConsumerId consumer;
    bool star;
    int kind;
    std::vector<std::pair<const char *, const char *>> typed; // field suffix, text
};

const std::vector<ExtremeEntry> &extreme_entries()
{
    static const std::vector<ExtremeEntry> entries{
        {"100 nF", ConsumerId::A, true, 4, {{"4_1", "1e-7"}, {"4_2", "1e-7"}, {"4_3", "1e-7"}}},
        {"smallest C", ConsumerId::B, false, 4,
         {{"4_1", "1e-12"}, {"4_2", "1e-12"}, {"4_3", "1e-12"}}},
        {"largest C", ConsumerId::A, false, 4, {{"4_1", "100"}, {"4_2", "100"}, {"4_3", "100"}}},
        {"largest Z", ConsumerId::B, true, 1,
         {{"1_11", "1e10"}, {"1_12", "-1e10"}, {"1_21", "9999999999.9999"}, {"1_22", "1e10"},
          {"1_31", "1e10"}, {"1_32", "-1e10"}}},
        {"largest Z delta", ConsumerId::A, false, 1,
         {{"1_11", "1e10"}, {"1_12", "-1e10"}, {"1_21", "1e10"}, {"1_22", "-1e10"},
          {"1_31", "1e10"}, {"1_32", "-1e10"}}},
        {"largest R and L", ConsumerId::A, true, 3,
         {{"3_11", "1e10"}, {"3_12", "10000"}, {"3_21", "1e10"}, {"3_22", "10000"},
          {"3_31", "1e10"}, {"3_32", "10000"}}},
        {"largest R and L of B", ConsumerId::B, false, 3,
         {{"3_11", "1e7"}, {"3_12", "10000"}, {"3_21", "1e7"}, {"3_22", "10000"},
          {"3_31", "1e7"}, {"3_32", "10000"}}},
        {"polar at -135 degrees", ConsumerId::B, true, 2,
         {{"2_11", "1e10"}, {"2_12", "-135"}, {"2_21", "1e10"}, {"2_22", "-135"},
          {"2_31", "1e10"}, {"2_32", "-135"}}},
        {"smallest motor", ConsumerId::A, false, 5, {{"5_1", "1e-6"}, {"5_2", "1"}}},
        {"smallest motor, cos 0.1", ConsumerId::B, false, 6,
         {{"6_1", "1e-6"}, {"6_2", "0.1"}, {"6_3", "1"}}},
    };
    return entries;
}

// Every field that shows a value the program computed or wrote back shows it whole:
// the equivalence fields of both consumers and the entry fields after their commit,
// for extreme accepted inputs of every kind, in German and in English.
TEST(ConsumerFields, ShowTheirWholeValueForExtremeInputsInBothLanguages)
{
    test::MessageRecorder recorder;
    test::ModalDialogGuard guard;
    struct GermanAfterwards {
        GermanAfterwards() = default;
        GermanAfterwards(const GermanAfterwards &) = delete;
        GermanAfterwards &operator=(const GermanAfterwards &) = delete;
        ~GermanAfterwards() { apply_language(Language::german); }
    } german_afterwards;
    for (const Language language : {Language::german, Language::english}) {
        ASSERT_TRUE(apply_language(language));
        TForm1 form;
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        const auto settle = [] { QCoreApplication::processEvents(); };
        const auto click = [&](QWidget &w) {
            QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(7, w.height() / 2));
            settle();
        };
        for (const ExtremeEntry &e : extreme_entries()) {
            SCOPED_TRACE(std::string(e.name) +
                         (language == Language::english ? " in English" : " in German"));
            const Column &c = column(e.consumer);
            if (form.panel(c.equivalence).isVisible())
                click(form.button(c.change));
            if (form.radio_group(c.structure).item_index() != (e.star ? 0 : 1)) {
                click(form.radio_group(c.structure).button(e.star ? 0 : 1));
                click(form.button(c.change));
            }
            click(form.radio_group(c.choice_group).button(e.kind - 1));
            click(form.button(c.start));
            std::vector<std::string> written;
            for (const auto &[suffix, text] : e.typed) {
                const std::string name = c.field(suffix);
                Edit &field = form.edit(name);
                field.setFocus(Qt::OtherFocusReason);
                settle();
                field.setText(QString::fromUtf8(text));
                QTest::keyClick(&field, Qt::Key_Return);
                settle();
                written.push_back(name);
                EXPECT_LE(overflow(field), 0) << name << " \"" << field.text() << "\" by " << overflow(field);
            }
            for (const std::string &name : written)
                expect_clear_of_neighbours(form.edit(name));
            click(form.button(c.finish[static_cast<std::size_t>(e.kind - 1)]));
            ASSERT_TRUE(form.panel(c.equivalence).isVisible());
            for (const char *suffix : {"11", "12", "21", "22", "31", "32"}) {
                const Edit &field = form.edit(c.field(suffix));
                EXPECT_FALSE(field.text().empty()) << c.field(suffix);
                EXPECT_LE(overflow(field), 0)
                    << c.field(suffix) << " \"" << field.text() << "\" by " << overflow(field);
                expect_clear_of_neighbours(field);
            }
            if (std::string_view(e.name) == "smallest C" && language == Language::english) {
                // The worst case on screen: no ink of the text in the last pixels of
                // the room inside the frame, where a cut-off text would run on.
                Edit &field = form.edit(c.field("12"));
                const QImage image = field.grab().toImage();
                const qreal ratio = image.devicePixelRatio();
                const QRect room = text_rect(field);
                const QColor base = field.palette().color(QPalette::Base);
                int ink = 0;
                for (int y = static_cast<int>(room.top() * ratio);
                     y < static_cast<int>((room.bottom() + 1) * ratio); ++y)
                    for (int x = static_cast<int>(room.right() * ratio);
                         x < static_cast<int>((room.right() + 1) * ratio); ++x) {
                        const QColor pixel = image.pixelColor(x, y);
                        ink += std::abs(pixel.lightness() - base.lightness()) > 60 ? 1 : 0;
                    }
                EXPECT_EQ(ink, 0) << field.text();
                EXPECT_EQ(field.text().find("-3183098861"), 0U) << field.text();
            }
        }
    }
}

// Whatever lands in any of the 78 fields is refused with one message, stored, or
// ignored; nothing else changes and nothing breaks.
TEST_F(ConsumerColumn, AnyTextInAnyFieldIsRefusedOnceOrStoredOrIgnored)
{
    start_entry_of(column_a, true, 2);
    start_entry_of(column_b, false, 6);
    const std::vector<QString> refused{
        "",
        "   ",
        "12 ",
        "1e",
        "abc",
        "+",
        "0x1p3",
        "inf",
        "nan",
        "1e5000",
        QString(10000, QChar('9')) + "e9999",
        QString(10000, QChar('x')),
        QString::fromUtf8("Ωμ∑ äöü"),
        QString::fromUtf8("12€"),
    };
    for (const FieldSpec &field_row : field_table()) {
        const std::string name(field_row.name);
        Edit &field = form->edit(name);
        if (field.isReadOnly())
            continue; // an equivalence display, see above
        QWidget *panel = field.parentWidget();
        const bool was_visible = panel->isVisible();
        const bool was_enabled = panel->isEnabled();
        const bool field_was_enabled = field.isEnabled();
        panel->show();
        panel->setEnabled(true);
        field.setEnabled(true);
        for (const QString &text : refused) {
            const std::optional<Real> before = stored(field_row);
            recorder.messages.clear();
            paste_and_enter(name, text);
            EXPECT_EQ(error_count(), 1U) << name << " " << text.left(20).toStdString();
            EXPECT_EQ(focus_name(), name);
            EXPECT_EQ(stored(field_row), before) << name;
        }
        // A number inside every field's range is stored where the field has a value
        // of its own, else ignored.
        paste_and_enter(name, "0,5");
        EXPECT_EQ(error_count(), 0U) << name;
        if (const std::optional<Real> value = stored(field_row)) {
            EXPECT_EQ(*value, 0.5L) << name;
        }
        panel->setVisible(was_visible);
        panel->setEnabled(was_enabled);
        field.setEnabled(field_was_enabled);
    }
}

// The kind of the last start governs the panel on show, even after another
// kind has been chosen in the radio group.
TEST_F(ConsumerColumn, TheKindOfTheLastStartGovernsTheEntryOnShow)
{
    start_entry_of(column_a, true, 2);
    pick("RG_Wahl_A", 0);
    EXPECT_EQ(consumer(ConsumerId::A).kind, 1);
    EXPECT_TRUE(form->panel("P_a2").isVisible());
    EXPECT_FALSE(form->panel("P_a1").isVisible());

    type("E_a2_11", "200", Qt::Key_Return);
    type("E_a2_12", "-60", Qt::Key_Return);
    click_button("Button11");
    EXPECT_EQ(text_of("E_a11"), " 100.0000");
    EXPECT_EQ(text_of("E_a12"), "-173.2051");
    EXPECT_TRUE(recorder.messages.empty());

    // The next start follows the radio group again.
    click_button("B_a_neu");
    click_button("B_eing_a");
    EXPECT_TRUE(form->panel("P_a1").isVisible());
}

// A calculation during a kind-2 entry (consumer B counts as entered once
// L1 ... L3 are opened) gives the report the current impedances' polar form; the
// typed magnitude and angle survive it.
TEST_F(ConsumerColumn, TypedMagnitudesSurviveACalculationDuringTheEntry)
{
    start_entry_of(column_b, true, 2);
    for (const char *box : {"CB_l1auf", "CB_l2auf", "CB_l3auf"})
        QTest::mouseClick(&form->check_box(box), Qt::LeftButton, {}, QPoint(6, 8));
    settle();
    ASSERT_TRUE(consumer(ConsumerId::B).entered);
    type("E_b2_11", "500", Qt::Key_Return);
    type("E_b2_12", "30", Qt::Key_Return);
    EXPECT_EQ(solution()[ConsumerId::B].Z_polar[star_structure][0].abs, 1000)
        << "the calculation's polar form of the old Z_1B";
    click_button("Button1");
    EXPECT_EQ(text_of("E_b11"), " 433.0127");
    EXPECT_EQ(text_of("E_b12"), " 250.0000");
}

TEST_F(ConsumerColumn, NeutralBoxShowsWhereTheNeutralBetweenTheConsumersExists)
{
    struct Case {
        bool three_wire;
        bool a_star;
        bool b_star;
        bool visible;
    };
    const Case cases[] = {
        {false, true, true, true},    {false, false, true, true},  {false, true, false, false},
        {false, false, false, false}, {true, true, true, true},    {true, false, true, false},
        {true, true, false, false},   {true, false, false, false},
    };
    CheckBox &box = form->check_box("CB_nauf");
    for (const Case &t : cases) {
        pick("RG_ltg34", t.three_wire ? 0 : 1);
        pick("RG_struktur_a", t.a_star ? 0 : 1);
        pick("RG_struktur_b", t.b_star ? 0 : 1);
        form->update_neutral_box();
        EXPECT_EQ(box.isVisible(), t.visible) << t.three_wire << t.a_star << t.b_star;
    }

    // The structure switch applies the rule by itself.
    pick("RG_ltg34", 1);
    pick("RG_struktur_b", 0);
    EXPECT_TRUE(box.isVisible());
    pick("RG_struktur_b", 1);
    EXPECT_FALSE(box.isVisible());
}

TEST_F(ConsumerColumn, LineRadioGroupAppliesTheNeutralBoxRule)
{
    pick("RG_struktur_a", 1);
    pick("RG_ltg34", 0);
    EXPECT_TRUE(circuit().three_wire);
    EXPECT_FALSE(form->check_box("CB_nauf").isVisible());
    pick("RG_ltg34", 1);
    EXPECT_TRUE(form->check_box("CB_nauf").isVisible());
}

// Keyboard only: a start button hands the focus to the first field of its entry,
// a finish button to its consumer's change button, never to the other consumer or a
// check box where a stray Space would change what the user did not mean.
TEST_F(ConsumerColumn, StartAndFinishButtonsHandTheFocusOnToWhatComesNext)
{
    const auto press = [this](std::string_view name) {
        Button &button = form->button(name);
        button.setFocus(Qt::OtherFocusReason);
        QTest::keyClick(&button, Qt::Key_Space);
        settle();
    };
    for (const Column *c : {&column_a, &column_b}) {
        for (int kind = 1; kind <= 6; ++kind) {
            pick(c->choice_group, kind - 1);
            press(c->start);
            const std::string first = c->field(std::to_string(kind) + (kind <= 3 ? "_11" : "_1"));
            EXPECT_EQ(focus_name(), first);
            EXPECT_TRUE(form->edit(first).hasSelectedText()) << "typing replaces the text";
        }
    }

    struct Finish {
        const char *before; // a start button of the other consumer, or nullptr
        const char *button; // the finish button pressed
        const char *group;  // the focus then is on this group's selected item ...
        const char *field;  // ... or on this control
    };
    // The consumer finished keeps the focus, on its change button: a Space meant for
    // it never reaches the other consumer, whatever that one is doing.
    const Finish finishes[] = {
        {nullptr, "B_a_ende", nullptr, "B_a_neu"},
        {"B_eing_b", "B_a_ende", nullptr, "B_a_neu"},
        {nullptr, "B_umr_b", nullptr, "B_b_neu"},
    };
    for (const Finish &t : finishes) {
        // Both columns back to their choice panels, no entry running.
        for (const Column *c : {&column_a, &column_b}) {
            pick(c->structure, 1);
            pick(c->structure, 0);
            click_button(c->change);
        }
        pick("RG_Wahl_A", 0);
        pick("RG_Wahl_b", 0);
        press("B_eing_a");
        if (t.before)
            press(t.before);
        if (std::string_view(t.button) == "B_umr_b") {
            press("B_a_ende");
            press("B_eing_b");
        }
        press(t.button);
        QWidget *focus = QApplication::focusWidget();
        if (t.group) {
            RadioGroup &group = form->radio_group(t.group);
            EXPECT_EQ(focus, &group.button(group.item_index())) << t.button << " " << focus_name();
        } else {
            EXPECT_EQ(focus_name(), t.field) << t.button;
        }
    }
    EXPECT_TRUE(recorder.messages.empty());
}

// The focus frame on `control`: its pixels drawn with the focus against drawn
// without it, counting those that stand out (3:1) from what they replace.
int focus_frame_pixels(QWidget &control)
{
    QApplication::processEvents();
    const QImage framed = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage plain;
    {
        const PictureWithoutFocus no_focus;
        plain = control.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    int standing_out = 0;
    for (int y = 0; y < framed.height(); ++y)
        for (int x = 0; x < framed.width(); ++x)
            if (contrast_ratio(QColor(framed.pixel(x, y)), QColor(plain.pixel(x, y))) >= 3)
                ++standing_out;
    return standing_out;
}

// After "ändern", start, finish and a structure switch the focus stays with the
// consumer acted on: on its choice of input kind, its first field, its change button,
// its structure. It is on show, nothing lies over it, and it is framed whether a
// click or a key did it (the style frames the focus only once the keyboard has moved
// it, so a click alone would leave the user guessing where Space goes).
TEST_F(ConsumerColumn, EveryActionOnAConsumerKeepsTheFocusWithItVisiblyFramed)
{
    enum class Action { change, start, finish, structure };
    struct Case {
        Action action;
        const char *what;
    };
    const Case cases[] = {{Action::change, "change"},
                          {Action::start, "start"},
                          {Action::finish, "finish"},
                          {Action::structure, "structure switch"}};
    for (const Column *c : {&column_a, &column_b}) {
        for (const Case &t : cases) {
            for (const bool by_key : {false, true}) {
                SCOPED_TRACE(std::string(t.what) + " of " + c->letter +
                             (by_key ? " by key" : " by click"));
                form = std::make_unique<TForm1>(nullptr, false);
                form->show();
                ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
                // Where the action applies.
                if (t.action == Action::change || t.action == Action::finish)
                    click_button(c->start);
                if (t.action == Action::change)
                    click_button(c->finish[0]);
                // A click moves the focus without the keyboard having moved it ever.
                form->setAttribute(Qt::WA_KeyboardFocusChange, by_key);

                RadioGroup &structure = form->radio_group(c->structure);
                RadioGroup &kinds = form->radio_group(c->choice_group);
                const char *button = t.action == Action::change  ? c->change
                                     : t.action == Action::start ? c->start
                                                                 : c->finish[0];
                if (t.action == Action::structure && by_key) {
                    structure.button(0).setFocus(Qt::TabFocusReason);
                    QTest::keyClick(&structure.button(0), Qt::Key_Right);
                } else if (t.action == Action::structure) {
                    pick(c->structure, 1);
                } else if (by_key) {
                    form->button(button).setFocus(Qt::TabFocusReason);
                    QTest::keyClick(&form->button(button), Qt::Key_Space);
                } else {
                    click_button(button);
                }
                settle();

                QWidget *const expected =
                    t.action == Action::change   ? &kinds.button(kinds.item_index())
                    : t.action == Action::start  ? &form->control(c->field("1_11"))
                    : t.action == Action::finish ? &form->control(c->change)
                                                 : &structure.button(1);
                QWidget *const focus = QApplication::focusWidget();
                ASSERT_EQ(focus, expected) << focus_name();
                EXPECT_TRUE(focus->isVisible());
                EXPECT_EQ(test::widget_over(*form, *focus), nullptr);
                if (auto *field = dynamic_cast<Edit *>(focus))
                    EXPECT_TRUE(field->hasSelectedText()) << "typing replaces the text";
                else
                    EXPECT_GE(focus_frame_pixels(*focus), 8);
            }
        }
    }
    EXPECT_TRUE(recorder.messages.empty());
}

// A study point (the slider of Ansicht > Parameterstudie) changes the value it moves
// and the results, never what the consumers' columns show: a choice of input kind
// stays on show, an equivalence panel stays and shows the point's impedances. An
// entry running has ended with the point, which read the consumer from the values
// committed so far: its panel closes, the choice stays.
TEST_F(ConsumerColumn, AStudyPointKeepsWhatEachConsumersColumnShows)
{
    struct Case {
        const char *what;
        std::function<void()> prepare;
        const char *a_panel; // the panel of A on show afterwards ...
        const char *a_gone;  // ... and one not
    };
    const Case cases[] = {
        {"A choosing again after a conversion",
         [&] {
             click_button("B_eing_a");
             click_button("B_a_ende");
             click_button("B_a_neu");
         },
         "P_wahl_a", "P_a_aequi"},
        {"A never converted", [] {}, "P_wahl_a", "P_a_aequi"},
        {"A with its entry running", [&] { click_button("B_eing_a"); }, "P_wahl_a", "P_a1"},
        {"A converted",
         [&] {
             click_button("B_eing_a");
             click_button("B_a_ende");
         },
         "P_a_aequi", "P_wahl_a"},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.what);
        form = std::make_unique<TForm1>(nullptr, false);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        // B converted, its kind-4 entry on show in the choice, then A as the case says.
        click_button("B_eing_b");
        click_button("B_umr_b");
        pick("RG_Wahl_A", 3);
        t.prepare();
        const std::string before = form->edit("E_b12").text();

        const Calculator point =
            calculator_at(circuit_json(form->calculator()), "consumer_b.impedances[0][1]", 50,
                          start_up_calculator());
        form->show_study_point(point, false);
        settle();

        EXPECT_EQ(consumer(ConsumerId::B).Z()[0].im, 50);
        EXPECT_TRUE(form->results_shown());
        EXPECT_TRUE(form->panel("P_b_aequi").isVisible());
        EXPECT_NE(form->edit("E_b12").text(), before);
        EXPECT_EQ(std::stod(form->edit("E_b12").text()), 50.0);
        EXPECT_TRUE(form->panel(t.a_panel).isVisible());
        EXPECT_FALSE(form->panel(t.a_gone).isVisible());
        if (form->panel("P_wahl_a").isVisible()) {
            EXPECT_EQ(form->radio_group("RG_Wahl_A").item_index(), 3) << "the choice stays";
            EXPECT_EQ(consumer(ConsumerId::A).kind, 4);
        }
    }
}

TEST_F(ConsumerColumn, TabWalksTheEntryPanelsRowByRow)
{
    start_entry_of(column_b, true, 6);
    form->edit("E_b6_1").setFocus(Qt::OtherFocusReason);
    std::vector<std::string> stops;
    for (int k = 0; k < 3; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        stops.push_back(focus_name());
    }
    EXPECT_EQ(stops, (std::vector<std::string>{"E_b6_2", "E_b6_3", "Button10"}));
    EXPECT_TRUE(recorder.messages.empty());
}

// A refused text takes the focus back after the click that moved it away; when
// that click hid the field's panel, the focus must not stay in the invisible field
// (where it would refuse the text again at every move and trap the user).
TEST_F(ConsumerColumn, ARefusedTextInAPanelThatIsHiddenLetsTheFocusGo)
{
    struct Case {
        const char *field;
        const char *text;
        const char *hiding_group; // a radio group to click, or nullptr
        int item;
        const char *hiding_button; // else a button to click
    };
    const Case cases[] = {
        {"E_a3_11", "abc", "RG_struktur_a", 1, nullptr},
        {"E_a3_11", "-5", nullptr, 0, "Button2"},
        {"E_a3_11", "1e5000", nullptr, 0, "B_eing_a"},
    };
    for (const Case &t : cases) {
        start_entry_of(column_a, true, 3);
        recorder.messages.clear();
        type(t.field, t.text, Qt::Key_Tab);
        ASSERT_EQ(focus_name(), t.field);
        if (t.hiding_group)
            pick(t.hiding_group, t.item);
        else
            click_button(t.hiding_button);
        settle();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(QApplication::focusWidget()->isVisible()) << focus_name();
        EXPECT_EQ(recorder.messages.size(), 2U) << "the Tab and the click, nothing more";

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settle();
        EXPECT_EQ(recorder.messages.size(), 2U);
        pick("RG_struktur_a", 0);
    }
}

} // namespace
} // namespace kallistor
