#include "gui_test_support.h"

#include "circuit/circuit.h"
#include "painting/diagram.h"
#include "toolkit/controls.h"
#include "window/form1.h"
#include "window/screen_fit.h"

#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace kallistor {
namespace {

constexpr char start_up_text[] = "Beim Programmstart sind beide Verbraucher mit je drei reellen "
                                 "Widerständen (Wert 1 kOhm) in Stern-Schaltung vorbelegt";

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder.on_message = [this] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->objectName() == QStringLiteral("Form1") && top->isVisible())
                    window_visible_at_message = true;
        };
        form = std::make_unique<TForm1>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    [[nodiscard]] std::string focus_name() const
    {
        QWidget *focus = QApplication::focusWidget();
        if (!focus)
            return "(none)";
        if (auto *radio = qobject_cast<QRadioButton *>(focus))
            return radio->parentWidget()->objectName().toStdString() + "[" +
                   radio->text().toStdString() + "]";
        return focus->objectName().toStdString();
    }

    test::MessageRecorder recorder;
    test::ModalDialogGuard guard;
    bool window_visible_at_message = false;
    std::unique_ptr<TForm1> form;
};

TEST_F(MainWindow, StartUpTellsOnceAboutThePresetConsumersBeforeTheWindowAppears)
{
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::information);
    EXPECT_EQ(recorder.messages[0].text, start_up_text);
    EXPECT_FALSE(window_visible_at_message);
}

TEST_F(MainWindow, IsAFixedWhiteClientAreaWithTheProgramCaption)
{
    EXPECT_EQ(form->objectName(), QStringLiteral("Form1"));
    EXPECT_EQ(form->windowTitle(),
              QStringLiteral("PROGRAMM  (230 V / 400 V  - 50 Hz- DREIPHASEN-) K A L L I S T O R"
                             "    STAND 17.04.2019  VERSION 01.00"));
    EXPECT_EQ(form->size(), QSize(1304, 722));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_EQ(color_of(*form), colors::white);
    EXPECT_EQ(QFontInfo(form->font()).family(), QStringLiteral("Liberation Sans"));
    EXPECT_EQ(form->font().pixelSize(), 11);
}

TEST_F(MainWindow, StartUpPlacesAndShowsThePanelsOfBothConsumers)
{
    struct Expected {
        const char *name;
        bool visible;
        QPoint place;
    };
    const Expected panels[] = {
        {"P_pot", false, {283, 186}},      {"P_wahl_a", true, {650, 188}},
        {"P_wahl_b", true, {1024, 188}},   {"P_a_aequi", false, {650, 323}},
        {"P_b_aequi", false, {1024, 323}}, {"P_a1", false, {650, 323}},
        {"P_a2", false, {650, 323}},       {"P_a3", false, {650, 323}},
        {"P_a4", false, {650, 323}},       {"P_a5", false, {650, 323}},
        {"P_a6", false, {650, 323}},       {"P_b1", false, {1024, 323}},
        {"P_b2", false, {1024, 323}},      {"P_b3", false, {1024, 323}},
        {"P_b4", false, {1024, 323}},      {"P_b5", false, {1024, 323}},
        {"P_b6", false, {1024, 323}},
    };
    for (const Expected &panel : panels) {
        const QWidget &widget = form->control(panel.name);
        EXPECT_EQ(widget.isVisible(), panel.visible) << panel.name;
        EXPECT_EQ(widget.pos(), panel.place) << panel.name;
    }
    EXPECT_EQ(form->panel("P_a1").size(), QSize(280, 142));
    EXPECT_EQ(form->panel("P_wahl_a").size(), QSize(280, 135));
    EXPECT_EQ(form->label("L_aaequiue_1").text(), "Äquivalente Beschreibung des Verbrauchers A");
    EXPECT_EQ(form->label("L_baequiue_2").text(), "durch Impedanzen: Werte in OHM");
}

