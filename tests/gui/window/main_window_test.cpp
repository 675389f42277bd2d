/*
 * Drives the circuit program's main window with simulated mouse clicks and key strokes and checks
 * what comes out: saved files, report text, canvas pixels, exports, prompts and window places.
 * Most tests share a fixture whose helpers operate the form's controls by name, while `answers`
 * supplies the replies to file and save questions and `recorder` collects the messages shown. A
 * typical path runs from a control to the form's calculator, from there to a file, and back into a
 * window, with `write_circuit` giving the text by which two states are compared. Expectations
 * build on the steps before them, so the order of clicks inside a test matters.
 */
#include "gui_test_support.h"
#include "program_window.h"

#include "files/circuit_file.h"
#include "toolkit/controls.h"
#include "toolkit/qt_canvas.h"
#include "toolkit/dialogs.h"
#include "window/client_export.h"
#include "window/form1.h"
#include "window/main_window.h"
#include "window/phasor_window.h"
#include "window/screen_fit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kallistor {
namespace {

using test::read_all;
using test::write_all;

// The helpers go through real input events instead of calling setters, so focus changes, commits
// and repaints happen as they do for a user. An ASSERT inside a helper leaves only that helper;
// the calling test runs on, though it is marked as failed.
class WindowFiles : public test::ProgramWindow {
protected:
    // Checks at once that the click was accepted, so a radio item that is disabled or covered is
    // reported here with its group name and not as a puzzling difference later on.
    void click_item(const char *group, int index)
    {
        QTest::mouseClick(&form().radio_group(group).button(index), Qt::LeftButton);
        ASSERT_EQ(form().radio_group(group).item_index(), index) << group;
    }

    void click(const char *button) { QTest::mouseClick(&form().button(button), Qt::LeftButton); }

    // Every call flips the box. A second call on the same name therefore takes the first one back,
    // which the test of the save prompt relies on.
    void click_box(const char *name)
    {
        // Without a point, mouseClick aims at the middle of the widget; this offset stays near its
        // left edge instead, however wide the box is.
        QTest::mouseClick(&form().check_box(name), Qt::LeftButton, {}, QPoint(6, 8));
    }

    // Ends with Return, which commits the value. Tests that need text typed but not yet committed
    // send the keys themselves and leave the Return out. Nothing here clears the field first.
    void type(const char *name, const char *text)
    {
        Edit &edit = form().edit(name);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(5, 8));
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }

    // A circuit of every kind of change a person makes: a real line, an opened
    // conductor, B in delta by magnitudes and angles, A as a motor.
    void build_circuit_by_hand()
    {
        // The line's real impedances are chosen before their fields are typed into. In the same
        // way each consumer's structure and kind of input are clicked before the button that
        // starts its entry, and a further button ends the entry after the last field.
        click_item("RG_ltg_imp", 1);
        type("E_zl1re", "0.5");
        type("E_zl1im", "0.25");
        type("E_znre", "0.4");
        click_box("CB_l2auf");
        click_item("RG_struktur_b", 1);
        click_item("RG_Wahl_b", 1);
        click("B_eing_b");
        // The field name is put together from row and column: row "2" gives E_b2_21 for the 400
        // and E_b2_22 for the 30. The temporary string lives until the end of the whole call, so
        // passing its c_str() is valid.
        for (const char *row : {"1", "2", "3"}) {
            type((std::string("E_b2_") + row + "1").c_str(), "400");
            type((std::string("E_b2_") + row + "2").c_str(), "30");
        }
        click("Button1");
        click_item("RG_Wahl_A", 4);
        click("B_eing_a");
        type("E_a5_1", "5");
        type("E_a5_2", "0.85");
        click("Button5");
        ASSERT_TRUE(form().circuit().both_entered());
        // The text after << is evaluated only when the assertion fails, so front() is not called
        // on an empty list.
        ASSERT_TRUE(recorder.messages.empty()) << recorder.messages.front().text;
    }

};

// The calculation is done twice, once in the window and once by a separate process that knows only
// the saved file. Equal reports therefore show that the file carries everything the result depends
// on.
TEST_F(WindowFiles, ASavedCircuitGivesKallistorCalcTheWindowsReport)
{
    build_circuit_by_hand();
    answers.file = path("hand.json");
    ASSERT_TRUE(window->save());
    EXPECT_EQ(window->file_path(), path("hand.json"));

    QProcess calc;
    calc.start(QStringLiteral(KALLISTOR_CALC_PATH), {path("hand.json")});
    // False both when the program cannot be started and when it runs longer than 20 seconds, so a
    // missing executable stops the test here.
    ASSERT_TRUE(calc.waitForFinished(20000));
    EXPECT_EQ(calc.exitCode(), 0) << calc.readAllStandardError().toStdString();
    const std::string report = window->report_text();
    // Checked first, because two empty outputs would also be equal.
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(calc.readAllStandardOutput().toStdString(), report);
}

