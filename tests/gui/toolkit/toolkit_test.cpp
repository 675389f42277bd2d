#include "gui_test_support.h"

#include "toolkit/controls.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"
#include "toolkit/message.h"
#include "toolkit/qt_canvas.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kallistor {
namespace {

using test::close_next_dialog;

// A small window with three fields in a row; every exit is logged by field name.
class EditFocus : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.resize(300, 60);
        for (int k = 0; k < 3; ++k) {
            auto *field = new Edit(&form);
            field->setObjectName(QStringLiteral("field%1").arg(k + 1));
            field->setGeometry(10 + 90 * k, 10, 80, 22);
            field->set_text("12.5");
            field->on_exit = [this](Edit &sender) {
                exits.push_back(sender.objectName().toStdString());
                if (on_exit)
                    on_exit(sender);
            };
            fields.push_back(field);
        }
        form.set_tab_order({fields[0], fields[1], fields[2]});
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        fields[0]->setFocus(Qt::OtherFocusReason);
        exits.clear();
    }

    Form form;
    std::vector<Edit *> fields;
    std::vector<std::string> exits;
    std::function<void(Edit &)> on_exit;
};

TEST_F(EditFocus, TabRaisesTheExitOfTheFieldLeftAndSelectsTheNextText)
{
    QTest::keyClick(fields[0], Qt::Key_Tab);
    EXPECT_EQ(exits, std::vector<std::string>{"field1"});
    EXPECT_TRUE(fields[1]->hasFocus());
    EXPECT_EQ(fields[1]->selectedText(), QStringLiteral("12.5"));

    QTest::keyClick(fields[1], Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(exits, (std::vector<std::string>{"field1", "field2"}));
    EXPECT_TRUE(fields[0]->hasFocus());
}

TEST_F(EditFocus, AModalDialogOpeningAndClosingRaisesNoExit)
{
    QWidget *focus_during_dialog = fields[0];
    QString title;
    QString text;
    close_next_dialog([&](QWidget &dialog) {
        focus_during_dialog = QApplication::focusWidget();
        title = dialog.windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(&dialog))
            text = box->text();
    });
    show_message_box(MessageKind::error, "Ihre Eingabe   1,000.5\renthält unzulässige Zeichen!");
    form.activateWindow(); // the offscreen platform does not reactivate it by itself
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));

    EXPECT_NE(focus_during_dialog, fields[0]) << "the dialog never took the focus";
    EXPECT_EQ(title, QStringLiteral("Fehler"));
    EXPECT_EQ(text, QStringLiteral("Ihre Eingabe   1,000.5\nenthält unzulässige Zeichen!"));
    EXPECT_TRUE(exits.empty());
    EXPECT_TRUE(fields[0]->hasFocus());
}

TEST_F(EditFocus, AFieldTakingTheFocusBackInItsExitIsFocusedAfterTheHandlerAndNoOtherFieldExits)
{
    // A refused entry: the field wants the focus back while the focus is moving on.
    QWidget *focus_in_handler = nullptr;
    on_exit = [&](Edit &sender) {
        form.focus_control(sender);
        focus_in_handler = QApplication::focusWidget();
    };
    QTest::keyClick(fields[0], Qt::Key_Tab);
    EXPECT_NE(focus_in_handler, fields[0]) << "focus moved re-entrantly inside the exit handler";
    QCoreApplication::processEvents();

    EXPECT_TRUE(fields[0]->hasFocus());
    EXPECT_EQ(exits, std::vector<std::string>{"field1"});
    EXPECT_EQ(fields[0]->selectedText(), QStringLiteral("12.5"));
}