TEST_F(MainWindow, StartUpColoursTheControlsLikeTheirPartsOfTheDiagram)
{
    const Color aqua{0, 255, 255};
    const std::vector<std::pair<const char *, Color>> expected{
        {"RG_uampl", colors::generator},
        {"P_ugen", colors::generator},
        {"RG_ltg34", colors::line},
        {"RG_ltg_imp", colors::line},
        {"P_zltg", colors::line},
        {"RG_struktur_a", colors::consumer_a},
        {"P_a_aequi", colors::consumer_a},
        {"RG_struktur_b", colors::consumer_b},
        {"P_wahl_b", colors::consumer_b},
        {"P_b_aequi", colors::consumer_b},
        {"P_wahl_a", colors::white},
        {"P_a2", colors::white},
        {"P_a5", colors::white},
        {"P_b6", colors::white},
        {"RG_betr_wink", aqua},
        {"Panel1", aqua},
    };
    for (const auto &[name, colour] : expected)
        EXPECT_EQ(color_of(form->control(name)), colour) << name;
}

TEST_F(MainWindow, StartUpSelectionsEnabledGroupsAndState)
{
    const std::vector<std::pair<const char *, int>> selections{
        {"RG_betr_wink", 0},  {"RG_uampl", 0},      {"RG_ltg34", 1},  {"RG_ltg_imp", 0},
        {"RG_struktur_a", 0}, {"RG_struktur_b", 0}, {"RG_Wahl_A", 0}, {"RG_Wahl_b", 0},
    };
    for (const auto &[name, index] : selections)
        EXPECT_EQ(form->radio_group(name).item_index(), index) << name;
    for (const char *name : {"P_ugen", "RG_uampl", "RG_ltg34", "RG_betr_wink"})
        EXPECT_TRUE(form->control(name).isEnabled()) << name;

    const Circuit &circuit = form->circuit();
    EXPECT_TRUE(circuit.display_polar);
    EXPECT_EQ(circuit.preset, SourcePreset::volts_230);
    EXPECT_FALSE(circuit.three_wire);
    EXPECT_TRUE(circuit.ideal_line);
    EXPECT_TRUE(circuit[ConsumerId::A].entered && circuit[ConsumerId::B].entered);
    EXPECT_EQ(circuit[ConsumerId::A].kind, 0);
    EXPECT_EQ(circuit.U_q2.deg, -120);

    // The start-up report lies in four columns whose cells begin at x 1, 322, 650
    // and 1024, each with its black border and the colour of its part of the circuit.
    const std::pair<int, Color> columns[] = {{1, colors::generator},
                                             {322, colors::line},
                                             {650, colors::consumer_a},
                                             {1024, colors::consumer_b}};
    for (const auto &[left, colour] : columns) {
        EXPECT_NE(form->qt_canvas().pixel(left - 1, 320), colour) << left;
        EXPECT_EQ(form->qt_canvas().pixel(left, 320), colors::black) << left;
        EXPECT_EQ(form->qt_canvas().pixel(left + 1, 320), colour) << left;
    }
}

TEST_F(MainWindow, TabWalksThePanelsInTheirOrderAndSkipsHiddenPanels)
{
    struct Walk {
        std::vector<const char *> shown;
        const char *start;
        std::vector<std::string> stops;
    };
    const Walk walks[] = {
        {{"P_a1"}, "E_a1_11", {"E_a1_12", "E_a1_21", "E_a1_22", "E_a1_31", "E_a1_32", "B_a_ende"}},
        {{"P_b3"}, "E_b3_11", {"E_b3_12", "E_b3_21", "E_b3_22", "E_b3_31", "E_b3_32", "Button7"}},
        // The equivalence fields are displays, no stops.
        {{"P_a_aequi"}, "E_a11", {"B_a_neu"}},
        {{"P_b_aequi"}, "B_b_neu", {"B_eing_b"}},
        {{}, "B_eing_a", {"RG_Wahl_A[Impedanzen mit  Z = RE + j IM ]", "B_eing_b"}},
    };
    for (const Walk &walk : walks) {
        for (const char *name : walk.shown)
            form->control(name).show();
        form->control(walk.start).setFocus(Qt::OtherFocusReason);
        std::vector<std::string> stops;
        for (std::size_t k = 0; k < walk.stops.size(); ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            stops.push_back(focus_name());
        }
        EXPECT_EQ(stops, walk.stops) << walk.start;
        for (const char *name : walk.shown)
            form->control(name).hide();
    }
}

