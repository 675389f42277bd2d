// The window in German and in English: captions, menus and messages in the language in
// use, the switch in "Ansicht > Sprache", Qt's own texts, and every caption fitting the
// place the fixed layout gives it.
#include "gui_test_support.h"
#include "program_window.h"

#include "files/circuit_file.h"
#include "language/language.h"
#include "network/node_equations.h"
#include "toolkit/controls.h"
#include "toolkit/message.h"
#include "window/form1.h"
#include "window/language_choice.h"
#include "window/main_window.h"
#include "window/phasor_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kallistor {
namespace {

using test::MessageRecorder;

// Converts to UTF-8, so a failed comparison prints the caption readably and umlauts can be
// compared with plain literals.
std::string text_of(const QString &text)
{
    return text.toStdString();
}

// Compares exactly, without a tolerance: a language switch has to carry the solved potentials over
// unchanged, not merely close. Ranges of different length compare unequal, and so does a NaN, even
// with itself.
bool same_potentials(const NodePotentials &a, const NodePotentials &b)
{
    return std::ranges::equal(
        a, b, [](const Complex &p, const Complex &q) { return p.re == q.re && p.im == q.im; });
}

// Every test leaves the process in German, as the test main sets it.
struct GermanAfterwards {
    // A copy would run the destructor a second time and could put the process back into German in
    // the middle of a test.
    GermanAfterwards(const GermanAfterwards &) = delete;
    GermanAfterwards &operator=(const GermanAfterwards &) = delete;
    // Declared because the deleted copy constructor suppresses the implicit default one.
    GermanAfterwards() = default;
    ~GermanAfterwards() { apply_language(Language::german); }
};

// The program window made in English.
class EnglishWindow : public test::ProgramWindow {
protected:
    // The language has to be applied before the base class makes the window, so that the captions
    // are English from the start and not through a switch. If the catalog is missing, the fatal
    // assertion ends SetUp, no window is made and the test body does not run.
    void SetUp() override
    {
        ASSERT_TRUE(apply_language(Language::english)) << "the English catalog is missing";
        ProgramWindow::SetUp();
    }
    // Members of the derived class are destroyed before those of the base. Without this reset the
    // window would still be alive when german_afterwards switches the process back to German.
    void TearDown() override { window.reset(); }