// A refused text is shown in a message box and the field takes the focus back, in
// either order (a refused entry, or a check of the results that the entry started).
// The window becomes active again only when the test asks, as with a window manager
// slower than the program. The text comes back selected, and typing replaces it.
TEST_F(EditFocus, ARefusedTextComesBackSelectedWhateverTheMessageBoxDid)
{
    struct Case {
        const char *what;
        bool message_first;
    };
    const Case cases[] = {
        {"message, then the focus back", true},
        {"focus back, then the message", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fields[0]->setFocus(Qt::OtherFocusReason);
        fields[0]->set_text("abc");
        int refusals = 1;
        on_exit = [&](Edit &sender) {
            if (refusals-- <= 0)
                return;
            if (!c.message_first)
                form.focus_control(sender);
            close_next_dialog([](QWidget &) {});
            show_message_box(MessageKind::error,
                             "Ihre Eingabe   abc\renthält unzulässige Zeichen!");
            if (c.message_first)
                form.focus_control(sender);
        };
        QTest::keyClick(fields[0], Qt::Key_Tab);
        QCoreApplication::processEvents();
        form.activateWindow(); // the offscreen platform does not reactivate it by itself
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

        ASSERT_TRUE(fields[0]->hasFocus());
        QTest::keyClicks(fields[0], "7");
        EXPECT_EQ(fields[0]->text(), "7");
    }
}

TEST_F(EditFocus, KeyPressHandlerSeesCharactersAndCanSwallowThem)
{
    std::u32string seen;
    fields[0]->on_key_press = [&](Edit &, char32_t &key) {
        seen.push_back(key);
        if (key == U'\r' || key == U'x')
            key = 0;
    };
    fields[0]->set_text("");
    QTest::keyClicks(fields[0], "1x,5");
    QTest::keyClick(fields[0], Qt::Key_Return);
    EXPECT_EQ(seen, U"1x,5\r");
    EXPECT_EQ(fields[0]->text(), "1,5");
    EXPECT_TRUE(exits.empty());
}

TEST_F(EditFocus, ClickRaisesTheClickEvent)
{
    int clicks = 0;
    fields[2]->on_click = [&](Edit &sender) {
        EXPECT_EQ(&sender, fields[2]);
        ++clicks;
    };
    QTest::mouseClick(fields[2], Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(exits, std::vector<std::string>{"field1"});
}

TEST(FormTabOrder, SkipsHiddenAndDisabledControlsAndStopsOnceInARadioGroup)
{
    Form form;
    form.resize(400, 200);
    auto *first = new Edit(&form);
    auto *group = new RadioGroup(&form, "Gruppe", {"a", "b", "c"}, 3);
    group->setGeometry(10, 40, 200, 40);
    group->set_item_index(1);
    auto *hidden = new Edit(&form);
    hidden->hide();
    // Beside the first field: on top of it, it would cover it.
    auto *disabled = new Edit(&form);
    disabled->setGeometry(110, 0, 100, 30);
    disabled->setEnabled(false);
    auto *last = new Button(&form, "OK");
    last->setGeometry(10, 100, 80, 25);
    form.set_tab_order(
        {first, &group->button(0), &group->button(1), &group->button(2), hidden, disabled, last});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    first->setFocus();

    const std::vector<QWidget *> forward{&group->button(1), last, first};
    for (QWidget *expected : forward) {
        form.select_next(true);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(first, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), last);
}

// A control another lies over (a panel shown on top of it) is as out of reach of the
// keys as a hidden one: Tab passes it, its mnemonic does nothing, and a focus on it
// moves to a refuge. Once uncovered, it is a stop again.
TEST(FormTabOrder, SkipsCoveredControlsAndTheirMnemonics)
{
    Form form;
    form.resize(300, 200);
    auto *first = new Edit(&form);
    first->setGeometry(10, 10, 80, 22);
    auto *under = new CheckBox(&form, "&Unten");
    under->setGeometry(10, 60, 100, 20);
    auto *last = new Button(&form, "OK");
    last->setGeometry(10, 150, 80, 25);
    auto *cover = new Panel(&form, Color{160, 160, 164}, false);
    cover->setGeometry(0, 50, 200, 60);
    auto *refuge = new Button(cover, "Weg");
    refuge->setGeometry(10, 10, 80, 25);
    form.set_tab_order({first, under, last, refuge});
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    first->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(form.is_covered(*under));
    EXPECT_FALSE(form.is_covered(*first));
    const std::vector<QWidget *> forward{last, refuge, first};
    for (QWidget *expected : forward) {
        form.select_next(true);
        EXPECT_EQ(QApplication::focusWidget(), expected);
    }
    QTest::keyClick(first, Qt::Key_U, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_FALSE(under->isChecked());
    // The focus on a control that becomes covered goes to the refuge.
    cover->hide();
    under->setFocus(Qt::OtherFocusReason);
    cover->show();
    EXPECT_EQ(form.move_focus_from_covered(*refuge), under);
    EXPECT_EQ(QApplication::focusWidget(), refuge);
    EXPECT_EQ(form.move_focus_from_covered(*first), nullptr) << "the refuge is not covered";

    cover->hide();
    first->setFocus(Qt::OtherFocusReason);
    form.select_next(true);
    EXPECT_EQ(QApplication::focusWidget(), under);
    QTest::keyClick(first, Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(under->isChecked());
}

// A radio group between two fields is one tab stop, and Tab enters it at the item
// selected last, whether the user or the program selected it.
TEST(RadioGroupKeyboard, TabEntersAtTheSelectedItemAndSpaceThereChangesNothing)
{
    Form form;
    form.resize(300, 130);
    auto *before = new Edit(&form);
    before->setGeometry(10, 10, 80, 22);
    auto *group = new RadioGroup(&form, "Gruppe", {"a", "b", "c"}, 3);
    group->setGeometry(10, 40, 200, 40);
    group->set_item_index(1);
    auto *after = new Edit(&form);
    after->setGeometry(10, 95, 80, 22);
    form.set_tab_order({before, &group->button(0), &group->button(1), &group->button(2), after});
    int clicks = 0;
    group->on_click = [&] { ++clicks; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    before->setFocus(Qt::OtherFocusReason);

    auto key = [](Qt::Key code, Qt::KeyboardModifiers modifiers = {}) {
        return [code, modifiers] { QTest::keyClick(QApplication::focusWidget(), code, modifiers); };
    };
    auto select = [group](int index) { return [group, index] { group->set_item_index(index); }; };
    struct Step {
        const char *what;
        std::function<void()> action;
        QWidget *focus;
        int item;
        int clicks;
    };
    const Step steps[] = {
        {"Tab into the group", key(Qt::Key_Tab), &group->button(1), 1, 0},
        {"Tab out of it", key(Qt::Key_Tab), after, 1, 0},
        {"the program selects item 2", select(2), after, 2, 1},
        {"Shift+Tab into the group", key(Qt::Key_Tab, Qt::ShiftModifier), &group->button(2), 2, 1},
        {"Space on the selected item", key(Qt::Key_Space), &group->button(2), 2, 1},
        {"the program selects item 0 under the focus", select(0), &group->button(2), 0, 2},
        {"Shift+Tab out of the group", key(Qt::Key_Tab, Qt::ShiftModifier), before, 0, 2},
        {"Tab into the group", key(Qt::Key_Tab), &group->button(0), 0, 2},
        {"the user picks item 1 with an arrow key", key(Qt::Key_Right), &group->button(1), 1, 3},
        {"Tab out of it", key(Qt::Key_Tab), after, 1, 3},
        {"the user clicks item 2",
         [&] { QTest::mouseClick(&group->button(2), Qt::LeftButton, {}, QPoint(7, 8)); },
         &group->button(2), 2, 4},
        {"Tab out of it", key(Qt::Key_Tab), after, 2, 4},
        {"Shift+Tab into the group", key(Qt::Key_Tab, Qt::ShiftModifier), &group->button(2), 2, 4},
    };
    for (const Step &step : steps) {
        step.action();
        EXPECT_EQ(QApplication::focusWidget(), step.focus) << step.what;
        EXPECT_EQ(group->item_index(), step.item) << step.what;
        EXPECT_EQ(clicks, step.clicks) << step.what;
    }
}

TEST(RadioGroupClick, FiresOnEveryChangeOfTheSelectionAndOnlyThen)
{
    Form form;
    auto *group = new RadioGroup(&form, "Struktur ", {"Stern", "Dreieck  "}, 2);
    group->setGeometry(0, 0, 118, 35);
    group->set_item_index(0);
    std::vector<int> clicks; // item index seen by each click event
    group->on_click = [&] { clicks.push_back(group->item_index()); };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    struct Step {
        const char *what;
        std::function<void()> action;
        std::vector<int> expected;
    };
    const Step steps[] = {
        {"program sets the selected item", [&] { group->set_item_index(0); }, {}},
        {"user picks another item",
         [&] { QTest::mouseClick(&group->button(1), Qt::LeftButton); },
         {1}},
        {"user picks the selected item",
         [&] { QTest::mouseClick(&group->button(1), Qt::LeftButton); },
         {1}},
        {"program changes the selection", [&] { group->set_item_index(0); }, {1, 0}},
        {"program sets it again", [&] { group->set_item_index(0); }, {1, 0}},
    };
    for (const Step &step : steps) {
        step.action();
        EXPECT_EQ(clicks, step.expected) << step.what;
    }
}

TEST(CheckBoxClick, FiresWhenTheCheckedStateChanges)
{
    Form form;
    auto *box = new CheckBox(&form, "L1 aufgetrennt");
    box->setGeometry(0, 0, 91, 17);
    int clicks = 0;
    box->on_click = [&] { ++clicks; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->checked());
    box->set_checked(true);
    EXPECT_EQ(clicks, 1);
    box->set_checked(false);
    EXPECT_EQ(clicks, 2);
}

// The colour set is what the screen shows around the indicator and the caption.
TEST(CheckBoxColour, FillsTheWholeBackgroundTickedOrNot)
{
    Form form;
    auto *box = new CheckBox(&form, "L1 aufgetrennt");
    box->setGeometry(0, 0, 140, 17);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    const Color colours[] = {colors::red, colors::white, Color{0, 255, 255}};
    for (const Color colour : colours) {
        for (const bool ticked : {false, true}) {
            set_color(*box, colour);
            box->set_checked(ticked);
            const QImage shown = box->grab().toImage();
            const qreal ratio = shown.devicePixelRatio();
            // Right of the caption, at the top and the bottom.
            for (const QPoint at :
                 {QPoint(box->width() - 3, 1), QPoint(box->width() - 3, box->height() - 2)}) {
                const QColor pixel = shown.pixelColor(at * ratio);
                EXPECT_EQ(pixel, QColor(colour.r, colour.g, colour.b))
                    << "colour " << int(colour.r) << "," << int(colour.g) << "," << int(colour.b)
                    << (ticked ? " ticked" : " unticked") << " at " << at.x() << "," << at.y()
                    << " shows " << pixel.red() << "," << pixel.green() << "," << pixel.blue();
            }
        }
    }
}

// A focused button is pressed by Return and by the keypad's Enter, once a key press
// however long the key is held.
TEST(ButtonKeyboard, ReturnAndEnterPressTheFocusedButtonOnce)
{
    Form form;
    auto *button = new Button(&form, "Berechnen");
    button->setGeometry(10, 10, 100, 25);
    int clicks = 0;
    button->on_click = [&] { ++clicks; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    button->setFocus(Qt::OtherFocusReason);

    auto held_return = [button] {
        for (const bool repeat : {false, true, true}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"),
                            repeat);
            QCoreApplication::sendEvent(button, &press);
        }
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(button, &release);
    };
    const std::pair<const char *, std::function<void()>> presses[] = {
        {"Return", [button] { QTest::keyClick(button, Qt::Key_Return); }},
        {"Enter", [button] { QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier); }},
        {"Return held down", held_return},
    };
    int expected = 0;
    for (const auto &[what, press] : presses) {
        press();
        EXPECT_EQ(clicks, ++expected) << what;
    }
}

// The mouse is pressed on a button or a radio item while a field holds a text it
// refuses: the field shows a message box, which takes the release, and takes the
// focus back. The window may be active again before the focus returns or only
// after. Whatever the mouse does next, the press clicks nothing and leaves nothing
// drawn pressed, and Tab still enters the radio group at its selected item.
TEST(RefusedPress, LeavesNoButtonOrRadioItemPressed)
{
    Form form;
    form.resize(300, 130);
    auto *field = new Edit(&form);
    field->setGeometry(10, 10, 80, 22);
    auto *group = new RadioGroup(&form, "Gruppe", {"a", "b", "c"}, 3);
    group->setGeometry(10, 40, 200, 40);
    group->set_item_index(0);
    auto *button = new Button(&form, "Berechnen");
    button->setGeometry(10, 95, 100, 25);
    form.set_tab_order({field, &group->button(0), &group->button(1), &group->button(2), button});
    int clicks = 0;
    group->on_click = [&] { ++clicks; };
    button->on_click = [&] { ++clicks; };
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));

    struct Case {
        const char *what;
        QAbstractButton *pressed;
        bool active_before_focus_returns;
    };
    const Case cases[] = {
        {"button, window active again at once", button, true},
        {"button, window active again later", button, false},
        {"radio item, window active again at once", &group->button(1), true},
        {"radio item, window active again later", &group->button(1), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        field->setFocus(Qt::OtherFocusReason);
        field->on_exit = [&](Edit &sender) {
            close_next_dialog([](QWidget &) {});
            show_message_box(MessageKind::error,
                             "Ihre Eingabe   abc\renthält unzulässige Zeichen!");
            if (c.active_before_focus_returns) {
                form.activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
            }
            form.focus_control(sender);
        };
        const QPoint at(7, c.pressed->height() / 2);
        QTest::mousePress(c.pressed, Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
        form.activateWindow(); // the offscreen platform does not reactivate it by itself
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        EXPECT_TRUE(field->hasFocus());
        EXPECT_FALSE(c.pressed->isDown());

        // The button still held, over the control, then let go.
        QTest::mouseMove(c.pressed, at + QPoint(1, 0));
        EXPECT_FALSE(c.pressed->isDown());
        QTest::mouseRelease(c.pressed, Qt::LeftButton, {}, at);
        EXPECT_FALSE(c.pressed->isDown());
        EXPECT_EQ(clicks, 0);
        EXPECT_EQ(group->item_index(), 0);

        field->on_exit = nullptr;
        QTest::keyClick(field, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), &group->button(0));
    }
}

// Every button of a question or a message answers to Alt and its letter, as in
// every dialog: Alt+V discards the changes, which the question once ignored.
TEST(DialogMnemonics, EveryButtonAnswersToAltAndItsLetter)
{
    struct Case {
        Qt::Key letter;
        SaveChoice choice;
    };
    for (const Case &t : {Case{Qt::Key_V, SaveChoice::discard}, Case{Qt::Key_S, SaveChoice::save},
                          Case{Qt::Key_A, SaveChoice::cancel}}) {
        std::string fault = "no dialog";
        const test::KeyForNextDialog key(t.letter, Qt::AltModifier, [&](QWidget &dialog) {
            fault = test::mnemonic_fault(dialog);
        });
        EXPECT_EQ(ask_save_changes(nullptr, QStringLiteral("a.json")), t.choice);
        EXPECT_TRUE(key.closed_by_key());
        EXPECT_EQ(fault, "");
    }
    for (const MessageKind kind : {MessageKind::information, MessageKind::error}) {
        std::string fault = "no dialog";
        const test::KeyForNextDialog key(Qt::Key_O, Qt::AltModifier, [&](QWidget &dialog) {
            fault = test::mnemonic_fault(dialog);
        });
        show_message_box(kind, "Eine Meldung");
        EXPECT_TRUE(key.closed_by_key());
        EXPECT_EQ(fault, "");
    }
}

TEST(ShowMessage, InformationHasItsCaptionAndOneOkButton)
{
    QString title;
    int buttons = 0;
    close_next_dialog([&](QWidget &dialog) {
        title = dialog.windowTitle();
        buttons = static_cast<int>(dialog.findChildren<QPushButton *>().size());
    });
    show_message_box(MessageKind::information,
                     "Vor der Berechnung muss Verbraucher A bearbeitet sein.");
    EXPECT_EQ(title, QStringLiteral("Informationen"));
    EXPECT_EQ(buttons, 1);
}

TEST(ButtonCaption, LongCaptionBreaksAtItsBlankRunIntoTwoCentredLinesThatFit)
{
    QWidget parent;
    Button button(&parent, "       Eingabe Verbraucher  A  beenden und Werte                    "
                           "äquivalent in  Z = RE + j IM  umrechnen");
    button.setFont(QtCanvas::font_for("Arial"));
    button.setGeometry(7, 93, 265, 45);
    const QLabel &caption = button.caption_label();
    const QImage shown = const_cast<QLabel &>(caption).grab().toImage();
    // Count the bands of rows that carry ink: one per text line.
    int bands = 0;
    bool previous_ink = false;
    for (int y = 0; y < shown.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < shown.width() && !ink; ++x)
            ink = shown.pixelColor(x, y).red() < 128;
        bands += ink && !previous_ink ? 1 : 0;
        previous_ink = ink;
    }
    EXPECT_EQ(bands, 2);
    EXPECT_FALSE(previous_ink) << "the second line is cut at the bottom";
    EXPECT_TRUE(caption.alignment() & Qt::AlignHCenter);
}

TEST(ListBoxLines, AreFourteenPixelsApartInAFixedPitchFont)
{
    QWidget parent;
    ListBox list(&parent);
    list.setGeometry(48, 11, 640, 195);
    parent.show();
    list.add_line("Knoten  1");
    list.add_line("Knoten  2");
    EXPECT_EQ(list.visualItemRect(list.item(1)).top() - list.visualItemRect(list.item(0)).top(),
              14);
    EXPECT_TRUE(QFontInfo(list.font()).fixedPitch());
    EXPECT_EQ(list.line(1), "Knoten  2");
}

// Rectangles on the window canvas, at normal and doubled pixel density.
class CanvasRectangle : public ::testing::TestWithParam<qreal> {};

TEST_P(CanvasRectangle, RightAndBottomEdgesAreExclusive)
{
    for (const int pen_width : {0, 1}) {
        QtCanvas canvas(100, 60, GetParam());
        canvas.set_pen_color(colors::black);
        canvas.set_pen_width(pen_width);
        canvas.set_brush_color(colors::red);
        canvas.rectangle(10, 10, 20, 16);
        EXPECT_EQ(canvas.pixel(10, 10), colors::black);
        EXPECT_EQ(canvas.pixel(19, 15), colors::black);
        EXPECT_EQ(canvas.pixel(15, 13), colors::red);
        EXPECT_EQ(canvas.pixel(11, 11), colors::red);
        EXPECT_EQ(canvas.pixel(20, 12), colors::white);
        EXPECT_EQ(canvas.pixel(15, 16), colors::white);
        EXPECT_EQ(canvas.pixel(9, 9), colors::white);
    }
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, CanvasRectangle, ::testing::Values(1.0, 2.0));

TEST(CanvasBrush, ClearBrushLeavesTheInsideAndSettingAColourMakesItSolidAgain)
{
    QtCanvas canvas(100, 60, 1.0);
    canvas.set_brush_color(colors::red);
    canvas.rectangle(0, 0, 100, 60);
    canvas.set_brush_style(BrushStyle::clear);
    canvas.rectangle(10, 10, 30, 30);
    EXPECT_EQ(canvas.pixel(20, 20), colors::red);
    EXPECT_EQ(canvas.pixel(10, 10), colors::black);

    const Color yellow{255, 255, 0};
    canvas.set_brush_color(yellow);
    EXPECT_EQ(canvas.brush_style(), BrushStyle::solid);
    canvas.ellipse(40, 10, 60, 30);
    EXPECT_EQ(canvas.pixel(50, 20), yellow);
}

TEST(CanvasText, SolidBrushFillsBehindTheTextAndClearBrushDoesNot)
{
    QtCanvas canvas(200, 60, 1.0);
    canvas.set_brush_color(colors::red);
    canvas.rectangle(0, 0, 200, 60);

    const Color yellow{255, 255, 0};
    canvas.set_brush_color(yellow);
    canvas.text_out(10, 10, "U_q1");
    EXPECT_EQ(canvas.pixel(10, 10), yellow);
    canvas.set_brush_style(BrushStyle::clear);
    canvas.text_out(100, 10, "U_q1");
    EXPECT_EQ(canvas.pixel(100, 10), colors::red);
    EXPECT_EQ(canvas.pixel(100, 9), colors::red);

    // The text itself starts at the point: dark pixels inside its box, none above.
    bool ink = false;
    for (int y = 10; y < 24 && !ink; ++y)
        for (int x = 100; x < 130 && !ink; ++x)
            ink = canvas.pixel(x, y).r < 128;
    EXPECT_TRUE(ink);
}

// Texts as the report and the node-potential table write them, with the signs and
// umlauts they use, letter pairs that a kerning layout would close up, and nothing.
const std::vector<std::string> canvas_texts = {
    "I_1A =   0.2300· exp(-j   0.00° )",
    "I_1B = (  -0.1150  - j   0.1992 ) A  ",
    "S_Ages=    0.1587 · exp(+j   0.00° )",
    "Verbraucher B : Leistungen in kVA :",
    "Verbraucher A: Impedanzen in OHM :",
    "Leitungs-Ströme in AMPERE :",
    "Knoten Nr.10 : U_10 N = -115.0000 V  - j  199.1858 V   =   230.0000 V · exp(-j 120.00°)",
    "  POTENTIALE AN DEN NUMMERIERTEN KNOTEN GEGENÜBER DEM (BEZUGS-)PUNKT  N  (KNOTEN 0)",
    "äöü ÄÖÜ ß · ° Größe Maß",
    "AV Te To Ty Vo Wa LT P. 11",
    "U_q1",
    " N",
    "10",
    "",
};

const std::vector<std::string> canvas_text_fonts = {"courier_new", "Arial"};
constexpr int canvas_text_line = 14;

struct PaintedTexts {
    QImage image;
    // Left, top, width and height of what each text_out reports changed.
    std::vector<std::array<int, 4>> boxes;
};

// Every text in each canvas font, first on a solid brush and then on a clear one, a
// line apart, over a ground of another colour so that what the brush covers shows.
PaintedTexts paint_canvas_texts(qreal ratio, bool plain)
{
    const int width = 620;
    const int height =
        static_cast<int>(2 * canvas_text_fonts.size() * canvas_texts.size()) * canvas_text_line;
    QtCanvas canvas(width, height, ratio);
    canvas.set_plain_text(plain);
    canvas.set_brush_color(Color{200, 220, 255});
    canvas.rectangle(0, 0, width, height);

    PaintedTexts painted;
    canvas.on_change = [&](const QRect &area) {
        painted.boxes.push_back({area.left(), area.top(), area.width(), area.height()});
    };
    int y = 0;
    for (const std::string &font : canvas_text_fonts) {
        canvas.set_font_name(font);
        for (const bool solid : {true, false}) {
            for (const std::string &text : canvas_texts) {
                if (solid)
                    canvas.set_brush_color(Color{255, 255, 0});
                else
                    canvas.set_brush_style(BrushStyle::clear);
                canvas.text_out(3, y, text);
                y += canvas_text_line;
            }
        }
    }
    painted.image = canvas.image();
    return painted;
}

// The font and text painted on line `line` of paint_canvas_texts.
std::string canvas_text_on_line(std::size_t line)
{
    return canvas_text_fonts[line / (2 * canvas_texts.size())] + " '" +
           canvas_texts[line % canvas_texts.size()] + "'";
}

// Texts on the window canvas, at normal and doubled pixel density.
class CanvasTextPaths : public ::testing::TestWithParam<qreal> {};

// Setting texts glyph by glyph from the font's table is a shortcut; the plain text
// drawing is its reference, and the two must not differ in a single pixel nor in
// the box they fill and report.
TEST_P(CanvasTextPaths, GlyphTableDrawsWhatThePlainTextDrawingDraws)
{
    const PaintedTexts shortcut = paint_canvas_texts(GetParam(), false);
    const PaintedTexts plain = paint_canvas_texts(GetParam(), true);

    ASSERT_EQ(plain.boxes.size(), 2 * canvas_text_fonts.size() * canvas_texts.size());
    ASSERT_EQ(shortcut.boxes.size(), plain.boxes.size());
    for (std::size_t k = 0; k < plain.boxes.size(); ++k)
        EXPECT_EQ(shortcut.boxes[k], plain.boxes[k]) << canvas_text_on_line(k);

    ASSERT_EQ(shortcut.image.size(), plain.image.size());
    const qreal ratio = plain.image.devicePixelRatio();
    int differing = 0;
    QPoint first;
    for (int y = 0; y < plain.image.height(); ++y)
        for (int x = 0; x < plain.image.width(); ++x)
            if (shortcut.image.pixel(x, y) != plain.image.pixel(x, y) && differing++ == 0)
                first = QPoint(x, y);
    EXPECT_EQ(differing, 0) << "the first at device pixel " << first.x() << ", " << first.y()
                            << " in "
                            << canvas_text_on_line(
                                   static_cast<std::size_t>(first.y() / ratio / canvas_text_line));

    // Neither is blank: the first box is mostly brush and has ink in it.
    const auto [left, top, width, height] = plain.boxes.front();
    EXPECT_GT(width, 200);
    // The canvas reports a pen width and a pixel more on every side.
    const QRect device(QPoint(left + 2, top + 2) * ratio, QSize(width - 4, height - 4) * ratio);
    int brush = 0;
    int ink = 0;
    for (int y = device.top(); y <= device.bottom(); ++y)
        for (int x = device.left(); x <= device.right(); ++x) {
            const QColor c = plain.image.pixelColor(x, y);
            brush += c == QColor(255, 255, 0) ? 1 : 0;
            ink += c.red() < 128 ? 1 : 0;
        }
    EXPECT_GT(brush, device.width() * device.height() / 2);
    EXPECT_GT(ink, 0);
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, CanvasTextPaths, ::testing::Values(1.0, 2.0));

TEST(CanvasFonts, ReportFontIsLiberationMonoAndItsLinesFitTheColumns)
{
    const QFont report = QtCanvas::font_for("courier_new");
    EXPECT_EQ(QFontInfo(report).family(), QStringLiteral("Liberation Mono"));
    EXPECT_EQ(QFontInfo(QtCanvas::font_for("Arial")).family(), QStringLiteral("Liberation Sans"));
    const QFontMetrics metrics(report);
    // A value line with a conductor current in brackets, 37 characters, must fit the
    // 260 px from the text start to the cell edge; 45 must stay clear of the next
    // column, 301 px on.
    EXPECT_LE(metrics.horizontalAdvance(QStringLiteral("I_1B = (  -0.1150  - j   0.1992 ) A  ")),
              260);
    EXPECT_LT(metrics.horizontalAdvance(QString(45, QLatin1Char('0'))), 301);
}

} // namespace
} // namespace kallistor