TEST_F(MainWindow, ClickIntoAFieldEntersItAgainWithTheWholeTextSelected)
{
    form->panel("P_a1").show();
    Edit &field = form->edit("E_a1_21");
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_TRUE(field.hasFocus());
    EXPECT_EQ(field.selectedText(), QString::fromStdString(field.text()));
}

// No inked part of a label reaches under an edit field of its panel, in either
// structure and for every input kind. A caption may leave room for a field in a
// run of blanks ("U_q1 =      V_eff"); only the text around it is measured.
TEST_F(MainWindow, NoLabelTextReachesUnderAnEditField)
{
    const auto inked_parts = [](const Label &label) {
        const QString text = label.QLabel::text();
        const QFontMetrics metrics = label.fontMetrics();
        std::vector<QRect> parts;
        const QRegularExpression words(QStringLiteral("\\S+(?: \\S+)*"));
        for (auto match = words.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch word = match.next();
            // Left aligned, centred vertically, as the label draws it.
            const int left = metrics.horizontalAdvance(text.left(word.capturedStart()));
            const int baseline = (label.height() - metrics.height()) / 2 + metrics.ascent();
            parts.push_back(metrics.tightBoundingRect(word.captured())
                                .translated(label.x() + left, label.y() + baseline));
        }
        return parts;
    };
    for (const int structure : {0, 1}) {
        form->radio_group("RG_struktur_a").set_item_index(structure);
        form->radio_group("RG_struktur_b").set_item_index(structure);
        form->radio_group("RG_ltg_imp").set_item_index(1);
        for (int kind = 0; kind < 7; ++kind) {
            if (kind < 6) {
                form->radio_group("RG_Wahl_A").set_item_index(kind);
                form->radio_group("RG_Wahl_b").set_item_index(kind);
                form->button("B_eing_a").on_click();
                form->button("B_eing_b").on_click();
            } else {
                form->button("B_a_ende").on_click();
                form->button("B_umr_b").on_click();
            }
            for (const Panel *panel : form->findChildren<Panel *>()) {
                if (!panel->isVisible())
                    continue;
                for (const Label *label : panel->findChildren<Label *>(Qt::FindDirectChildrenOnly))
                    for (const QRect &part : inked_parts(*label))
                        for (const Edit *field : panel->findChildren<Edit *>())
                            EXPECT_FALSE(part.intersects(field->geometry()))
                                << panel->objectName().toStdString() << ": \"" << label->text()
                                << "\" under " << field->objectName().toStdString() << " ink "
                                << part.left() << ".." << part.right() << "," << part.top() << ".."
                                << part.bottom() << " field " << field->x() << "," << field->y()
                                << " (structure " << structure << ", kind " << kind + 1 << ")";
            }
        }
    }
    recorder.messages.clear();
}

// The potentials button sits where the diagram draws nothing, whatever the line.
TEST_F(MainWindow, ThePotentialsButtonCoversNothingOfTheDiagram)
{
    const QRect covered = form->button("Button6").geometry();
    for (const int three : {0, 1}) {
        for (const int real : {0, 1}) {
            form->radio_group("RG_ltg34").set_item_index(three == 1 ? 0 : 1);
            form->radio_group("RG_ltg_imp").set_item_index(real);
            int drawn = 0;
            for (int y = covered.top(); y <= covered.bottom(); ++y)
                for (int x = covered.left(); x <= covered.right(); ++x)
                    drawn += form->qt_canvas().pixel(x, y) == colors::line ? 0 : 1;
            EXPECT_EQ(drawn, 0) << "three conductors " << three << ", real line " << real;
        }
    }
}