    GermanAfterwards german_afterwards;
};

// Takes one or more captions of each kind of control (group title, radio item, check box, button,
// label, window title) and two number texts that must not change with the language.
TEST_F(EnglishWindow, ShowsEnglishCaptions)
{
    const TForm1 &f = form();
    EXPECT_EQ(text_of(f.radio_group("RG_uampl").title()), "Source voltages");
    EXPECT_EQ(f.radio_group("RG_uampl").item(2), "Custom");
    EXPECT_EQ(f.radio_group("RG_uampl").item(0), "230,00 V"); // a value stays as it is
    EXPECT_EQ(f.radio_group("RG_struktur_a").item(0), "Star");
    EXPECT_EQ(f.radio_group("RG_struktur_b").item(1), "Delta");
    EXPECT_EQ(f.radio_group("RG_ltg34").item(1), "4 wires");
    EXPECT_EQ(f.radio_group("RG_Wahl_A").item(5), "Motor with  P_mech,  cos(phi),    efficiency");
    EXPECT_EQ(text_of(f.check_box("CB_l1auf").text()), "L1 open");
    EXPECT_EQ(f.button("B_eing_a").caption(), "Start the input of load A");
    EXPECT_EQ(f.button("B_potweg").caption(), "Hide the node potentials");
    EXPECT_EQ(f.label("L_aaequiue_1").text(), "Equivalent description of load A");
    EXPECT_NE(text_of(f.windowTitle()).find("THREE-PHASE"), std::string::npos);
    // Trimmed, since blanks around the number do not matter here; the decimal point and the four
    // decimals do.
    EXPECT_EQ(QString::fromStdString(f.edit("E_u1").text()).trimmed().toStdString(),
              "230.0000"); // numbers keep their point
}

// The undo entry joins the menu word and the name of the step, so both parts have to be
// translated. The ampersand is the mnemonic mark and belongs to the text.
TEST_F(EnglishWindow, ShowsEnglishMenusAndUndoSteps)
{
    EXPECT_EQ(text_of(window->action("action_open").text()), "&Open ...");
    EXPECT_EQ(text_of(window->action("action_copy_report").text()), "&Copy Report");
    EXPECT_EQ(text_of(window->action("action_phasors").text()), "&Phasor Diagram");
    EXPECT_EQ(text_of(window->action("action_language_system").text()), "&As the System");
    EXPECT_EQ(text_of(window->action("action_language_de").text()), "&Deutsch");
    EXPECT_EQ(text_of(window->findChild<QMenu *>("menu_file")->title()), "&File");
    EXPECT_EQ(text_of(window->findChild<QMenu *>("menu_language")->title()), "&Language");
    EXPECT_EQ(text_of(window->action("action_undo").text()), "&Undo");

    form().check_box("CB_l2auf").click();
    EXPECT_EQ(text_of(window->action("action_undo").text()), "&Undo: L2 open");
    // Undoing moves the step to the redo side, so the same name must now appear behind Redo.
    window->undo();
    EXPECT_EQ(text_of(window->action("action_redo").text()), "&Redo: L2 open");
    // The history keeps the German names; the menu translates them.
    EXPECT_EQ(form().history().redo_name(), "L2 aufgetrennt");
    // "Untitled" has eight letters; whatever the title carries after them is not compared.
    EXPECT_EQ(text_of(window->windowTitle()).substr(0, 8), "Untitled");
}

TEST_F(EnglishWindow, ShowsEnglishMessages)
{
    // Consumer B not entered: a display switch says so.
    form().radio_group("RG_struktur_b").set_item_index(1);
    // Drops whatever the structure switch has reported, so that the count of one below belongs to
    // the display switch alone. The same is done before each further step of this test.
    recorder.messages.clear();
    form().radio_group("RG_betr_wink").set_item_index(1);
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].text, "Load B must be entered before the calculation.");
    EXPECT_EQ(form().label("L_hint_b").text(), "First press \"Change load B\"");
    // The hint follows the state of the entry: after the structure switch it names the button to
    // press, and once that is pressed it names the next step.
    form().button("B_b_neu").click();
    EXPECT_EQ(form().label("L_hint_b").text(), "Choose the input kind and start the input");

    recorder.messages.clear();
    // B is still not entered at this point, so there is no report to copy and the message takes
    // its place.
    window->copy_report();
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].text,
              "There is no report yet: both loads must be entered before the calculation.");

    recorder.messages.clear();
    // The greeting comes from the constructor, so a form that is made but never shown is enough to
    // raise it.
    const TForm1 greeting;
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].text, "At start-up both loads are set to three real "
                                         "resistors (1 kOhm each) in star connection");
}

TEST_F(EnglishWindow, EntryPanelsShowEnglishHeadings)
{
    // The item index counts from 0 and the panels from 1: index 1 brings up the labels of panel 2,
    // index 5 below those of panel 6.
    form().radio_group("RG_Wahl_A").set_item_index(1);
    form().button("B_eing_a").click();
    EXPECT_EQ(form().label("L_aue2_1").text(), "Impedances by magnitude  Mag in  OHM");
    EXPECT_EQ(form().label("l_a2_11").text(), "Z_1A : Mag =");
    EXPECT_EQ(form().label("l_a2_12").text(), "Ang =");
    form().radio_group("RG_Wahl_A").set_item_index(5);
    form().button("B_eing_a").click();
    EXPECT_EQ(form().label("L_aue6_1").text(), "Ratings of a balanced star-connected motor");
    EXPECT_EQ(form().label("L_a6_12").text(), "Mech. power in kW");
}