TEST_F(WindowFiles, OpeningAFileShowsWhatTypingItShowsAndSavesItUnchanged)
{
    build_circuit_by_hand();
    answers.file = path("hand.json");
    ASSERT_TRUE(window->save());
    // copy() gives the reference picture its own pixels, independent of what the canvas paints
    // later.
    const QImage typed = form().qt_canvas().image().copy();
    const auto typed_controls = test::visible_state(form());

    // The first window stays open. The second one starts from its own fresh state, so whatever it
    // shows of the circuit must have come from the file.
    const std::unique_ptr<MainWindow> second = open_window();
    ASSERT_TRUE(second->open_file(path("hand.json")));
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(second->form().qt_canvas().image(), typed);
    EXPECT_EQ(test::visible_state(second->form()), typed_controls);
    EXPECT_FALSE(second->has_unsaved_changes());

    // Comparing bytes also covers the order of keys and the way numbers are written, not just the
    // values.
    ASSERT_TRUE(second->save_to(path("again.json")));
    EXPECT_EQ(read_all(path("again.json")), read_all(path("hand.json")));
}

// Each fragment names only a few keys; the rest is taken from the start-up calculator. Reading and
// rewriting a fragment first gives the full canonical text, which can then be compared exactly
// with what the window saves.
TEST_F(WindowFiles, EveryInputKindSurvivesFileWindowFile)
{
    const char *inputs[] = {
        R"({"consumer_a": {"structure": "delta", "impedances": [[100, 50], [120, -30], [90, 0]]}})",
        R"({"consumer_b": {"polar": [[300, 20], [250, -10], [400, 0]]}, "display": "rect"})",
        R"({"consumer_a": {"series_rl": [[10, 0.1], [20, 0.05], [30, 0]]},
            "line": {"conductors": 3, "opened": ["N", "L3"]}})",
        R"({"consumer_b": {"structure": "delta", "capacitances": [1e-5, 2e-5, 4.7e-6]}})",
        R"({"consumer_a": {"motor": {"P_mech": 4, "cos_phi": 0.8, "eta": 0.85}},
            "sources": {"preset": "Speziell", "U_q": [[220, 0], [230, -118], [240, 121]]}})",
        R"({"sources": {"preset": "230,94 V"}, "line": {"ideal": false,
            "Z_L1": [0.1, 0.2], "Z_L2": [0.1, 0.2], "Z_L3": [0.1, 0.2], "Z_N": [0.3, 0.1]}})",
    };
    // One window opens all the inputs in turn, so each file must also replace what the one before
    // it left behind. If the opened N and L3 of the third input survived, they would show up in
    // out.json for the fourth.
    for (const char *input : inputs) {
        SCOPED_TRACE(input);
        const std::string canonical =
            write_circuit(read_circuit(input, start_up_calculator()));
        write_all(path("in.json"), QByteArray::fromStdString(canonical));
        ASSERT_TRUE(window->open_file(path("in.json")));
        EXPECT_FALSE(window->has_unsaved_changes());
        ASSERT_TRUE(window->save_to(path("out.json")));
        EXPECT_EQ(read_all(path("out.json")).toStdString(), canonical);
    }
}

// A refused file must leave the circuit, the picture, the file name, the unsaved mark and the
// recent list as they were.
TEST_F(WindowFiles, ABadFileSaysWhatIsWrongAndChangesNothing)
{
    struct BadFile {
        const char *name;
        QByteArray content;
        const char *said; // part of the message
    };
    // The cases fail at different stages: parsing, format name, format version, unknown key, value
    // range and size. The last one is valid JSON, since spaces may precede the braces, so its
    // 2,097,154 bytes are the only reason to refuse it. The range error names the exact place,
    // here the first component of the first impedance.
    const std::vector<BadFile> files{
        {"not JSON", "Schaltung vom Montag", "JSON"},
        {"foreign", R"({"format": "other-tool", "version": 1})", "format"},
        {"newer", R"({"format": "kallistor-circuit", "version": 2})", "version"},
        {"unknown key", R"({"consumer_c": {}})", "consumer_c"},
        {"out of range", R"({"consumer_a": {"impedances": [[1e12, 0], [1, 0], [1, 0]]}})",
         "consumer_a.impedances[0][0]"},
        {"huge", QByteArray(2 * 1024 * 1024, ' ') + "{}", "groß"},
    };
    // Starts from a changed and saved circuit. With the start-up state, a failed open that resets
    // the window would go unnoticed.
    click_box("CB_l1auf");
    answers.file = path("kept.json");
    ASSERT_TRUE(window->save());
    const std::string before = write_circuit(form().calculator());
    const QImage picture = form().qt_canvas().image().copy();

    for (const BadFile &bad : files) {
        SCOPED_TRACE(bad.name);
        // Cleared for each case, so that exactly one message can be demanded for every bad file.
        recorder.messages.clear();
        write_all(path("bad.json"), bad.content);
        EXPECT_FALSE(window->open_file(path("bad.json")));
        ASSERT_EQ(recorder.messages.size(), 1U);
        EXPECT_EQ(recorder.messages[0].kind, MessageKind::error);
        EXPECT_NE(recorder.messages[0].text.find("bad.json"), std::string::npos);
        EXPECT_NE(recorder.messages[0].text.find(bad.said), std::string::npos)
            << recorder.messages[0].text;
        EXPECT_EQ(write_circuit(form().calculator()), before);
        EXPECT_EQ(form().qt_canvas().image(), picture);
        EXPECT_EQ(window->file_path(), path("kept.json"));
        EXPECT_FALSE(window->has_unsaved_changes());
    }
    // Saving has put kept.json on the list; none of the refused files may join it.
    EXPECT_EQ(window->recent_files(), QStringList{path("kept.json")});
}