// The node table lies over the middle of the window: over "N aufgetrennt", the line
// impedances and consumer A's column. While it is on show none of these takes a key
// (Tab walks past them, a mnemonic does not reach them), so no Space acts on a control
// the user cannot see; once it has gone, they are stops again.
TEST_F(MainWindow, TheNodeTableTakesTheControlsItCoversOutOfReachOfTheKeys)
{
    const auto click = [](QWidget &control) {
        QTest::mouseClick(&control, Qt::LeftButton);
        QApplication::processEvents();
    };
    click(form->radio_group("RG_ltg_imp").button(1)); // the line impedances on show
    click(form->button("Button6"));
    ASSERT_TRUE(form->panel("P_pot").isVisible());

    // What the table covers, as a person sees it: every control it lies over.
    std::vector<std::string> covered;
    for (QWidget *control : form->findChildren<QWidget *>())
        if ((control->focusPolicy() & Qt::TabFocus) && control->isVisible() &&
            test::widget_over(*form, *control))
            covered.push_back(control->objectName().toStdString());
    for (const char *name : {"CB_nauf", "B_eing_a", "E_zl1re", "E_znim"})
        EXPECT_NE(std::ranges::find(covered, name), covered.end()) << name;

    // Around the tab order twice, both ways.
    const auto walk = [this](Qt::KeyboardModifiers modifiers) {
        std::vector<QWidget *> stops;
        form->button("Button6").setFocus(Qt::OtherFocusReason);
        for (int k = 0; k < 160; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            stops.push_back(QApplication::focusWidget());
        }
        return stops;
    };
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::ShiftModifier}) {
        for (QWidget *stop : walk(modifiers)) {
            ASSERT_NE(stop, nullptr);
            EXPECT_TRUE(stop->isVisible()) << stop->objectName().toStdString();
            const QWidget *over = test::widget_over(*form, *stop);
            EXPECT_EQ(over, nullptr) << stop->objectName().toStdString() << " under "
                                     << (over ? over->objectName().toStdString() : "");
        }
    }
    // The trap as found: eleven Tabs from the first control, then Space.
    form->radio_group("RG_ltg34").button(1).setFocus(Qt::OtherFocusReason);
    for (int k = 0; k < 11; ++k)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_FALSE(form->circuit().opened.N);
    EXPECT_FALSE(form->check_box("CB_nauf").isChecked());

    // A mnemonic of a covered control goes nowhere; once uncovered, it works.
    CheckBox &neutral = form->check_box("CB_nauf");
    neutral.setText(QStringLiteral("&N aufgetrennt"));
    form->button("Button6").setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form.get(), Qt::Key_N, Qt::AltModifier);
    QTest::qWait(300); // a mnemonic clicks after a short animation
    EXPECT_FALSE(neutral.isChecked());

    click(form->button("B_potweg"));
    ASSERT_FALSE(form->panel("P_pot").isVisible());
    std::vector<std::string> stops;
    for (QWidget *stop : walk(Qt::NoModifier))
        stops.push_back(stop->objectName().toStdString());
    for (const char *name : {"CB_nauf", "B_eing_a", "E_zl1re", "E_znim"})
        EXPECT_NE(std::ranges::find(stops, name), stops.end()) << name;
    form->button("Button6").setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form.get(), Qt::Key_N, Qt::AltModifier);
    QTRY_VERIFY(neutral.isChecked());
    EXPECT_TRUE(form->circuit().opened.N);
}