// Dialog titles and the file dialogs' filters.
TEST_F(EnglishWindow, DialogsSpeakEnglish)
{
    // No file is named in the answer, so nothing is opened; the test needs just the filter that
    // the dialog was asked with.
    answers.file.clear();
    window->open();
    ASSERT_EQ(answers.filters.size(), 1U);
    EXPECT_EQ(text_of(answers.filters[0]), "Kallistor circuits (*.json);;All files (*)");
    window->export_picture(QStringLiteral("png"));
    // The recorded answers add up over the test: the open dialog above is entry 0, the export is
    // entry 1.
    ASSERT_EQ(answers.suggestions.size(), 2U);
    EXPECT_TRUE(answers.suggestions[1].endsWith(QStringLiteral("/circuit.png")));
    EXPECT_EQ(text_of(answers.filters[1]), "PNG images (*.png)");
}

// Shows a real message box in each language. Changing the language between two boxes also proves
// that the title is looked up when the box is made and not kept from the first one.
TEST(LanguageDialogs, MessageBoxTitlesFollowTheLanguage)
{
    const GermanAfterwards german_afterwards;
    for (const auto &[language, title] :
         {std::pair{Language::english, "Error"}, std::pair{Language::german, "Fehler"}}) {
        ASSERT_TRUE(apply_language(language));
        std::string seen;
        // Has to be arranged before the box is shown, because show_message_box does not return
        // until the box is closed. Had no dialog been seen, the title would stay empty and the
        // comparison would fail.
        test::close_next_dialog([&](QWidget &dialog) { seen = text_of(dialog.windowTitle()); });
        show_message_box(MessageKind::error, "x");
        EXPECT_EQ(seen, title);
    }
}

// Qt's own dialogs speak German only while the window does.
TEST(QtTexts, TranslatorInstalledForGermanOnly)
{
    const GermanAfterwards german_afterwards;
    ASSERT_TRUE(apply_language(Language::german));
    // Qt's translation comes with the Qt installation, not with the program, so its absence skips
    // the test instead of failing it.
    if (!qt_speaks_german())
        GTEST_SKIP() << "Qt's German translation is not installed here";
    EXPECT_EQ(text_of(QCoreApplication::translate("QPlatformTheme", "Cancel")), "Abbrechen");
    ASSERT_TRUE(apply_language(Language::english));
    EXPECT_FALSE(qt_speaks_german());
    // With no translator that knows the text, translate returns the source text itself, which is
    // the English word.
    EXPECT_EQ(text_of(QCoreApplication::translate("QPlatformTheme", "Cancel")), "Cancel");
    // Going back checks that the translator can be installed again after it was removed.
    ASSERT_TRUE(apply_language(Language::german));
    EXPECT_TRUE(qt_speaks_german());
}

TEST(LanguageChoiceSetting, ReadsWhatIsRemembered)
{
    QTemporaryDir folder;
    QSettings settings(folder.filePath("settings.ini"), QSettings::IniFormat);
    // The folder is new and the settings file empty, so this is the very first start: with nothing
    // stored the choice is the system's language.
    EXPECT_EQ(remembered_language(settings), LanguageChoice::system);
    struct Case {
        const char *stored;
        LanguageChoice expected;
    };
    // The first three are the words the program stores; "fr" is a language it does not offer and
    // must fall back to the system choice, not fail.
    for (const Case &c :
         {Case{"de", LanguageChoice::german}, Case{"en", LanguageChoice::english},
          Case{"system", LanguageChoice::system}, Case{"fr", LanguageChoice::system}}) {
        // Written directly under the key and not through remember_language, so that reading is
        // tested against the stored words themselves. A mistake made alike in writing and reading
        // would pass the round trip below.
        settings.setValue(language_key, QString::fromLatin1(c.stored));
        EXPECT_EQ(remembered_language(settings), c.expected) << c.stored;
    }
    for (const LanguageChoice choice :
         {LanguageChoice::german, LanguageChoice::english, LanguageChoice::system}) {
        remember_language(settings, choice);
        EXPECT_EQ(remembered_language(settings), choice);
    }
    EXPECT_EQ(language_of(LanguageChoice::german), Language::german);
    EXPECT_EQ(language_of(LanguageChoice::english), Language::english);
    // What the system choice leads to depends on the machine running the test, so it is compared
    // with the environment's language and not with a fixed one.
    EXPECT_EQ(language_of(LanguageChoice::system), language_of_environment());
}

