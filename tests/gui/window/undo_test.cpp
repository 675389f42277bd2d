#include "gui_test_support.h"
#include "program_window.h"

#include "files/circuit_file.h"
#include "toolkit/controls.h"
#include "window/form1.h"
#include "window/main_window.h"

#include <QAction>
#include <QFile>
#include <QApplication>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace kallistor {
namespace {

using test::read_all;

// Everything a person sees of the window: the controls, the canvas pixels, and the
// circuit the window would save.
struct Seen {
    std::map<std::string, std::string> controls;
    QImage canvas;
    std::string circuit;
};

Seen seen(TForm1 &form)
{
    return {test::visible_state(form), form.qt_canvas().image().copy(),
            write_circuit(form.calculator())};
}

// Names the first control whose state differs, for a readable failure.
std::string first_difference(const Seen &a, const Seen &b)
{
    if (a.circuit != b.circuit)
        return "circuit:\n" + a.circuit + "\n---\n" + b.circuit;
    for (const auto &[name, value] : a.controls) {
        const auto other = b.controls.find(name);
        if (other == b.controls.end())
            return name + " on show only before";
        if (other->second != value)
            return name + ": " + value + " | " + other->second;
    }
    if (a.controls.size() != b.controls.size())
        return "more controls on show after";
    return a.canvas == b.canvas ? "" : "canvas pixels";
}

class Undo : public test::ProgramWindow {
public:
    void SetUp() override
    {
        ProgramWindow::SetUp();
        answers.save_choice = SaveChoice::discard; // "Neu" and "Öffnen" drop what a test did
    }

    using ProgramWindow::form;
    QAction &undo_action() { return window->action(QStringLiteral("action_undo")); }
    QAction &redo_action() { return window->action(QStringLiteral("action_redo")); }

    static void settle() { QCoreApplication::processEvents(); }

    void click(std::string_view name)
    {
        QTest::mouseClick(&form().control(name), Qt::LeftButton);
        settle();
    }

    void pick(std::string_view group, int item)
    {
        QRadioButton &button = form().radio_group(group).button(item);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(7, button.height() / 2));
        settle();
    }

    void type(std::string_view field, const QString &text)
    {
        Edit &edit = form().edit(field);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(5, 8));
        settle();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
        settle();
    }

    // Ctrl+Z and Ctrl+Shift+Z with the focus outside any edit field.
    void press(QKeySequence keys)
    {
        QTest::keySequence(window.get(), keys);
        settle();
    }

};

struct ActionCase {
    const char *step; // as the menu names it
    std::function<void(Undo &)> prepare;
    std::function<void(Undo &)> act;
};

// One of each kind of action a person takes in the window.
std::vector<ActionCase> action_cases()
{
    const auto nothing = [](Undo &) {};
    return {
        {"Struktur von Verbraucher A", nothing, [](Undo &t) { t.pick("RG_struktur_a", 1); }},
        {"Struktur von Verbraucher B", nothing, [](Undo &t) { t.pick("RG_struktur_b", 1); }},
        {"Eingabeart von Verbraucher A", [](Undo &t) { t.click("B_a_neu"); },
         [](Undo &t) { t.pick("RG_Wahl_A", 2); }},
        {"Verbraucher B ändern", nothing, [](Undo &t) { t.click("B_b_neu"); }},
        {"Eingabe von Verbraucher A starten", [](Undo &t) { t.click("B_a_neu"); },
         [](Undo &t) { t.click("B_eing_a"); }},
        {"Wert von Verbraucher A",
         [](Undo &t) {
             t.click("B_a_neu");
             t.click("B_eing_a");
         },
         [](Undo &t) { t.type("E_a1_11", "470"); }},
        {"Umrechnung von Verbraucher B",
         [](Undo &t) {
             t.click("B_b_neu");
             t.click("B_eing_b");
             t.type("E_b1_12", "300");
         },
         [](Undo &t) { t.click("B_umr_b"); }},
        {"Kennwerte der Spannungsquellen", nothing, [](Undo &t) { t.pick("RG_uampl", 1); }},
        {"Wert der Spannungsquellen", [](Undo &t) { t.pick("RG_uampl", 2); },
         [](Undo &t) { t.type("E_u1", "200"); }},
        {"Anschluss-Leitung", nothing, [](Undo &t) { t.pick("RG_ltg34", 0); }},
        {"Leitungs-Impedanzen", nothing, [](Undo &t) { t.pick("RG_ltg_imp", 1); }},
        {"Wert der Leitungs-Impedanzen", [](Undo &t) { t.pick("RG_ltg_imp", 1); },
         [](Undo &t) { t.type("E_zl2im", "0.5"); }},
        {"L1 aufgetrennt", nothing, [](Undo &t) { t.click("CB_l1auf"); }},
        {"N aufgetrennt", nothing, [](Undo &t) { t.click("CB_nauf"); }},
        {"Darstellung der Ergebnisse", nothing, [](Undo &t) { t.pick("RG_betr_wink", 1); }},
        {"Knoten-Potentiale anzeigen", nothing, [](Undo &t) { t.click("Button6"); }},
        {"Knoten-Potentiale ausblenden", [](Undo &t) { t.click("Button6"); },
         [](Undo &t) { t.click("B_potweg"); }},
    };
}