// A recalculation that brings the table up over the control holding the focus hands
// the focus to the table; closing the table gives it back, framed.
TEST_F(MainWindow, TheNodeTableTakesTheFocusItCoversAndGivesItBack)
{
    const auto press = [](QWidget &control) {
        control.setFocus(Qt::TabFocusReason);
        QTest::keyClick(&control, Qt::Key_Space);
        QApplication::processEvents();
    };
    press(form->button("Button6"));
    press(form->radio_group("RG_struktur_a").button(1)); // the table goes with the results
    ASSERT_FALSE(form->panel("P_pot").isVisible());
    press(form->button("B_a_neu"));
    press(form->button("B_eing_a"));
    press(form->button("B_a_ende")); // both entered: the table comes back over A
    ASSERT_TRUE(form->panel("P_pot").isVisible());
    QWidget *focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    EXPECT_EQ(focus_name(), "LB_pot");
    EXPECT_EQ(test::widget_over(*form, *focus), nullptr);

    QTest::keyClick(focus, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focus_name(), "B_potweg");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_FALSE(form->panel("P_pot").isVisible());
    EXPECT_EQ(focus_name(), "B_a_neu");
}

TEST_F(MainWindow, PaintingShowsTheCanvasAndChangesNothingElse)
{
    // At start-up every edit field is hidden or disabled; a button holds the focus.
    form->button("Button6").setFocus(Qt::OtherFocusReason);
    form->canvas().set_brush_color(colors::consumer_a);
    form->canvas().rectangle(1, 303, 281, 389);
    form->repaint();
    form->repaint();

    const QImage shown = form->grab().toImage();
    EXPECT_EQ(shown.pixelColor(100, 350), QColor(160, 226, 100));
    EXPECT_EQ(shown.pixelColor(290, 350), QColor(Qt::white));
    EXPECT_EQ(form->qt_canvas().pixel(100, 350), colors::consumer_a);
    EXPECT_TRUE(form->button("Button6").hasFocus());
    EXPECT_EQ(recorder.messages.size(), 1U);
}

// A screen that holds the client shows the form itself as the window, as always.
TEST(ScreenFit, AScreenThatHoldsTheClientShowsTheFormItself)
{
    test::MessageRecorder recorder;
    test::ModalDialogGuard guard;
    auto form = std::make_unique<TForm1>();
    const TForm1 *client = form.get();
    for (const QSize available : {QSize(1600, 1000), QSize(1304, 722)})
        EXPECT_EQ(main_window(std::make_unique<TForm1>(), available)->objectName(),
                  QStringLiteral("Form1"));
    EXPECT_EQ(main_window(std::move(form), QSize(1304, 722)).get(), client);
}

// On a smaller screen (1280 x 800 logical at 125 %, less a task bar) the client is
// shown in a scroll area within that area, and the form's own focus handling goes
// on working inside it.
TEST(ScreenFit, ASmallerScreenShowsTheClientInAScrollArea)
{
    test::MessageRecorder recorder;
    test::ModalDialogGuard guard;
    auto form = std::make_unique<TForm1>();
    recorder.messages.clear(); // the start-up message
    TForm1 *client = form.get();
    const std::unique_ptr<QWidget> window = main_window(std::move(form), QSize(1280, 760));
    auto *area = dynamic_cast<QScrollArea *>(window.get());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->widget(), client);
    EXPECT_EQ(area->windowTitle(), client->windowTitle());
    EXPECT_LE(area->width(), 1280);
    EXPECT_LE(area->height(), 760);

    area->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(area));
    EXPECT_EQ(client->size(), QSize(window_width, window_height)) << "the client keeps its size";
    EXPECT_EQ(form_of(client->edit("E_u1")), client);
    EXPECT_GT(area->horizontalScrollBar()->maximum(), 0)
        << "the right edge is reached by scrolling";

    // The start button hands the focus to the first entry field, as it does in the
    // plain window.
    QTest::mouseClick(&client->button("B_eing_a"), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &client->edit("E_a1_11"));
    EXPECT_TRUE(recorder.messages.empty());
}

} // namespace
} // namespace kallistor