// The switch in the menu, from the German window the other tests see.
class LanguageSwitch : public test::ProgramWindow {
protected:
    // As in EnglishWindow, the window has to go before german_afterwards, which is destroyed
    // earlier than the base class members.
    void TearDown() override { window.reset(); }

    // Goes through the menu action as a user does, then handles the pending events, so that work
    // posted by the switch is done before the test looks at the window.
    void choose(const char *action)
    {
        window->action(QString::fromLatin1(action)).trigger();
        QApplication::processEvents();
    }

    GermanAfterwards german_afterwards;
};

TEST_F(LanguageSwitch, MenuEntriesAreExclusiveAndMarkTheRememberedChoice)
{
    // The settings start without a remembered language, which counts as the system choice.
    EXPECT_TRUE(window->action("action_language_system").isChecked());
    choose("action_language_en");
    EXPECT_TRUE(window->action("action_language_en").isChecked());
    EXPECT_FALSE(window->action("action_language_system").isChecked());
    EXPECT_EQ(text_of(settings->value(language_key).toString()), "en");
    choose("action_language_system");
    // Choosing the system's language is stored as a word of its own; the key is not removed.
    EXPECT_EQ(text_of(settings->value(language_key).toString()), "system");
    choose("action_language_de");
    EXPECT_EQ(text_of(settings->value(language_key).toString()), "de");
    // A window opened later shows the remembered choice.
    const std::unique_ptr<MainWindow> later = open_window();
    EXPECT_TRUE(later->action("action_language_de").isChecked());
}

// The switch takes effect at once: captions and menus change, the circuit, its
// results, its file, typed text and the unsaved mark stay; the undo history starts
// afresh. Back in German the window is as it was.
TEST_F(LanguageSwitch, SwitchesAtOnceKeepingCircuitAndResults)
{
    // Opened before the switch, so that the test can see an already open second window change its
    // language too.
    window->show_phasors();
    form().check_box("CB_l3auf").click(); // an unsaved change
    form().radio_group("RG_Wahl_A").set_item_index(2);
    form().button("B_eing_a").click(); // an entry running
    // Not used after the switch: the field is then looked up again by name, so the checks hold
    // whether the form was kept or replaced.
    Edit &typed = form().edit("E_a3_12");
    typed.setFocus();
    QTest::keyClicks(&typed, "7");
    // The qualified call reads the QLineEdit's own QString; the text() of Edit hides it and gives
    // a std::string.
    const QString typed_text = typed.QLineEdit::text();
    // The circuit as it would be saved. Comparing this text covers whatever is written to a file
    // in one step.
    const std::string circuit = write_circuit(form().calculator());
    const NodePotentials potentials = form().solution().node_potential;
    // The visible state and the canvas are taken in German, to be compared after the way to
    // English and back. In between they must differ, since captions and report are translated.
    const std::map<std::string, std::string> german = test::visible_state(form());
    const QImage german_canvas = form().qt_canvas().image();
    // Both have to hold before the switch. Otherwise the later checks, that the history is empty
    // and the unsaved mark is kept, could not tell a kept state from a lost one.
    ASSERT_TRUE(form().history().can_undo());
    ASSERT_TRUE(window->has_unsaved_changes());

    choose("action_language_en");
    ASSERT_EQ(language_in_use(), Language::english);
    EXPECT_EQ(text_of(form().check_box("CB_l3auf").text()), " L3 open");
    EXPECT_EQ(form().label("L_aue3_1").text(), "Elements of the series equivalent circuits");
    EXPECT_EQ(text_of(window->action("action_save").text()), "&Save");
    EXPECT_EQ(text_of(window->phasor_window()->windowTitle()), "Phasor diagram");
    EXPECT_EQ(
        text_of(window->phasor_window()->findChild<QCheckBox *>("phasor_set_sources")->text()),
        "Source voltages");
    EXPECT_EQ(write_circuit(form().calculator()), circuit);
    EXPECT_TRUE(same_potentials(form().solution().node_potential, potentials));
    EXPECT_TRUE(form().panel("P_a3").isVisible());
    EXPECT_EQ(form().edit("E_a3_12").QLineEdit::text(), typed_text);
    // The modified flag tells typed text from text set by the program. Setting a QLineEdit's text
    // clears it, so it has to be carried over as well as the text.
    EXPECT_TRUE(form().edit("E_a3_12").isModified());
    EXPECT_TRUE(window->has_unsaved_changes());
    EXPECT_TRUE(window->file_path().isEmpty());
    // The circuit is unsaved but has no step to undo: the unsaved mark must therefore not be
    // derived from the history alone.
    EXPECT_FALSE(form().history().can_undo());
    EXPECT_TRUE(form().isVisible());
    EXPECT_EQ(window->centralWidget(), &form());

    choose("action_language_de");
    EXPECT_EQ(test::visible_state(form()), german);
    EXPECT_EQ(form().qt_canvas().image(), german_canvas);
    EXPECT_EQ(text_of(window->action("action_save").text()), "&Speichern");
    EXPECT_EQ(text_of(window->phasor_window()->windowTitle()), "Zeigerdiagramm");
}