TEST_F(Undo, EachKindOfActionIsOneStepThatUndoAndRedoTakeBackAndForthExactly)
{
    for (const ActionCase &c : action_cases()) {
        SCOPED_TRACE(c.step);
        window->new_circuit();
        settle();
        c.prepare(*this);
        const Seen before = seen(form());
        const std::size_t steps = form().history().undo_count();
        c.act(*this);
        const Seen after = seen(form());
        ASSERT_NE(first_difference(before, after), "") << "the action changed nothing";
        EXPECT_EQ(form().history().undo_count(), steps + 1);
        EXPECT_TRUE(undo_action().isEnabled());
        EXPECT_EQ(undo_action().text(), QStringLiteral("&Rückgängig: ") + QString::fromUtf8(c.step));
        EXPECT_FALSE(redo_action().isEnabled());

        undo_action().trigger();
        settle();
        EXPECT_EQ(first_difference(before, seen(form())), "");
        EXPECT_EQ(redo_action().text(),
                  QStringLiteral("&Wiederherstellen: ") + QString::fromUtf8(c.step));
        redo_action().trigger();
        settle();
        EXPECT_EQ(first_difference(after, seen(form())), "");
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(Undo, NothingToUndoAfterStartNewAndOpenAndTheMenuSaysSo)
{
    EXPECT_FALSE(undo_action().isEnabled());
    EXPECT_EQ(undo_action().text(), QStringLiteral("&Rückgängig"));
    EXPECT_FALSE(redo_action().isEnabled());
    pick("RG_struktur_a", 1);
    EXPECT_TRUE(undo_action().isEnabled());

    window->new_circuit();
    EXPECT_FALSE(undo_action().isEnabled());

    pick("RG_ltg34", 0);
    const QString path = folder.filePath("three.json");
    ASSERT_TRUE(window->save_to(path));
    pick("RG_ltg34", 1);
    ASSERT_TRUE(window->open_file(path));
    EXPECT_FALSE(undo_action().isEnabled());
    EXPECT_FALSE(redo_action().isEnabled());
}

TEST_F(Undo, TheTitleLosesItsStarWhenUndoReturnsToTheSavedCircuit)
{
    const QString path = folder.filePath("saved.json");
    ASSERT_TRUE(window->save_to(path));
    EXPECT_FALSE(window->isWindowModified());
    click("CB_l2auf");
    window->refresh_title();
    EXPECT_TRUE(window->isWindowModified());
    undo_action().trigger();
    settle();
    EXPECT_FALSE(window->isWindowModified());
    redo_action().trigger();
    settle();
    EXPECT_TRUE(window->isWindowModified());
}

TEST_F(Undo, KeysUndoTheWindowOutsideFieldsAndTheTypingInsideOne)
{
    const Seen start = seen(form());
    pick("RG_betr_wink", 1);
    pick("RG_ltg_imp", 1);
    const Seen end = seen(form());
    // The focus is on a radio item now: the keys reach the window's history.
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    press(QKeySequence(Qt::CTRL | Qt::Key_Z));
    EXPECT_EQ(first_difference(start, seen(form())), "");
    press(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    press(QKeySequence(Qt::CTRL | Qt::Key_Y));
    EXPECT_EQ(first_difference(end, seen(form())), "");

    // Inside a field Ctrl+Z takes back what was typed there, nothing of the window;
    // with nothing typed to take back, it takes back the window's last step.
    Edit &field = form().edit("E_zl1re");
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
    settle();
    const QString shown = field.QLineEdit::text();
    QTest::keyClicks(&field, "12");
    QTest::keySequence(&field, QKeySequence(Qt::CTRL | Qt::Key_Z));
    settle();
    EXPECT_EQ(field.QLineEdit::text(), shown);
    EXPECT_EQ(form().history().undo_count(), 2U);
    QTest::keySequence(&field, QKeySequence(Qt::CTRL | Qt::Key_Z));
    settle();
    EXPECT_EQ(form().history().undo_count(), 1U);
    EXPECT_EQ(form().radio_group("RG_ltg_imp").item_index(), 0);
}

TEST_F(Undo, TypedTextNotCommittedAndARefusedTextAreNoSteps)
{
    click("B_a_neu");
    click("B_eing_a");
    const std::size_t steps = form().history().undo_count();
    Edit &field = form().edit("E_a1_11");
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
    QTest::keyClicks(&field, "12");
    settle();
    EXPECT_EQ(form().history().undo_count(), steps);
    QTest::keyClicks(&field, "x");
    QTest::keyClick(&field, Qt::Key_Return); // refused: a message, nothing stored
    settle();
    EXPECT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(form().history().undo_count(), steps);
}

// Undo and redo bring back a refused text left standing in a field, also where the
// focus has gone elsewhere since; saving then commits it as leaving the field would,
// so the refusal is told and nothing is saved that the window does not show.
TEST_F(Undo, SavingCommitsATypedTextThatUndoBroughtBack)
{
    pick("RG_ltg_imp", 1);
    WindowState typed = form().state();
    Edit &field = form().edit("E_zl1re");
    for (ControlState &control : typed.controls)
        if (control.name == "E_zl1re") {
            control.text = ",,";
            control.modified = true;
        }
    form().restore(typed);
    settle();
    ASSERT_EQ(field.QLineEdit::text(), QStringLiteral(",,"));
    ASSERT_FALSE(field.hasFocus());

    answers.file = path("typed.json");
    EXPECT_FALSE(window->save());
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::error);
    EXPECT_FALSE(QFile::exists(path("typed.json")));
    window->refresh_title();
    EXPECT_TRUE(window->isWindowModified());
}

// A hundred steps must not cost more than a small part of the memory of a desktop:
// the canvas is kept as runs of pixels, not as its image of 3.8 MB, and a step keeps
// only the rows of the picture it changed.
TEST_F(Undo, AStepKeepsOnlyWhatItChanged)
{
    const auto own_bytes = [](const WindowState &state, const WindowState *before) {
        std::size_t bytes = sizeof(WindowState) + state.canvas.own_bytes(before ? &before->canvas : nullptr) +
                            state.controls.size() * sizeof(ControlState) + state.circuit_text.size();
        for (const ControlState &control : state.controls) {
            bytes += control.name.size() + control.text.size();
            for (const std::string &line : control.lines)
                bytes += line.size();
        }
        return bytes;
    };
    const WindowState start = form().state();
    click("Button6"); // the node table on show
    const WindowState table = form().state();
    pick("RG_betr_wink", 1); // every result in other numbers
    const WindowState rect = form().state();
    click("CB_l3auf");
    const WindowState opened = form().state();
    const std::size_t whole = own_bytes(start, nullptr);
    std::cout << "[ undo ] a whole window state: " << whole / 1024
              << " KiB; steps keep: node table " << own_bytes(table, &start) / 1024
              << " KiB, display mode " << own_bytes(rect, &table) / 1024 << " KiB, L3 opened "
              << own_bytes(opened, &rect) / 1024 << " KiB\n";
    EXPECT_LT(whole, 1024U * 1024U);
    EXPECT_LT(own_bytes(table, &start), whole);
    EXPECT_TRUE(form().state().canvas == opened.canvas);
    EXPECT_FALSE(opened.canvas == rect.canvas);
}

// A random walk through the window's controls: after n steps and n undos the window
// is as at the start, after n redos as at the end.
TEST_F(Undo, ALongRandomSequenceUndoesToTheStartAndRedoesToTheEnd)
{
    std::mt19937 random(20261216);
    const std::vector<std::string> clicks{"B_a_neu", "B_b_neu", "B_eing_a", "B_eing_b",
                                          "CB_l1auf", "CB_l3auf", "CB_nauf", "Button6",
                                          "B_potweg"};
    const std::vector<std::pair<std::string, int>> groups{
        {"RG_struktur_a", 2}, {"RG_struktur_b", 2}, {"RG_Wahl_A", 6}, {"RG_Wahl_b", 6},
        {"RG_uampl", 3},      {"RG_ltg34", 2},      {"RG_ltg_imp", 2}, {"RG_betr_wink", 2}};
    const std::vector<std::string> values{"12", "470", "0.5", "1e3", "-30", "0.8"};

    // Recalculations may refuse a consumer or ask for one to be entered first.
    const Seen start = seen(form());
    const auto visible = [&](std::string_view name) {
        QWidget &w = form().control(name);
        return w.isVisibleTo(&form()) && w.isEnabled();
    };
    for (int n = 0; n < 150; ++n) {
        switch (random() % 4) {
        case 0: {
            const std::string &name = clicks[random() % clicks.size()];
            if (visible(name))
                click(name);
            break;
        }
        case 1: {
            const auto &[name, items] = groups[random() % groups.size()];
            if (visible(name))
                pick(name, static_cast<int>(random() % items));
            break;
        }
        case 2: {
            // A finish button of a running entry, or a value in one of its fields.
            std::vector<Edit *> fields;
            for (Edit *field : form().findChildren<Edit *>())
                if (field->isVisibleTo(&form()) && field->isEnabled() && !field->isReadOnly())
                    fields.push_back(field);
            if (!fields.empty())
                type(fields[random() % fields.size()]->objectName().toStdString(),
                     QString::fromStdString(values[random() % values.size()]));
            break;
        }
        default:
            for (Button *button : form().findChildren<Button *>())
                if (button->isVisibleTo(&form()) && button->objectName().startsWith("Button")) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    settle();
                    break;
                }
            break;
        }
    }
    const Seen end = seen(form());
    const std::size_t steps = form().history().undo_count();
    ASSERT_GT(steps, 50U);
    for (std::size_t k = 0; k < steps; ++k)
        ASSERT_TRUE(form().undo());
    EXPECT_FALSE(form().history().can_undo());
    EXPECT_EQ(first_difference(start, seen(form())), "");
    for (std::size_t k = 0; k < steps; ++k)
        ASSERT_TRUE(form().redo());
    EXPECT_EQ(first_difference(end, seen(form())), "");
}

// After a change from outside the keyboard, the tab stop and the focus of every radio
// group are on its selected item: a Space there changes nothing.
TEST_F(Undo, ASpaceAfterOpenOrUndoChangesNothing)
{
    struct GroupCase {
        std::string group;
        int other;          // the item the file and the undone state show
        const char *change; // the consumer's "ändern" button for a choice of input kind
        const char *start;
        const char *finish; // of input kind 4
    };
    const std::vector<GroupCase> cases{
        {"RG_struktur_a", 1, nullptr, nullptr, nullptr},
        {"RG_struktur_b", 1, nullptr, nullptr, nullptr},
        {"RG_Wahl_A", 3, "B_a_neu", "B_eing_a", "Button3"},
        {"RG_Wahl_b", 3, "B_b_neu", "B_eing_b", "Button8"},
        {"RG_uampl", 1, nullptr, nullptr, nullptr},
        {"RG_ltg34", 0, nullptr, nullptr, nullptr},
        {"RG_ltg_imp", 1, nullptr, nullptr, nullptr},
        {"RG_betr_wink", 1, nullptr, nullptr, nullptr}};
    for (const GroupCase &c : cases) {
        SCOPED_TRACE(c.group);
        // A file in which the group shows another item than the window does now; a
        // choice of input kind is saved with a consumer converted in that kind.
        window->new_circuit();
        if (c.change) {
            click(c.change);
            pick(c.group, c.other);
            click(c.start);
            click(c.finish);
        } else {
            pick(c.group, c.other);
        }
        const QString path = folder.filePath("other.json");
        ASSERT_TRUE(window->save_to(path));
        window->new_circuit();
        if (c.change)
            click(c.change);
        RadioGroup &radio = form().radio_group(c.group);
        const int shown = radio.item_index();
        ASSERT_NE(shown, c.other);
        radio.button(shown).setFocus(Qt::TabFocusReason);
        settle();

        ASSERT_TRUE(window->open_file(path));
        settle();
        EXPECT_EQ(radio.item_index(), c.other);
        const std::string opened = write_circuit(form().calculator());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
        EXPECT_EQ(write_circuit(form().calculator()), opened);
        EXPECT_FALSE(form().history().can_undo());
        if (radio.isVisibleTo(&form())) {
            EXPECT_TRUE(radio.button(c.other).hasFocus());
        }

        // Undo brings the other item back; the focus follows the selection.
        if (c.change)
            click(c.change);
        radio.button(c.other).setFocus(Qt::TabFocusReason);
        pick(c.group, shown);
        form().undo();
        settle();
        EXPECT_EQ(radio.item_index(), c.other);
        const std::string undone = write_circuit(form().calculator());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        settle();
        EXPECT_EQ(write_circuit(form().calculator()), undone);
        EXPECT_TRUE(radio.button(c.other).hasFocus());
    }
}

} // namespace
} // namespace kallistor