TEST_F(WindowFiles, TheTitleNamesTheFileAndMarksUnsavedChanges)
{
    window->refresh_title();
    // [*] is Qt's placeholder for the modified mark. windowTitle() returns it literally, and Qt
    // shows an asterisk there only while isWindowModified() is true.
    EXPECT_TRUE(window->windowTitle().startsWith("Unbenannt[*] – PROGRAMM"));
    EXPECT_FALSE(window->isWindowModified());

    click_box("CB_l3auf");
    window->refresh_title();
    EXPECT_TRUE(window->isWindowModified());

    answers.file = path("title.json");
    ASSERT_TRUE(window->save());
    // No refresh_title() call comes before this check: save() has to bring the title up to date
    // itself.
    EXPECT_TRUE(window->windowTitle().startsWith("title.json[*] – "));
    EXPECT_FALSE(window->isWindowModified());

    // Typed, not yet committed: a change as well.
    Edit &field = form().edit("E_zl1re");
    click_item("RG_ltg_imp", 1);
    // Saving after the switch to real impedances makes the window unmodified again. The
    // uncommitted "2" is then the only thing that can set the mark.
    ASSERT_TRUE(window->save());
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
    QTest::keyClicks(&field, "2");
    window->refresh_title();
    EXPECT_TRUE(window->isWindowModified());
}

TEST_F(WindowFiles, SavingCommitsTheFieldBeingTypedInOrStopsAtARefusal)
{
    click_item("RG_ltg_imp", 1);
    Edit &field = form().edit("E_zl1re");
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
    // No Return follows, so save() itself has to commit the 1.5 before it writes the file.
    QTest::keyClicks(&field, "1.5");
    answers.file = path("typed.json");
    ASSERT_TRUE(window->save());
    // An exact comparison is right here because 1.5 has an exact binary representation.
    EXPECT_EQ(form().circuit().Z_L1.re, 1.5L);
    EXPECT_NE(read_all(path("typed.json")).indexOf("1.5"), -1);

    // With the old text selected, the keys replace it instead of being added to it. The refused
    // text must then stay in the field for correction, and the save must not count as done.
    field.selectAll();
    QTest::keyClicks(&field, "1,2,3");
    EXPECT_FALSE(window->save());
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::error);
    EXPECT_EQ(field.text(), "1,2,3");
    EXPECT_TRUE(window->has_unsaved_changes());
}

// One reply to the save question together with what must follow from it.
struct PromptCase {
    SaveChoice choice;
    bool goes_on;     // the start-up circuit replaces the changed one
    bool saves_first; // the changed circuit is in the file
};

TEST_F(WindowFiles, NeuAsksBeforeUnsavedChangesAreLost)
{
    const PromptCase cases[] = {
        {SaveChoice::cancel, false, false},
        {SaveChoice::discard, true, false},
        {SaveChoice::save, true, true},
    };
    const std::string start_up = write_circuit(form().calculator());
    // The three cases run in one window, and each has to end on the start-up circuit, because the
    // next click is meant to be its only change.
    for (const PromptCase &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.choice));
        // Removes what an earlier case may have written, so that the file's existence tells only
        // about the present one.
        QFile::remove(path("prompt.json"));
        click_box("CB_l1auf");
        const std::string changed = write_circuit(form().calculator());
        answers.asked.clear();
        answers.save_choice = c.choice;
        answers.file = path("prompt.json");

        window->new_circuit();

        EXPECT_EQ(answers.asked, std::vector<QString>{"Unbenannt"});
        EXPECT_EQ(write_circuit(form().calculator()), c.goes_on ? start_up : changed);
        EXPECT_EQ(QFile::exists(path("prompt.json")), c.saves_first);
        if (c.saves_first) {
            EXPECT_EQ(read_all(path("prompt.json")).toStdString(), changed);
        }
        // After a cancel the change is still there. Clicking the box again takes it back, and a
        // circuit equal to the start-up one must count as unchanged, or the next call would ask a
        // second time.
        if (!c.goes_on)
            click_box("CB_l1auf");
        window->new_circuit(); // nothing unsaved once more: no question
        EXPECT_EQ(answers.asked.size(), 1U);
    }
}