TEST_F(LanguageSwitch, KeepsTheNodeTableAndTheResultsOnShow)
{
    form().button("Button6").click();
    ASSERT_TRUE(form().panel("P_pot").isVisible());
    // Translation may change the words in the table, not the number of its lines; a table left
    // empty or filled twice would show here.
    const int lines = form().list_box("LB_pot").line_count();
    const std::map<std::string, std::string> german = test::visible_state(form());
    choose("action_language_en");
    EXPECT_TRUE(form().panel("P_pot").isVisible());
    EXPECT_EQ(form().list_box("LB_pot").line_count(), lines);
    EXPECT_TRUE(form().results_shown());
    choose("action_language_de");
    EXPECT_EQ(test::visible_state(form()), german);
}

// ---------------------------------------------------------------------------------
// Fit: every caption fits the place the fixed layout gives its control, by the font's
// metrics and by the pixels on screen.

// The pixels that change when `clear` takes the text away (and `restore` puts it back).
QImage text_ink(QWidget &widget, QRect area, const std::function<void()> &clear,
                const std::function<void()> &restore)
{
    // Both pictures are brought to the same format without transparency, so that comparing two
    // pixels compares their colours. At a device pixel ratio of 2 they are twice as wide and high
    // as the area.
    const QImage with = widget.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    clear();
    const QImage without = widget.grab(area).toImage().convertToFormat(QImage::Format_RGB32);
    restore();
    // One bit per pixel, used as a mask. A new QImage is not initialised, hence the fill; setPixel
    // takes the index 0 or 1 here, not a colour.
    QImage ink(with.size(), QImage::Format_Mono);
    ink.fill(0);
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ink.setPixel(x, y, 1);
    return ink;
}

// Whether ink lies in the columns from `from` (device pixels of `ink`) to its right edge.
bool ink_from_column(const QImage &ink, int from)
{
    // A negative start counts as 0. A start beyond the right edge leaves nothing to look at and
    // gives false.
    for (int y = 0; y < ink.height(); ++y)
        for (int x = std::max(from, 0); x < ink.width(); ++x)
            if (ink.pixelIndex(x, y) != 0)
                return true;
    return false;
}

// Whether ink lies on the outermost rows or columns of `ink`.
bool ink_on_border(const QImage &ink)
{
    // The interior does not count: of a picture 5 wide and 4 high, the inner 3 by 2 pixels may
    // carry ink.
    const int w = ink.width();
    const int h = ink.height();
    for (int x = 0; x < w; ++x)
        if (ink.pixelIndex(x, 0) != 0 || ink.pixelIndex(x, h - 1) != 0)
            return true;
    for (int y = 0; y < h; ++y)
        if (ink.pixelIndex(0, y) != 0 || ink.pixelIndex(w - 1, y) != 0)
            return true;
    return false;
}