namespace kallistor {
namespace {

// A colour that does not read on its background moves toward the one given just as
// far as it takes; one that reads stays; where even the one given does not read,
// black or white, whichever reads better, takes its place.
TEST(ReadableColours, MoveJustAsFarAsItTakesToRead)
{
    struct Case {
        QColor colour;
        QColor background;
        QColor toward;
        double ratio;
        bool changes;
    };
    const Case cases[] = {
        {QColor(0xbe, 0xbe, 0xbe), QColor(0xef, 0xef, 0xef), QColor(0, 0, 0), 4.5, true},
        {QColor(0x80, 0x80, 0x80), QColor(0x3d, 0x3d, 0x3d), QColor(255, 255, 255), 6, true},
        {QColor(0x09, 0x86, 0xd3), QColor(0x3d, 0x3d, 0x3d), QColor(255, 255, 255), 4.5, true},
        {QColor(0, 0, 255), QColor(255, 255, 255), QColor(0, 0, 0), 4.5, false},
        // The one given reads no better than the colour: white takes its place.
        {QColor(0x50, 0x50, 0x50), QColor(0x20, 0x20, 0x20), QColor(0x30, 0x30, 0x30), 4.5, true},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.colour.name().toStdString() + " on " + t.background.name().toStdString());
        const QColor got = readable_against(t.colour, t.background, t.toward, t.ratio);
        EXPECT_GE(contrast_ratio(got, t.background), t.ratio);
        EXPECT_EQ(got != t.colour, t.changes);
        if (!t.changes)
            continue;
        // No more than it takes: a step back toward the colour no longer reads.
        const QColor back((got.red() * 15 + t.colour.red()) / 16,
                          (got.green() * 15 + t.colour.green()) / 16,
                          (got.blue() * 15 + t.colour.blue()) / 16);
        EXPECT_LT(contrast_ratio(back, t.background), t.ratio) << got.name().toStdString();
    }
}

// A fixed background fixes its text's colour too: a light panel under a dark palette
// (white text) still shows its label dark; a button keeps the palette's own colours.
TEST(FixedColours, TextOnAFixedBackgroundReadsWhateverThePalette)
{
    QPalette dark = QApplication::palette();
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
    const QPalette before = QApplication::palette();
    QApplication::setPalette(dark);
    {
        Form form;
        auto *panel = new Panel(&form, {255, 251, 186}, false);
        auto *label = new Label(panel, "U_q1 =");
        auto *button = new Button(panel, "Eingabe   starten");
        EXPECT_GE(contrast_ratio(label->palette().color(QPalette::WindowText),
                                 QColor(255, 251, 186)),
                  4.5);
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
        EXPECT_EQ(button->caption_label().palette().color(button->caption_label().foregroundRole()),
                  QColor(Qt::white));
        EXPECT_EQ(button->accessibleName(), QStringLiteral("Eingabe starten"));
        button->set_caption("Verbraucher  A  ändern");
        EXPECT_EQ(button->accessibleName(), QStringLiteral("Verbraucher A ändern"));
    }
    QApplication::setPalette(before);
}

} // namespace
} // namespace kallistor