TEST_F(WindowFiles, ClosingWithUnsavedChangesCanBeCancelled)
{
    click_box("CB_l2auf");
    answers.save_choice = SaveChoice::cancel;
    // QWidget::close() returns false when the close event is ignored, which is how the cancelled
    // question keeps the window open.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    answers.save_choice = SaveChoice::discard;
    EXPECT_TRUE(window->close());
    // One question for each attempt: a cancelled close must not silence the next one.
    EXPECT_EQ(answers.asked.size(), 2U);
}

TEST_F(WindowFiles, NeuLooksLikeAFreshStart)
{
    // Taken before anything is clicked. The comparison covers the controls, the calculator and the
    // picture separately, since any of them could keep a remnant of the old circuit.
    const auto fresh = test::visible_state(form());
    const QImage fresh_picture = form().qt_canvas().image().copy();
    build_circuit_by_hand();
    answers.save_choice = SaveChoice::discard;
    window->new_circuit();
    EXPECT_EQ(test::visible_state(form()), fresh);
    EXPECT_EQ(write_circuit(form().calculator()), write_circuit(start_up_calculator()));
    EXPECT_EQ(form().qt_canvas().image(), fresh_picture);
}

TEST_F(WindowFiles, RecentFilesKeepTheLastFiveNewestFirst)
{
    // Opening c1 to c6 leaves c6, c5, c4, c3, c2, with c1 dropped as the sixth. Opening c3 again
    // moves it to the front without a duplicate, which gives c3, c6, c5, c4, c2.
    for (int i = 1; i <= 6; ++i) {
        const QString name = folder.filePath(QStringLiteral("c%1.json").arg(i));
        write_all(name, "{}");
        ASSERT_TRUE(window->open_file(name));
    }
    ASSERT_TRUE(window->open_file(path("c3.json")));
    EXPECT_EQ(window->recent_files(),
              (QStringList{path("c3.json"), path("c6.json"), path("c5.json"), path("c4.json"),
                           path("c2.json")}));
    auto *recent = window->findChild<QMenu *>("menu_recent");
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->actions().size(), 5);
    // The number in the menu counts from 1, so the action at index 1 carries a 2. The & makes that
    // digit the key that picks the entry.
    EXPECT_EQ(recent->actions()[1]->text(), "&2 c6.json");
}

TEST_F(WindowFiles, MenuEntriesCarryTheStandardShortcuts)
{
    const std::pair<const char *, QKeySequence::StandardKey> entries[] = {
        {"action_open", QKeySequence::Open},   {"action_save", QKeySequence::Save},
        {"action_print", QKeySequence::Print},
        {"action_copy_report", QKeySequence::Copy}, {"action_quit", QKeySequence::Quit},
    };
    for (const auto &[name, key] : entries)
        EXPECT_EQ(window->action(name).shortcut(), QKeySequence(key)) << name;
    // Some platforms define no standard key for Save As, which makes the standard sequence empty;
    // Ctrl+Shift+S is accepted in its place. The isEmpty() check keeps an entry without any
    // shortcut from passing as equal to that empty sequence.
    const QKeySequence save_as = window->action("action_save_as").shortcut();
    EXPECT_TRUE(save_as == QKeySequence(QKeySequence::SaveAs) || save_as == QKeySequence("Ctrl+Shift+S"));
    EXPECT_FALSE(save_as.isEmpty());
    EXPECT_EQ(form().size(), QSize(1304, 722));
}

TEST_F(WindowFiles, CopyReportPutsTheReportOnTheClipboard)
{
    window->copy_report();
    const QString copied = QApplication::clipboard()->text();
    EXPECT_EQ(copied.toStdString(), window->report_text());
    EXPECT_TRUE(copied.contains("U_q1"));

    // With no report left, copying has to tell the user so, as information and not as an error.
    click_item("RG_struktur_a", 1); // A must be entered again: the report is wiped
    window->copy_report();
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::information);
}

// The picture painted afresh is the picture the canvas holds after every kind of
// change, so exports show what the screen shows.
TEST_F(WindowFiles, APictureFromScratchEqualsTheWindowsCanvas)
{
    // The fresh canvas needs the same size and device pixel ratio as the form's, otherwise the
    // images would differ before anything is drawn. The form's own canvas has been through every
    // earlier step, so a leftover from partial repainting shows up as a difference.
    const auto compare = [&](const char *state) {
        SCOPED_TRACE(state);
        QtCanvas fresh(form().width(), form().height(), form().devicePixelRatioF());
        form().paint_picture(fresh);
        EXPECT_EQ(fresh.image(), form().qt_canvas().image());
    };
    // The states build on one another and are not reset between the calls. The conductor opened
    // first, for example, is still open when the circuit is built by hand.
    compare("start-up");
    click_box("CB_l3auf");
    compare("L3 opened");
    click_item("RG_struktur_a", 1);
    compare("A unfinished in delta");
    build_circuit_by_hand();
    compare("by hand");
    click_item("RG_betr_wink", 1);
    compare("real and imaginary parts");
    click("Button6");
    compare("node potentials on show");
    click_item("RG_ltg34", 0);
    compare("three conductors with the table on show");
    click_item("RG_uampl", 2);
    compare("free sources");
    click("B_eing_b");
    // The Return in type() commits a value while B's entry is still open; B is left unfinished for
    // the last comparison as well.
    type("E_b1_11", "50");
    compare("B's entry running, results wiped by a commit");
    click_item("RG_ltg_imp", 0);
    compare("ideal line while B is unfinished");
}