// Where the text's ink ends (its last column, in widget pixels; -1: no ink) with
// `widget` made wider by `extra` px for the moment: ink at or beyond the widget's
// width would be cut off at its edge.
int ink_end(QWidget &widget, int extra, const std::function<void()> &clear,
            const std::function<void()> &restore)
{
    // At its real width the widget would clip the text and the overhang could not be seen.
    // Example: a widget 100 px wide is grabbed at 500 with 400 extra; ink up to column 112 gives
    // 112, which is at least 100 and so cut off.
    const QSize size = widget.size();
    widget.resize(size.width() + extra, size.height());
    const QImage ink = text_ink(widget, widget.rect(), clear, restore);
    widget.resize(size);
    // Goes from the right edge to the left, one column at a time, so the first column with ink is
    // the last of the text. The division turns device pixels back into widget pixels: at ratio 2,
    // column 225 gives 112.
    for (int x = ink.width() - 1; x >= 0; --x)
        if (ink_from_column(ink.copy(x, 0, 1, ink.height()), 0))
            return static_cast<int>(x / widget.devicePixelRatioF());
    // Smaller than any width, so a text that draws nothing is not reported by the callers.
    return -1;
}

// The width the text takes in the line, blanks included; unlike ink_end it does not see a glyph
// that overhangs its advance.
int advance(const QWidget &widget, const QString &text)
{
    return widget.fontMetrics().horizontalAdvance(text);
}

// Blanks at the end take up width but draw nothing, so they must not make a caption count as too
// wide.
QString without_trailing_blanks(QString text)
{
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// Where a label's text must end: before the parent's edge (inside a panel's bevel),
// and before the next control on its line to the right, unless that control lies in a
// run of blanks the caption leaves for it ("U_q1 =        Veff" around its field).
int label_limit(const Label &label)
{
    // The label needs a parent; positions of labels and their neighbours are both in the parent's
    // coordinates.
    const QWidget &parent = *label.parentWidget();
    const bool panel = dynamic_cast<const Panel *>(&parent) != nullptr;
    int limit = parent.width() - (panel ? 2 : 0);
    const QString text = label.QLabel::text();
    struct Gap {
        int from;
        int to;
    };
    // The runs of blanks, in the parent's pixels. In "U =   V" the single blank after U is
    // ordinary word spacing; the three after the equals sign make a gap from the end of "U =" to
    // the start of "V".
    std::vector<Gap> gaps;
    for (qsizetype i = 0; i < text.size();) {
        qsizetype j = i;
        while (j < text.size() && text[j] == QLatin1Char(' '))
            ++j;
        if (j - i >= 2)
            gaps.push_back({label.x() + advance(label, text.left(i)),
                            label.x() + advance(label, text.left(j))});
        // Steps over one character that is no blank, or over the whole run just measured, so the
        // loop always moves on.
        i = j == i ? i + 1 : j;
    }
    // Looks at direct children only. isHidden asks whether the control itself was hidden, and a
    // control that starts at or left of the label's own x sets no limit to the right.
    for (const QObject *child : parent.children()) {
        const auto *other = qobject_cast<const QWidget *>(child);
        if (!other || other == &label || other->isHidden() || other->x() <= label.x())
            continue;
        if (const auto *text_label = dynamic_cast<const Label *>(other);
            text_label && text_label->QLabel::text().trimmed().isEmpty())
            continue;
        // The two overlap in height by at least one pixel. For a label at y 20 with height 16, a
        // control at y 35 is on its line, one at y 36 is not.
        const bool same_line =
            other->y() < label.y() + label.height() && other->y() + other->height() > label.y();
        if (!same_line)
            continue;
        // A control has to lie within one gap with both edges. If it sticks out on either side,
        // its left edge becomes the limit, as text would run under it.
        const bool in_gap = std::ranges::any_of(gaps, [&](const Gap &gap) {
            return other->x() >= gap.from && other->x() + other->width() <= gap.to;
        });
        if (!in_gap)
            limit = std::min(limit, other->x());
    }
    return limit;
}

// What does not fit, one line per caption; empty when all do.
std::vector<std::string> captions_not_fitting(TForm1 &form)
{
    // Each caption is measured twice, by font metrics and by drawn pixels, and can add a fault for
    // each. SeesACaptionTooLong counts on both being reported separately.
    std::vector<std::string> faults;
    // The line begins with the object name, by which SeesACaptionTooLong finds its faults.
    const auto fault = [&](const QWidget &w, const QString &text, const char *why) {
        faults.push_back(text_of(w.objectName()) + " \"" + text_of(text) + "\": " + why);
    };
    // Widened by this much for the moment, a control shows where its text's ink would
    // end with room to spare.
    constexpr int room_to_spare = 400; // px
    for (QWidget *widget : form.findChildren<QWidget *>()) {
        // Controls in a hidden panel are passed over, so a caller has to bring up each panel
        // before checking it.
        if (!widget->isVisibleTo(&form))
            continue;
        if (auto *label = dynamic_cast<Label *>(widget)) {
            const QString text = label->QLabel::text();
            if (text.trimmed().isEmpty())
                continue;
            // One pixel stays free before the limit. With the label at x 40 and the limit at 120
            // the room is 80: the text may be 79 wide, and its last ink may lie in column 78.
            const int room = label_limit(*label) - label->x();
            if (advance(*label, without_trailing_blanks(text)) > room - 1)
                fault(*label, text, "wider than its room");
            const int end = ink_end(
                *label, room_to_spare, [&] { label->QLabel::setText(QString()); },
                [&] { label->QLabel::setText(text); });
            if (end >= room - 1)
                fault(*label, text, "ink reaches the end of its room");
        } else if (auto *box = dynamic_cast<CheckBox *>(widget)) {
            const QString text = box->text();
            // The indicator and the space beside it belong to the style, so they are asked for and
            // not assumed; the text gets what is left of the width.
            const int needed =
                box->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, box) +
                box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, box) +
                advance(*box, without_trailing_blanks(text));
            if (needed > box->width())
                fault(*box, text, "wider than the check box");
            const int end = ink_end(
                *box, room_to_spare, [&] { box->setText(QString()); }, [&] { box->setText(text); });
            if (end >= box->width())
                fault(*box, text, "ink cut off at the check box's edge");
        } else if (auto *group = dynamic_cast<RadioGroup *>(widget)) {
            const QString title = group->title();
            // The caption's box (a pixel either side) stays inside the frame's two lines.
            if (!title.isEmpty() && 8 + advance(*group, title) + 2 > group->width() - 2)
                fault(*group, title, "title wider than the frame");
            if (!title.isEmpty()) {
                // The title is drawn by the group itself, so the whole group is widened; the limit
                // is still the right frame line at the group's real width.
                const int end = ink_end(
                    *group, room_to_spare, [&] { group->setTitle(QString()); },
                    [&] { group->setTitle(title); });
                if (end >= group->width() - 2)
                    fault(*group, title, "title over the frame's edge");
            }
            for (int k = 0; k < group->count(); ++k) {
                QRadioButton &item = group->button(k);
                const QString text = item.text();
                // Each item is held against its own width, not the group's, since items can stand
                // side by side in columns.
                const int needed =
                    item.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &item) +
                    item.style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &item) +
                    advance(item, without_trailing_blanks(text));
                if (needed > item.width())
                    fault(*group, text, "item wider than its place");
                const int end = ink_end(
                    item, room_to_spare, [&] { item.setText(QString()); },
                    [&] { item.setText(text); });
                if (end >= item.width())
                    fault(*group, text, "item ink cut off at its place's edge");
            }
        } else if (auto *button = dynamic_cast<Button *>(widget)) {
            // The button's text is drawn by a child label, which has to exist; the label's
            // rectangle is the place the caption may fill.
            auto *caption = button->findChild<QLabel *>();
            const QString text = caption->text();
            const QRect inside = caption->rect();
            // The caption wraps, so a long text mostly grows in height; the width is exceeded when
            // a single word is wider than the button.
            const QRect needed = caption->fontMetrics().boundingRect(
                inside, Qt::AlignCenter | Qt::TextWordWrap, text);
            if (needed.width() > inside.width() || needed.height() > inside.height())
                fault(*button, text, "caption larger than the button");
            // The caption is centred and would move and wrap anew if the button were widened, so
            // ink_end does not serve here. Ink touching the border of the unchanged label is the
            // sign that it is cut or about to be.
            const QImage ink = text_ink(
                *caption, inside, [&] { caption->setText(QString()); },
                [&] { caption->setText(text); });
            if (ink_on_border(ink))
                fault(*button, text, "caption ink at the button's edge");
        }
    }
    return faults;
}