TEST_F(WindowFiles, ExportsWriteTheClientArea)
{
    build_circuit_by_hand();
    QString error;
    ASSERT_TRUE(export_png(form(), path("client.png"), error)) << error.toStdString();
    QImage png(path("client.png"));
    // The PNG has twice the form's size in each direction: 2 * 1304 = 2608 and 2 * 722 = 1444.
    ASSERT_EQ(png.size(), QSize(2608, 1444));
    // The diagram's colours where the screen has them (the yellow source panel).
    const QImage screen = form().grab().toImage();
    // A point of the form covers a block of 2 by 2 pixels in the PNG. (60, 150) starts at (120,
    // 300), and adding (1, 1) reads (121, 301), still inside the same block.
    for (const QPoint at : {QPoint(60, 150), QPoint(700, 20), QPoint(10, 500)})
        EXPECT_EQ(png.pixelColor(at * 2 + QPoint(1, 1)), screen.pixelColor(at)) << at.x() << "," << at.y();

    ASSERT_TRUE(export_svg(form(), path("client.svg"), error)) << error.toStdString();
    const QByteArray svg = read_all(path("client.svg"));
    EXPECT_TRUE(svg.startsWith("<?xml") || svg.startsWith("<svg"));
    // Finding the name in the file shows that the labels are written as text and not only as
    // outlines.
    EXPECT_NE(svg.indexOf("U_q1"), -1);

    ASSERT_TRUE(export_pdf(form(), path("client.pdf"), "hand.json", error)) << error.toStdString();
    QProcess info;
    // pdfinfo and pdftotext are external programs. Where one is missing, the wait returns false
    // and the test fails.
    info.start("pdfinfo", {path("client.pdf")});
    ASSERT_TRUE(info.waitForFinished(20000));
    const QString facts = info.readAllStandardOutput();
    EXPECT_TRUE(facts.contains(QRegularExpression("Pages:\\s+1\\n"))) << facts.toStdString();
    // The page size is printed in points; A4 in landscape is about 842 by 595.
    EXPECT_TRUE(facts.contains("landscape") || facts.contains("842 x 595")) << facts.toStdString();
    QProcess text;
    // The final "-" sends the text to standard output, where it can be read without another file.
    text.start("pdftotext", {"-layout", path("client.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString words = text.readAllStandardOutput();
    for (const char *expected : {"U_q1", "I_N", "hand.json", "Kennwerte der Spannungsquellen",
                                 "L2 aufgetrennt"})
        EXPECT_TRUE(words.contains(expected)) << expected;
}

TEST_F(WindowFiles, ThePhasorDiagramFollowsTheResults)
{
    // The phasor window does not exist until it is first asked for; Ctrl+D creates and shows it.
    EXPECT_EQ(window->phasor_window(), nullptr);
    QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
    PhasorWindow *phasors = window->phasor_window();
    ASSERT_NE(phasors, nullptr);
    EXPECT_TRUE(phasors->isVisible());
    EXPECT_TRUE(phasors->has_results());
    // The wait runs the event loop, which is needed because the list of drawn phasors is read
    // after painting.
    QTest::qWait(50); // painted once shown
    // Returns a pointer into the list of drawn phasors, or null if none has that name. Look an
    // arrow up again after each repaint instead of keeping the pointer.
    const auto arrow = [&](const std::string &name) -> const DrawnPhasor * {
        for (const DrawnPhasor &drawn : phasors->drawn())
            if (drawn.name == name)
                return &drawn;
        return nullptr;
    };
    ASSERT_NE(arrow("U_q1"), nullptr);

    click_item("RG_struktur_a", 1); // A must be entered again: the results are wiped
    EXPECT_FALSE(phasors->has_results());

    answers.save_choice = SaveChoice::discard;
    write_all(path("unbalanced.json"),
              R"({"line": {"conductors": 3}, "consumer_a": {"impedances": [[50, 0], [1000, 0], [1000, 0]]}})");
    ASSERT_TRUE(window->open_file(path("unbalanced.json")));
    ASSERT_TRUE(phasors->has_results());
    // repaint() paints before it returns, while update() would only queue it, so the lookup below
    // sees the new circuit.
    phasors->view().repaint();
    const DrawnPhasor *star_point = arrow("U_SPA");
    ASSERT_NE(star_point, nullptr);
    const Phasor &U_SPA = form().solution().consumers[0].U_SP;
    EXPECT_NEAR(static_cast<double>(star_point->value.re), static_cast<double>(U_SPA.re), 1e-9);
    EXPECT_NEAR(static_cast<double>(star_point->value.im), static_cast<double>(U_SPA.im), 1e-9);
    // Rules out an agreement of two values near zero. With symmetrical sources and an ideal line,
    // conductances of 0.02, 0.001 and 0.001 put the star point at 0.019 / 0.022, or 0.86 of the
    // first source voltage: about 190 V for a source of 220 V.
    EXPECT_GT(U_SPA.abs, 50);
}

// What the print dialog hands over: a printer, here one that writes a PDF file.
TEST_F(WindowFiles, PrintingPutsTheClientAreaOnOneLandscapePage)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path("printed.pdf"));
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(paint_client_page(form(), printer, "Unbenannt"));
    QProcess text;
    text.start("pdftotext", {path("printed.pdf"), "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString words = text.readAllStandardOutput();
    // pdftotext ends every page with a form feed, so one form feed means one page.
    EXPECT_EQ(words.count(QChar('\f')), 1) << "one page";
    for (const char *expected : {"Unbenannt", "S_Bges", "Eingabe Verbraucher A starten"})
        EXPECT_TRUE(words.contains(expected)) << expected;
}

TEST_F(WindowFiles, AnUnwritableTargetSaysSoAndKeepsTheOldFile)
{
    // The folder does not exist, so the file cannot be created. The window must not take over the
    // name of a file that was never written.
    answers.file = path("no-such-folder/x.json");
    EXPECT_FALSE(window->save());
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::error);
    EXPECT_TRUE(window->file_path().isEmpty());
}

// A consumer refused by the plausibility check shows no result anywhere in the window,
// says so on red in its report block for as long as the refusal stands, and shows its
// message once, not again at each later recalculation.
TEST_F(WindowFiles, ARefusedConsumerShowsNoResultAndSaysSoUntilItIsMended)
{
    click("B_a_neu");
    click("B_eing_a");
    // Far too small an impedance for the plausibility check; the refusal comes when the entry is
    // ended, not while typing.
    type("E_a1_11", "0.0005");
    click("B_a_ende");
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::error);
    // Counts the exactly red canvas pixels in the area of A's report block, x from 650 to 929 and
    // y from 388 to 472. The limit of 100 used below asks for a written line, not a few stray
    // dots.
    const auto red_in_block_a = [&] {
        int red = 0;
        for (int y = 388; y < 473; ++y)
            for (int x = 650; x < 930; ++x)
                red += form().qt_canvas().pixel(x, y) == colors::red ? 1 : 0;
        return red;
    };
    const std::string report = window->report_text();
    EXPECT_NE(report.find("Z_1A zu niederohmig"), std::string::npos) << report;
    // The list also holds quantities of the whole circuit, such as I_N and S_ges: with A refused
    // they cannot be given either.
    for (const char *result : {"I_1A", "U_Z1A", "S_Z1A", "I_N", "U_SPA", "S_ges"})
        EXPECT_EQ(report.find(result), std::string::npos) << result;
    EXPECT_GT(red_in_block_a(), 100);

    // Another display mode recalculates: still refused, no second message.
    click_item("RG_betr_wink", 1);
    click("Button6");
    EXPECT_EQ(recorder.messages.size(), 1U);
    EXPECT_GT(red_in_block_a(), 100);
    const ListBox &table = form().list_box("LB_pot");
    // line(2) is the third line, so the count has to be checked before it is read.
    ASSERT_GT(table.line_count(), 2);
    EXPECT_NE(table.line(2).find("Keine Knotenpotentiale"), std::string::npos) << table.line(2);

    // Mended: full results again, no red line.
    click("B_a_neu");
    click("B_eing_a");
    type("E_a1_11", "500");
    click("B_a_ende");
    // Still the one message of the first refusal; a successful entry adds none.
    EXPECT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(red_in_block_a(), 0);
    EXPECT_NE(window->report_text().find("I_1A"), std::string::npos);
}

TEST_F(WindowFiles, SaveAsGivesTheJsonSuffixToANameWithout)
{
    answers.file = path("bare");
    ASSERT_TRUE(window->save_as());
    // The window has to remember the name really written, with the suffix, so that later saves go
    // to the same file.
    EXPECT_EQ(window->file_path(), path("bare.json"));
    EXPECT_FALSE(QFile::exists(path("bare")));
}

TEST_F(WindowFiles, BothWindowsComeBackWhereTheyWere)
{
    window->move(40, 30);
    window->show_phasors();
    PhasorWindow &phasors = *window->phasor_window();
    phasors.resize(900, 640);
    phasors.move(300, 200);
    // The places are read back from the windows instead of reusing the requested numbers, because
    // a window manager may adjust them.
    const QRect phasor_place = phasors.geometry();
    phasors.close();
    QCoreApplication::processEvents();
    answers.save_choice = SaveChoice::discard;
    const QPoint main_place = window->pos();
    ASSERT_TRUE(window->close());
    // The old window is destroyed before a new one is opened, so the places cannot come from a
    // living object. The new window has a phasor window of its own, which is why it is fetched
    // again below.
    window.reset();

    window = open_window();
    EXPECT_EQ(window->pos(), main_place);
    window->show_phasors();
    EXPECT_EQ(window->phasor_window()->geometry(), phasor_place);
}

TEST(PlaceBeside, TheSecondWindowStaysOnTheScreenBesideTheMainOneWhereThereIsRoom)
{
    struct Case {
        const char *what;
        QRect main;
        QSize wanted;
        QRect available;
        QRect expected;
    };
    // In the first case 1320 + 1200 = 2520 fits into 2560, so the window goes to the right. In the
    // second 2500 + 1000 does not fit, but 1300 - 1000 = 300 leaves room on the left. In the third
    // neither side has room: x becomes 1280 - 1200 = 80 and the height is cut from 790 to 720. In
    // the last the available area begins at y = 30, so the top moves down to there.
    const Case cases[] = {
        {"room on the right", {0, 0, 1320, 780}, {1200, 780}, {0, 0, 2560, 1440},
         {1320, 0, 1200, 780}},
        {"room on the left only", {1300, 100, 1200, 800}, {1000, 700}, {0, 0, 2560, 1440},
         {300, 100, 1000, 700}},
        {"no room: over the main window at the right edge", {0, 0, 1280, 700}, {1200, 790},
         {0, 0, 1280, 720}, {80, 0, 1200, 720}},
        {"pushed up to stay on the screen", {0, 500, 600, 400}, {600, 500}, {0, 0, 1920, 1080},
         {600, 500, 600, 500}},
        {"a panel at the top", {0, 0, 800, 600}, {800, 600}, {0, 30, 1920, 1050},
         {800, 30, 800, 600}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QRect place = place_beside(c.main, c.wanted, c.available);
        EXPECT_EQ(place, c.expected);
        EXPECT_TRUE(c.available.contains(place));
    }
}

TEST(StartUpMessage, LeftOutWhenAFileReplacesTheStartUpCircuit)
{
    // Must exist before the forms, since the greeting is shown while a form is being constructed.
    // The second form adds nothing, so the count stays at 1.
    test::MessageRecorder recorder;
    { const TForm1 greeting; }
    EXPECT_EQ(recorder.messages.size(), 1U);
    { const TForm1 quiet(nullptr, false); }
    EXPECT_EQ(recorder.messages.size(), 1U);
}

// The real save dialog asks about the name that will be written: typed "x" with x.json
// already there, it asks about x.json before anything is replaced.
TEST(SaveDialog, AsksAboutTheFileWithItsSuffix)
{
    QTemporaryDir folder;
    const QString existing = folder.filePath("x.json");
    write_all(existing, "kept");
    QString question;
    // Set up before choose_file() is called, because the dialog is modal and that call does not
    // return until it is closed. The inner handler is likewise set up before Return is pressed, as
    // the question opens in answer to that key.
    test::close_next_dialog([&](QWidget &dialog) {
        auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("x"));
        // Escape on the question: keep the old file.
        test::close_next_dialog([&](QWidget &box) {
            if (auto *message = qobject_cast<QMessageBox *>(&box))
                question = message->text();
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    const QString chosen = choose_file(nullptr, FileDialogKind::save, QStringLiteral("Speichern"),
                                       folder.filePath("Schaltung.json"),
                                       QStringLiteral("Kallistor-Schaltungen (*.json)"),
                                       QStringLiteral("json"));
    // Declining the question and leaving the dialog yields no name at all, so the caller has
    // nothing to write to.
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(question.contains(QStringLiteral("x.json"))) << question.toStdString();
    EXPECT_EQ(test::read_all(existing), QByteArray("kept"));
}

} // namespace
} // namespace kallistor

namespace kallistor {
namespace {

// Pixels of exactly this colour in `area` of `image`.
int pixels_of(const QImage &image, const QRect &area, const QColor &color)
{
    int count = 0;
    // Clipping keeps pixelColor() inside the image. A null image or an area wholly outside gives
    // an empty rectangle and a count of 0, so a caller expecting 0 must also make sure that the
    // image was loaded.
    const QRect inside = area.intersected(image.rect());
    // QRect's right() and bottom() belong to the rectangle, hence <=: with left 5 and width 10,
    // right() is 14.
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += image.pixelColor(x, y) == color ? 1 : 0;
    return count;
}

// A picture of the window is what it shows, not where the user is typing: the
// focused field's selection (and focus frame) stay out of the PNG and the PDF, and
// the field keeps its focus and selection afterwards.
TEST_F(WindowFiles, ExportsShowNoSelectionOfTheFocusedField)
{
    click_item("RG_ltg_imp", 1);
    Edit &field = form().edit("E_zl1re");
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
    QTest::keyClicks(&field, "0.25");
    // Selected backwards: the cursor stays at the start of the selection.
    QTest::keyClick(&field, Qt::Key_End);
    // If the field holds just "0.25", the cursor moves from 4 to 1 and selects ".25". Restoring
    // the selection by start and length alone would leave the cursor at the end, which the check
    // of the cursor position would notice.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(&field, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_TRUE(field.hasFocus());
    ASSERT_TRUE(field.hasSelectedText());
    const std::string text = field.text();
    const int selection_start = field.selectionStart();
    const QString selected = field.selectedText();
    const int cursor = field.cursorPosition();
    // Setting a line edit's text anew clears its undo history, so this shows whether an export has
    // rewritten the field.
    const bool undo = field.isUndoAvailable();

    const QColor highlight = field.palette().color(QPalette::Active, QPalette::Highlight);
    const QRect place(field.mapTo(&form(), QPoint(0, 0)), field.size());
    // The screen shows the selection, so the colour is the one to look for.
    ASSERT_GT(pixels_of(form().grab().toImage(), place, highlight), 10);

    QString error;
    ASSERT_TRUE(export_png(form(), path("focused.png"), error)) << error.toStdString();
    const QImage png(path("focused.png"));
    // Position and size are both doubled to match the PNG: a field at (100, 40) of 50 by 20 lies
    // at (200, 80) with 100 by 40.
    const QRect in_png(place.topLeft() * 2, place.size() * 2);
    EXPECT_EQ(pixels_of(png, in_png, highlight), 0);
    // The field is there with its text, black on white.
    EXPECT_GT(pixels_of(png, in_png, Qt::black), 20);

    ASSERT_TRUE(export_pdf(form(), path("focused.pdf"), "focused.json", error))
        << error.toStdString();
    QProcess render;
    render.start("pdftoppm", {"-r", "144", "-png", "-singlefile", path("focused.pdf"),
                              path("focused-pdf")});
    // Unlike the other PDF tools, this one is optional: if it is missing or fails, only the check
    // of the page's pixels is skipped.
    if (render.waitForFinished(20000) && render.exitCode() == 0) {
        const QImage page(path("focused-pdf.png"));
        ASSERT_FALSE(page.isNull());
        // Where the page puts the client area: A4 landscape with 10 mm margins, scaled
        // to fit above a footer of 14 pt; 2 px of the raster per point.
        const qreal margin = 10 / 25.4 * 72;
        // The margin is about 28.35 points. For a form of 1304 by 722 the width allows a scale of
        // 785.3 / 1304 = 0.602 and the height 524.3 / 722 = 0.726; the smaller one lets both fit.
        const qreal scale = std::min((842 - 2 * margin) / form().width(),
                                     (595 - 2 * margin - 14) / form().height());
        // Doubled because 144 dots per inch are two pixels per point. The area is widened by two
        // pixels on each side, since int() cuts off fractions and the edges of the field may fall
        // between pixels.
        const QRect on_page(QPoint(int((margin + place.left() * scale) * 2) - 2,
                                   int((margin + place.top() * scale) * 2) - 2),
                            QSize(int(place.width() * scale * 2) + 4,
                                  int(place.height() * scale * 2) + 4));
        EXPECT_EQ(pixels_of(page, on_page, highlight), 0);
    }

    EXPECT_TRUE(field.hasFocus());
    EXPECT_EQ(QApplication::focusWidget(), &field);
    EXPECT_EQ(field.text(), text);
    EXPECT_EQ(field.selectionStart(), selection_start);
    EXPECT_EQ(field.selectedText(), selected);
    EXPECT_EQ(field.cursorPosition(), cursor);
    EXPECT_EQ(field.isUndoAvailable(), undo);
    EXPECT_TRUE(recorder.messages.empty());
}

// Nor does the picture show which button, check box or radio item the keyboard has
// reached: each is exported as it looks without the focus, and keeps the focus.
TEST_F(WindowFiles, ExportsShowNoKeyboardFocusOfAControl)
{
    // The focus frames are drawn once the keyboard has moved the focus.
    QTest::keyClick(&form(), Qt::Key_Tab);
    // Takes the focus while the reference export is made. It is none of the controls under test,
    // so each of them is first pictured without the focus.
    QWidget &parking = form().radio_group("RG_uampl").button(0);
    // One control of each kind, every one compared with its own reference; the two PNG files are
    // overwritten on each pass.
    for (QWidget *control : std::vector<QWidget *>{
             &form().button("Button6"), &form().check_box("CB_l1auf"),
             &form().radio_group("RG_ltg34").button(1)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        const QRect place(control->mapTo(&form(), QPoint(0, 0)), control->size());
        const QRect in_png(place.topLeft() * 2, place.size() * 2);
        QString error;
        // The Tab reason makes the focus count as moved by the keyboard, which is when the focus
        // frame is drawn.
        parking.setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(export_png(form(), path("unfocused.png"), error)) << error.toStdString();
        const QImage screen_before = control->grab().toImage();
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(control->hasFocus());
        // On the screen the focus shows.
        ASSERT_NE(control->grab().toImage(), screen_before);
        ASSERT_TRUE(export_png(form(), path("focused.png"), error)) << error.toStdString();
        // Only the control's own area is compared, with its place doubled as in the PNG.
        EXPECT_EQ(QImage(path("focused.png")).copy(in_png),
                  QImage(path("unfocused.png")).copy(in_png));
        EXPECT_TRUE(control->hasFocus());
    }
}

} // namespace
} // namespace kallistor