// Makes a form of its own for each test and language, so texts spoiled in one test do not reach
// another.
class CaptionsFit : public ::testing::TestWithParam<Language> {
protected:
    void SetUp() override
    {
        // Applied before the form is made, since the form takes its captions in the language in
        // use.
        ASSERT_TRUE(apply_language(GetParam()));
        form = std::make_unique<TForm1>(nullptr, false);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override { form.reset(); }

    // Reports each fault without ending the test, so one run lists the captions that do not fit in
    // all the states visited; `where` names the state.
    void expect_fit(const std::string &where)
    {
        for (const std::string &fault : captions_not_fitting(*form))
            ADD_FAILURE() << where << ": " << fault;
    }

    // Declared first and so destroyed last, after the form and the recorder.
    GermanAfterwards german_afterwards;
    MessageRecorder recorder;
    std::unique_ptr<TForm1> form;
};

// Every entry panel of both consumers in both structures, the equivalence panels
// after a conversion, the hint after a structure switch and the node-potential table.
TEST_P(CaptionsFit, EveryCaptionFitsItsPlace)
{
    expect_fit("start");
    for (const char *consumer : {"A", "B"}) {
        const bool a = std::string(consumer) == "A";
        RadioGroup &structure = form->radio_group(a ? "RG_struktur_a" : "RG_struktur_b");
        RadioGroup &kinds = form->radio_group(a ? "RG_Wahl_A" : "RG_Wahl_b");
        Button &start = form->button(a ? "B_eing_a" : "B_eing_b");
        // The form starts in star, item 0. Taking delta first makes both rounds a real switch, so
        // the hint checked below comes up each time, and leaves the consumer in star.
        for (const int item : {1, 0}) {
            structure.set_item_index(item);
            expect_fit(std::string(consumer) + " after a structure switch");
            for (int kind = 0; kind < 6; ++kind) {
                kinds.set_item_index(kind);
                // Starting the entry brings up the panel of the chosen kind; without it the
                // panel's captions would be hidden and go unchecked.
                start.click();
                expect_fit(std::string(consumer) + " kind " + std::to_string(kind + 1) +
                           (item == 0 ? " star" : " delta"));
            }
            form->button(a ? "Button4" : "Button10").click(); // kind 6 finished
            expect_fit(std::string(consumer) + " converted");
        }
    }
    // Both consumers have been entered again by now, which the node table needs to have results to
    // show.
    form->button("Button6").click();
    expect_fit("node potentials");
}

// The check sees a caption that does not fit, by metrics and by pixels.
TEST_P(CaptionsFit, SeesACaptionTooLong)
{
    // Three kinds of control with different measuring: a single line beside an indicator, a label
    // limited by its neighbours and a wrapping button caption.
    form->check_box("CB_l1auf").setText(QStringLiteral("L1 aufgetrennt und weit weg"));
    form->label("L_hint_a").set_text(std::string(120, 'x'));
    form->button("B_eing_a")
        .set_caption("Eingabe Verbraucher A starten und noch sehr viel mehr "
                     "dazu, bis nichts mehr passt");
    const std::vector<std::string> faults = captions_not_fitting(*form);
    for (const char *name : {"CB_l1auf", "L_hint_a", "B_eing_a"}) {
        const auto named = [&](const std::string &f) { return f.starts_with(name); };
        // Exactly two, one from the metrics and one from the pixels. A count of one would mean
        // that one of the two measurements has gone blind.
        EXPECT_EQ(std::ranges::count_if(faults, named), 2) << name;
    }
}

// Runs each CaptionsFit test once per language, with the language as a readable ending of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Languages, CaptionsFit,
                         ::testing::Values(Language::german, Language::english),
                         [](const ::testing::TestParamInfo<Language> &info) {
                             return info.param == Language::german ? "German" : "English";
                         });

} // namespace
} // namespace kallistor
