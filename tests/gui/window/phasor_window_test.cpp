/*
 * Tests the window that draws a circuit's phasors and lists their figures in a table. A test
 * passes a JSON circuit to the fixture's show(), which solves it, hands circuit and solution to
 * the window and repaints the view at once. The test then reads the outcome from the list of drawn
 * arrows, the table cells, grabbed pixels or exported files. That list belongs to the latest
 * paint, so a changed option, size or result needs a paint() before it is read. Expected texts and
 * sizes largely come from the same core functions the window relies on, with literal German or
 * English strings pinning some of them. The language is shared by the whole process, so tests that
 * switch it restore German when they end.
 */
#include "gui_test_support.h"

#include "files/circuit_file.h"
#include "painting/recording_canvas.h"
#include "toolkit/dialogs.h"
#include "window/form1.h"
#include "window/language_choice.h"
#include "window/phasor_window.h"

#include <QCheckBox>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kallistor {
namespace {

// The circuits the diagram is looked at for.
const char *const start_up_circuit = "{}";
// The neutral opened under an unbalanced A: A's star point leaves N.
const char *const opened_neutral = R"({
    "line": {"conductors": 4, "ideal": true, "opened": ["N"]},
    "consumer_a": {"structure": "star", "impedances": [[100, 0], [300, 200], [1000, -500]]}})";
// Only consumer B is given; the rest of the circuit comes from the start-up calculator that
// solved() passes to read_circuit.
const char *const delta_b = R"({
    "consumer_b": {"structure": "delta", "polar": [[300, 30], [300, 30], [300, 30]]}})";
// Every set has arrows: a real four-conductor line, A in star, B in delta.
const char *const real_line = R"({
    "line": {"conductors": 4, "ideal": false, "Z_L1": [2, 1], "Z_L2": [2, 1], "Z_L3": [2, 1],
             "Z_N": [2, 1], "opened": []},
    "consumer_a": {"structure": "star", "impedances": [[50, 20], [80, 0], [120, -40]]},
    "consumer_b": {"structure": "delta", "polar": [[300, 30], [300, 30], [300, 30]]}})";

// The case to look at: N opened, B a star of 20, 200 and 200 ohm. B's star point runs
// 172.5 V towards L1: U_Z1B 57.5 V (low), U_Z2B and U_Z3B 350 V (high).
const char *const broken_neutral = R"({
    "line": {"conductors": 4, "ideal": true, "opened": ["N"]},
    "consumer_b": {"structure": "star", "impedances": [[20, 0], [200, 0], [200, 0]]}})";

// The circuit text is read together with the start-up calculator, which is why even "{}" gives a
// circuit with sources and a consumer A. The recalculation has to come before the return, because
// the tests pass solution() straight on to the window.
Calculator solved(const char *circuit)
{
    Calculator calculator = read_circuit(circuit, start_up_calculator());
    calculator.recalculate(nullptr);
    return calculator;
}

// A set, so a name carried by several arrows is looked for once only.
std::set<std::string> names_of(const std::vector<DrawnPhasor> &drawn)
{
    std::set<std::string> names;
    for (const DrawnPhasor &arrow : drawn)
        names.insert(arrow.name);
    return names;
}

// Gives the first arrow of that name, or null if none was drawn. The pointer leads into the vector
// passed in, so it must not be used after a paint that fills the list anew; a test that compares
// two paints copies the arrow first.
const DrawnPhasor *find_arrow(const std::vector<DrawnPhasor> &drawn, const std::string &name)
{
    const auto found =
        std::ranges::find_if(drawn, [&](const DrawnPhasor &arrow) { return arrow.name == name; });
    return found == drawn.end() ? nullptr : &*found;
}

using test::read_all;

// Sets up an exposed window for each test, with a scratch folder for exports. Members are
// destroyed in reverse order, so the window goes before the calculator whose results it was given,
// and before the folder, the dialog guard and the recorder.
class PhasorWindowTest : public ::testing::Test {
protected:
    // The window has to be visible before anything is painted: Qt's repaint() does nothing on a
    // hidden widget, and the arrow list would then stay as it was.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Solves the circuit and has the window draw it before returning, so drawn() can be read right
    // after the call. The calculator is kept in the fixture because tests compute expected values
    // from it later. A second call destroys the earlier one, so no reference to its circuit or
    // solution may be held across calls.
    void show(const char *circuit)
    {
        calculator = std::make_unique<Calculator>(solved(circuit));
        window.show_results(calculator->circuit(), calculator->solution());
        paint();
    }

    // Paints the picture now, as the next paint event would.
    void paint() { window.view().repaint(); }

    // Throws for an unknown object name, so that a renamed check box fails the test with its name
    // instead of crashing on a null pointer.
    QCheckBox &box(const char *name) const
    {
        auto *found = window.findChild<QCheckBox *>(QString::fromLatin1(name));
        if (!found)
            throw std::runtime_error(std::string("no check box ") + name);
        return *found;
    }

    // Dereferenced without a check: the window must hold a table of this object name from its
    // construction on.
    QTableWidget &table() const { return *window.findChild<QTableWidget *>("phasor_table"); }

    // Only builds the name; no file is created. Tests can therefore check that a refused export
    // left nothing behind.
    [[nodiscard]] QString path(const char *name) const { return folder.filePath(name); }

    test::MessageRecorder recorder;
    test::ModalDialogGuard guard;
    QTemporaryDir folder;
    // Empty until the first show(), so a test may use it only after that call.
    std::unique_ptr<Calculator> calculator;
    PhasorWindow window;
};

// Resizable is tested through the limits: the minimum must lie below the present size in both
// directions, and the maximum width must exceed 4000 pixels.
TEST_F(PhasorWindowTest, IsAResizableWindowOfItsOwn)
{
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Zeigerdiagramm"));
    EXPECT_FALSE(window.isModal());
    EXPECT_LT(window.minimumSize().width(), window.width());
    EXPECT_LT(window.minimumSize().height(), window.height());
    EXPECT_GT(window.maximumSize().width(), 4000);
}

// Checks the table cell by cell against phasor_table(), the core's own wording, and then against a
// few literal texts, which would also catch a change in the core's order or titles.
TEST_F(PhasorWindowTest, ShowingResultsDrawsTheArrowsAndFillsTheTable)
{
    show(start_up_circuit);
    EXPECT_TRUE(window.has_results());
    const DrawnPhasor *source = find_arrow(window.drawn(), "U_q1");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->set, PhasorSet::sources);
    EXPECT_NE(find_arrow(window.drawn(), "I_1"), nullptr);

    // Each group a spanning title row, then its label and value rows as the core
    // words them: the sequence components, then the powers.
    const std::vector<SequenceTableGroup> groups =
        phasor_table(calculator->circuit(), calculator->solution());
    // The literal row positions at the end of the test depend on this number of groups.
    ASSERT_EQ(groups.size(), 6U);
    QTableWidget &cells = table();
    // Runs through the table in step with the groups: a group with four rows moves it on by five,
    // one for the title and four for the lines.
    int row = 0;
    for (const SequenceTableGroup &group : groups) {
        // item() returns null beyond the last row, so a table that is too short has to stop the
        // test before the cells are dereferenced.
        ASSERT_LT(row, cells.rowCount());
        EXPECT_EQ(cells.item(row, 0)->text().toStdString(), group.title);
        EXPECT_EQ(cells.columnSpan(row, 0), 2);
        ++row;
        for (const SequenceTableRow &line : group.rows) {
            EXPECT_EQ(cells.item(row, 0)->text().toStdString(), line.label);
            EXPECT_EQ(cells.item(row, 1)->text().toStdString(), line.value);
            EXPECT_FALSE(cells.item(row, 1)->flags() & Qt::ItemIsEditable);
            EXPECT_TRUE(QFontInfo(cells.item(row, 1)->font()).fixedPitch());
            ++row;
        }
    }
    // Equal only if the table has no rows beyond those of the groups.
    EXPECT_EQ(row, cells.rowCount());
    EXPECT_EQ(cells.item(0, 0)->text(), QStringLiteral("Klemmen Verbraucher A"));
    // Counted from the end: the line currents' title is 19 rows up and the powers' title 14, which
    // leaves four rows between them. A row added to the powers shifts both numbers.
    EXPECT_EQ(cells.item(cells.rowCount() - 19, 0)->text(), QStringLiteral("Leitungsströme"));
    EXPECT_EQ(cells.item(cells.rowCount() - 14, 0)->text(), QStringLiteral("Leistungen"));
    EXPECT_EQ(cells.item(cells.rowCount() - 1, 0)->text(), QStringLiteral("Verluste der Leitung"));
}

TEST_F(PhasorWindowTest, ClearingTheResultsEmptiesPictureTableAndExports)
{
    show(real_line);
    ASSERT_FALSE(window.drawn().empty());
    window.clear_results();
    // drawn() is read after a paint without results, so the emptiness holds for the picture itself
    // and not just for the moment of clearing.
    paint();
    EXPECT_FALSE(window.has_results());
    EXPECT_TRUE(window.drawn().empty());
    EXPECT_EQ(table().rowCount(), 0);
    EXPECT_FALSE(window.findChild<QPushButton *>("phasor_png")->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton *>("phasor_svg")->isEnabled());
    // A failed export must do three things: return false, fill the error text and create no file.
    QString error;
    EXPECT_FALSE(window.export_svg(path("none.svg"), error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path("none.svg")));

    // New results replace the hint.
    show(delta_b);
    EXPECT_NE(find_arrow(window.drawn(), "U_12B"), nullptr);
    EXPECT_GT(table().rowCount(), 0);
}

// A refused consumer: no arrow and no figure, the note in picture and table, nothing
// to export; accepted again, the diagram is back.
TEST_F(PhasorWindowTest, ARefusedSolutionShowsTheNoteInsteadOfTheDiagram)
{
    // A valid diagram comes first, so that the refusal has arrows and table rows to take away.
    show(real_line);
    ASSERT_FALSE(window.drawn().empty());
    // Z_1A is 0.0002 ohm, which the solver refuses as too low; the other two branches are ordinary
    // values.
    show(R"({"consumer_a": {"impedances": [[0.0002, 0], [80, 0], [120, -40]]}})");
    ASSERT_TRUE(calculator->solution().refused());
    // A refused solution still counts as results, unlike the state after clear_results(): the
    // window has something to say, only nothing to draw.
    EXPECT_TRUE(window.has_results());
    EXPECT_TRUE(window.drawn().empty());

    QTableWidget &cells = table();
    // One title row and one row for the single refused consumer.
    ASSERT_EQ(cells.rowCount(), 2);
    EXPECT_EQ(cells.item(0, 0)->text(), QStringLiteral("Keine Ergebnisse"));
    EXPECT_EQ(cells.item(1, 0)->text(), QStringLiteral("Verbraucher A"));
    EXPECT_EQ(cells.item(1, 1)->text(), QStringLiteral("zurückgewiesen (Z_1A zu niederohmig)"));

    // The note's dark text in the middle third of the picture, nothing else drawn.
    const QImage picture = window.view().grab().toImage();
    // Counts pixels darker than mid-grey inside and outside the middle third. With a height of 600
    // the middle is rows 201 to 399. The zero expected elsewhere also rules out leftover arrows or
    // labels.
    int dark_in_middle = 0;
    int dark_elsewhere = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128)
                ++(y > picture.height() / 3 && y < picture.height() * 2 / 3 ? dark_in_middle
                                                                            : dark_elsewhere);
    EXPECT_GT(dark_in_middle, 100);
    EXPECT_EQ(dark_elsewhere, 0);

    EXPECT_FALSE(window.findChild<QPushButton *>("phasor_png")->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton *>("phasor_svg")->isEnabled());
    QString error;
    EXPECT_FALSE(window.export_svg(path("refused.svg"), error));
    // A fragment of the German word for refused, so the reason given is the refusal and not merely
    // the lack of results.
    EXPECT_TRUE(error.contains(QStringLiteral("zurück"))) << error.toStdString();
    EXPECT_FALSE(QFile::exists(path("refused.svg")));

    show(real_line);
    EXPECT_FALSE(window.drawn().empty());
    EXPECT_TRUE(window.findChild<QPushButton *>("phasor_svg")->isEnabled());
}

// Pairs a check box's object name with the set of arrows it must switch.
struct SetCase {
    const char *box;
    PhasorSet set;
};

TEST_F(PhasorWindowTest, EachCheckBoxHidesAndShowsItsSetOnly)
{
    const SetCase cases[] = {
        {"phasor_set_sources", PhasorSet::sources},
        {"phasor_set_star_points", PhasorSet::star_points},
        {"phasor_set_consumer_a", PhasorSet::consumer_a},
        {"phasor_set_consumer_b", PhasorSet::consumer_b},
        {"phasor_set_line_drops", PhasorSet::line_drops},
        {"phasor_set_currents", PhasorSet::currents},
        {"phasor_set_consumer_a_currents", PhasorSet::consumer_a_currents},
        {"phasor_set_consumer_b_currents", PhasorSet::consumer_b_currents},
    };
    show(real_line);
    // Reads the window's list afresh at each call, so a paint() has to come between a change of
    // options and the count.
    const auto count = [&](PhasorSet set) {
        return std::ranges::count_if(window.drawn(),
                                     [&](const DrawnPhasor &arrow) { return arrow.set == set; });
    };
    // Without this, a set that has no arrows in the circuit would pass the hiding test for
    // nothing.
    for (const SetCase &c : cases)
        ASSERT_GT(count(c.set), 0) << c.box;
    const std::size_t all = window.drawn().size();

    for (const SetCase &c : cases) {
        SCOPED_TRACE(c.box);
        QCheckBox &check = box(c.box);
        EXPECT_TRUE(check.isChecked());
        EXPECT_FALSE(check.icon().isNull());
        // Clicks near the left edge, on the indicator. The default point is the widget's centre,
        // which in a stretched check box can lie outside the part that reacts to the mouse.
        QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(6, check.height() / 2));
        ASSERT_FALSE(check.isChecked());
        // The option changes with the click itself; the list of arrows follows with the paint
        // below.
        EXPECT_FALSE(window.options().shows(c.set));
        paint();
        EXPECT_EQ(count(c.set), 0);
        for (const SetCase &other : cases) {
            if (other.set != c.set) {
                EXPECT_GT(count(other.set), 0) << other.box;
            }
        }
        // The second click brings the set back, so each round starts with all sets on show and the
        // total can be compared with the first count.
        QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(6, check.height() / 2));
        paint();
        EXPECT_EQ(window.drawn().size(), all);
    }
}

// Only the line currents on show: I_1's tooltip is its value, and nothing shows far
// from every arrow.
TEST_F(PhasorWindowTest, TheTooltipNearAnArrowShowsItsValue)
{
    // The other seven sets are switched off before the circuit is shown, so that no arrow of
    // theirs lies near I_1 and adds its own line to the tooltip.
    for (const char *name :
         {"phasor_set_sources", "phasor_set_star_points", "phasor_set_consumer_a",
          "phasor_set_consumer_b", "phasor_set_line_drops", "phasor_set_consumer_a_currents",
          "phasor_set_consumer_b_currents"})
        box(name).setChecked(false);
    show(opened_neutral);
    const DrawnPhasor *arrow = find_arrow(window.drawn(), "I_1");
    ASSERT_NE(arrow, nullptr);
    // A search from the end that may only match at position 0, in other words a test for the
    // beginning of the text.
    EXPECT_EQ(arrow->tooltip.rfind("I_1 = ", 0), 0U) << arrow->tooltip;

    // Three quarters of the way to the tip, 3 px off the shaft.
    const QPointF from(arrow->from.x, arrow->from.y);
    const QPointF to(arrow->to.x, arrow->to.y);
    const QPointF along = to - from;
    // The shaft's direction turned by 90 degrees, brought to length 1 and then to 3 pixels. For a
    // shaft of (80, 60), 100 long, this is (-1.8, 2.4), and the point tested lies at (58.2, 47.4)
    // from the foot. The arrow must have a length, or this divides by zero.
    const QPointF normal = QPointF(-along.y(), along.x()) / std::hypot(along.x(), along.y()) * 3.0;
    const QPoint near_shaft = (from + 0.75 * along + normal).toPoint();

    PhasorView &view = window.view();
    // The help event is sent directly, so the test need not move the mouse or wait for the hover
    // delay.
    QHelpEvent help(QEvent::ToolTip, near_shaft, view.mapToGlobal(near_shaft));
    QApplication::sendEvent(&view, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), arrow->tooltip);

    // The bottom left corner. The lookup function is asked first and then the view, so a failure
    // shows which of the two is at fault.
    const QPoint nowhere(3, view.height() - 3);
    EXPECT_TRUE(phasor_tooltip(window.drawn(), nowhere).isEmpty());
    QHelpEvent far(QEvent::ToolTip, nowhere, view.mapToGlobal(nowhere));
    QApplication::sendEvent(&view, &far);
    // The tooltip fades out.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000));
}

// With an ideal line a source and A's star voltage are one arrow: the tooltip
// names both.
TEST_F(PhasorWindowTest, ArrowsOnTopOfEachOtherShareTheTooltip)
{
    show(start_up_circuit);
    const DrawnPhasor *source = find_arrow(window.drawn(), "U_q2");
    const DrawnPhasor *branch = find_arrow(window.drawn(), "U_Z2A");
    ASSERT_NE(source, nullptr);
    ASSERT_NE(branch, nullptr);
    // Only the tips are compared; with both arrows ending in the same pixel, the middle of the
    // source's shaft serves for both.
    ASSERT_EQ(source->to, branch->to);
    const QPointF middle((source->from.x + source->to.x) / 2.0,
                         (source->from.y + source->to.y) / 2.0);
    const QString text = phasor_tooltip(window.drawn(), middle);
    EXPECT_TRUE(text.contains(QString::fromStdString(source->tooltip))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(branch->tooltip))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("U_q1"))) << text.toStdString();
}

TEST(PhasorsNear, NearestFirstAndOnlyWithinReach)
{
    std::vector<DrawnPhasor> drawn(3);
    drawn[0].name = "low";
    drawn[0].from = {0, 6};
    drawn[0].to = {100, 6};
    drawn[1].name = "high";
    drawn[1].from = {0, 0};
    drawn[1].to = {100, 0};
    drawn[2].name = "short";
    drawn[2].from = {0, 20};
    drawn[2].to = {10, 20};
    // Turns the pointers returned into names, keeping their order, since the order is part of what
    // is tested.
    const auto names = [&](QPointF point) {
        std::vector<std::string> found;
        for (const DrawnPhasor *arrow : phasors_near(drawn, point))
            found.push_back(arrow->name);
        return found;
    };
    EXPECT_EQ(names({50.5, -2.5}), (std::vector<std::string>{"high"}));
    EXPECT_EQ(names({50.5, 4.5}), (std::vector<std::string>{"low", "high"}));
    // Equally near: the one drawn later lies on top.
    EXPECT_EQ(names({50.5, 3.5}), (std::vector<std::string>{"high", "low"}));
    // Beyond the end of a shaft the distance is to its end point.
    EXPECT_EQ(names({14.5, 20.5}), (std::vector<std::string>{"short"}));
    EXPECT_TRUE(names({16.5, 20.5}).empty());
    EXPECT_TRUE(names({50.5, 40.5}).empty());
}

TEST_F(PhasorWindowTest, ThePictureFollowsTheWindowsSize)
{
    show(delta_b);
    window.resize(900, 600);
    // Holds only if the window's minimum width allows 900; otherwise the comparison would start
    // from another size.
    ASSERT_EQ(window.width(), 900);
    paint();
    const QSize small = window.view().size();
    const PhasorOptions small_options = window.options();
    EXPECT_EQ(small_options.width, small.width());
    EXPECT_EQ(small_options.height, small.height());
    // A copy, because the next paint replaces the list that a pointer would lead into.
    const DrawnPhasor small_arrow = *find_arrow(window.drawn(), "U_q1");

    window.resize(1500, 950);
    paint();
    const QSize large = window.view().size();
    // The window grows by 600 by 350 pixels, and nearly all of it must go to the picture: more
    // than 500 in width and more than 300 in height.
    EXPECT_GT(large.width(), small.width() + 500);
    EXPECT_GT(large.height(), small.height() + 300);
    EXPECT_EQ(window.options().width, large.width());
    EXPECT_EQ(window.options().height, large.height());
    const DrawnPhasor *large_arrow = find_arrow(window.drawn(), "U_q1");
    ASSERT_NE(large_arrow, nullptr);
    const auto length = [](const DrawnPhasor &a) {
        return std::hypot(a.to.x - a.from.x, a.to.y - a.from.y);
    };
    EXPECT_GT(length(*large_arrow), length(small_arrow) * 1.3);
    for (const DrawnPhasor &arrow : window.drawn())
        for (const CanvasPoint p : {arrow.from, arrow.to}) {
            // The upper limit is exclusive, as the last pixel of a picture 1000 wide is 999.
            EXPECT_TRUE(p.x >= 0 && p.x < large.width()) << arrow.name;
            EXPECT_TRUE(p.y >= 0 && p.y < large.height()) << arrow.name;
        }
}

TEST_F(PhasorWindowTest, SvgExportIsWellFormedAndNamesEveryArrow)
{
    show(real_line);
    QString error;
    ASSERT_TRUE(window.export_svg(path("zeiger.svg"), error)) << error.toStdString();
    // Needs the xmllint program on the search path. QProcess::execute returns a negative number
    // when it cannot be started, so the test then fails instead of being skipped.
    EXPECT_EQ(QProcess::execute(QStringLiteral("xmllint"), {"--noout", path("zeiger.svg")}), 0);
    const std::string svg = read_all(path("zeiger.svg")).toStdString();
    // The picture on screen with the legend below it.
    const PictureSize size = phasor_picture_size(window.options(), false);
    EXPECT_EQ(size.width, window.view().width());
    EXPECT_GT(size.height, window.view().height());
    EXPECT_NE(svg.find("viewBox=\"0 0 " + std::to_string(size.width) + ' ' +
                       std::to_string(size.height) + '"'),
              std::string::npos);
    ASSERT_GT(window.drawn().size(), 10U);
    // The name is searched for between the tag brackets, as the whole text of an element;
    // otherwise I_1 would also be found inside I_1A.
    for (const std::string &name : names_of(window.drawn()))
        EXPECT_NE(svg.find(">" + name + "<"), std::string::npos) << name;
}

TEST_F(PhasorWindowTest, PngExportHasTwiceThePicturesPixels)
{
    show(opened_neutral);
    QString error;
    ASSERT_TRUE(window.export_png(path("zeiger.png"), error)) << error.toStdString();
    const QImage image(path("zeiger.png"));
    ASSERT_FALSE(image.isNull());
    const PictureSize size = phasor_picture_size(window.options(), false);
    EXPECT_EQ(image.size(), QSize(size.width, size.height) * 2);
    // Not blank: the arrows are in it.
    const DrawnPhasor &arrow = window.drawn().front();
    // The sum of the end points is the middle in the doubled picture: half the sum for the middle,
    // times two for the scale. An arrow from (100, 80) to (200, 120) has its middle at (150, 100),
    // which is pixel (300, 200) of the PNG.
    const QPoint middle(arrow.from.x + arrow.to.x, arrow.from.y + arrow.to.y);
    EXPECT_NE(image.pixelColor(middle), QColor(Qt::white));
}

// The check box beside the export buttons adds the sequence table to both pictures,
// in the language in use; the legend names the sets shown and leaves out the one
// switched off. The PNG grows by the table as the SVG does.
TEST_F(PhasorWindowTest, TheTableCheckBoxAddsTheSequenceTableToTheExports)
{
    // Puts German back in its destructor, so this also happens when an ASSERT leaves the test
    // early. Otherwise later tests would compare German texts with an English window.
    struct Restore {
        Restore() = default;
        Restore(const Restore &) = delete;
        Restore &operator=(const Restore &) = delete;
        ~Restore() { apply_language(Language::german); }
    } restore;
    for (const Language language : {Language::german, Language::english}) {
        SCOPED_TRACE(language == Language::german ? "German" : "English");
        // The order matters: the language first, then the window's own texts, then the results,
        // whose titles and labels are worded in the language in use.
        ASSERT_TRUE(apply_language(language));
        window.retranslate();
        show(real_line);
        auto &with_table = *window.findChild<QCheckBox *>("phasor_with_table");
        EXPECT_EQ(with_table.text(),
                  language == Language::german
                      ? QStringLiteral("Tabelle der symmetrischen Komponenten und Leistungen beifügen")
                      : QStringLiteral("Add the table of sequence components and powers"));
        box("phasor_set_star_points").setChecked(false);
        paint();

        // Set explicitly, as the round before leaves the box ticked.
        with_table.setChecked(false);
        QString error;
        ASSERT_TRUE(window.export_svg(path("ohne.svg"), error)) << error.toStdString();
        ASSERT_TRUE(window.export_png(path("ohne.png"), error)) << error.toStdString();
        with_table.setChecked(true);
        ASSERT_TRUE(window.export_svg(path("mit.svg"), error)) << error.toStdString();
        ASSERT_TRUE(window.export_png(path("mit.png"), error)) << error.toStdString();
        const std::string without = read_all(path("ohne.svg")).toStdString();
        const std::string with = read_all(path("mit.svg")).toStdString();

        for (const SequenceTableGroup &group :
             phasor_table(calculator->circuit(), calculator->solution())) {
            EXPECT_NE(with.find('>' + group.title + '<'), std::string::npos) << group.title;
            for (const SequenceTableRow &row : group.rows) {
                EXPECT_NE(with.find('>' + row.label + '<'), std::string::npos) << row.label;
                EXPECT_NE(with.find('>' + row.value + '<'), std::string::npos) << row.value;
                // Only the values are expected to be absent without the table. A label such as
                // U_Z2B is also the name of an arrow and may stand in the picture either way.
                EXPECT_EQ(without.find('>' + row.value + '<'), std::string::npos) << row.value;
            }
        }
        for (const std::string *svg : {&without, &with}) {
            for (const PhasorSet set : {PhasorSet::sources, PhasorSet::consumer_b,
                                        PhasorSet::line_drops, PhasorSet::consumer_a_currents})
                EXPECT_NE(svg->find('>' + phasor_set_name(set) + '<'), std::string::npos)
                    << phasor_set_name(set);
            // The set switched off must be gone from the legend with and without the table.
            EXPECT_EQ(svg->find('>' + phasor_set_name(PhasorSet::star_points) + '<'),
                      std::string::npos);
        }

        const PictureSize small = phasor_picture_size(window.options(), false);
        const PictureSize large = phasor_picture_size(window.options(), true);
        // The table widens the picture, which is why the search for its texts below starts to the
        // right of the smaller one.
        EXPECT_GT(large.width, small.width);
        EXPECT_EQ(QImage(path("ohne.png")).size(), QSize(small.width, small.height) * 2);
        EXPECT_EQ(QImage(path("mit.png")).size(), QSize(large.width, large.height) * 2);
        // The table's part of the PNG is not blank: its texts are painted there.
        const QImage png(path("mit.png"));
        int dark = 0;
        // Looks at every second pixel in both directions, from 8 pixels right of where the picture
        // without a table ends. With that picture 700 wide, the doubled PNG is searched from x =
        // 1408.
        for (int y = 0; y < png.height(); y += 2)
            for (int x = 2 * small.width + 8; x < png.width(); x += 2)
                dark += qGray(png.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(dark, 500);
        box("phasor_set_star_points").setChecked(true);
    }
}

TEST_F(PhasorWindowTest, TheButtonsAskForAFileAndReportAFailure)
{
    show(delta_b);
    test::DialogAnswers answer;
    auto &png = *window.findChild<QPushButton *>("phasor_png");
    auto &svg = *window.findChild<QPushButton *>("phasor_svg");

    // The name has no ending; the window has to add .png itself, as the file checked next shows.
    answer.file = path("ohne_endung");
    QTest::mouseClick(&png, Qt::LeftButton);
    EXPECT_FALSE(QImage(path("ohne_endung.png")).isNull());
    ASSERT_EQ(answer.kinds.size(), 1U);
    EXPECT_EQ(answer.kinds.front(), FileDialogKind::save);
    EXPECT_TRUE(answer.suggestions.front().endsWith(".png"));

    answer.file = path("zeiger.svg");
    QTest::mouseClick(&svg, Qt::LeftButton);
    EXPECT_TRUE(read_all(path("zeiger.svg")).startsWith("<"));
    // The next suggestion is in the folder saved to last.
    EXPECT_TRUE(answer.suggestions.back().startsWith(folder.path()))
        << answer.suggestions.back().toStdString();
    EXPECT_TRUE(recorder.messages.empty());

    // An empty file name stands for a cancelled dialog, which must pass without a message.
    answer.file.clear();
    QTest::mouseClick(&svg, Qt::LeftButton);
    EXPECT_TRUE(recorder.messages.empty());

    // The folder fehlt does not exist, so the file cannot be written. Exactly one error message
    // must follow, and it must name the file.
    answer.file = path("fehlt/zeiger.svg");
    QTest::mouseClick(&svg, Qt::LeftButton);
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages.front().kind, MessageKind::error);
    EXPECT_NE(recorder.messages.front().text.find("zeiger.svg"), std::string::npos);
}

TEST_F(PhasorWindowTest, TabReachesEveryControlAndEscapeCloses)
{
    show(start_up_circuit);
    // Without an active window focusWidget() may be null, and the lines below dereference it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    box("phasor_set_sources").setFocus();
    std::vector<QString> order{QApplication::focusWidget()->objectName()};
    // There are twelve controls: eight set boxes, the table, the table check box and two buttons.
    // Twelve steps therefore end on the first one again, which proves that the order is a closed
    // ring. The table is a single stop, so Tab must leave it and not walk through its cells.
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order.push_back(QApplication::focusWidget()->objectName());
    }
    const std::vector<QString> expected{"phasor_set_sources",
                                        "phasor_set_star_points",
                                        "phasor_set_consumer_a",
                                        "phasor_set_consumer_b",
                                        "phasor_set_line_drops",
                                        "phasor_set_currents",
                                        "phasor_set_consumer_a_currents",
                                        "phasor_set_consumer_b_currents",
                                        "phasor_table",
                                        "phasor_with_table",
                                        "phasor_png",
                                        "phasor_svg",
                                        "phasor_set_sources"};
    EXPECT_EQ(order, expected);

    // Escape is pressed inside the table, to show that the key still closes the window when the
    // focus is in a child widget.
    table().setFocus();
    QTest::keyClick(&table(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
}

// The window as the main window uses it: following the form's results through
// on_results_changed, filled by a recalculation and emptied by a wipe.
TEST(PhasorWindowWithForm, FollowsTheResultsOfTheForm)
{
    test::MessageRecorder recorder;
    TForm1 form;
    PhasorWindow window;
    // Has to be set before load(), as the window learns of the form's results through this call
    // alone.
    form.on_results_changed = [&] {
        if (form.results_shown())
            window.show_results(form.circuit(), form.solution());
        else
            window.clear_results();
    };
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // Unlike in solved(), the circuit is handed over without a recalculation; the form has to
    // bring the results about itself.
    form.load(read_circuit(delta_b, start_up_calculator()));
    ASSERT_TRUE(form.results_shown());
    EXPECT_TRUE(window.has_results());
    window.view().repaint();
    EXPECT_NE(find_arrow(window.drawn(), "U_12B"), nullptr);
    EXPECT_GT(window.findChild<QTableWidget *>("phasor_table")->rowCount(), 0);

    form.B_a_neuClick();
    ASSERT_FALSE(form.results_shown());
    EXPECT_FALSE(window.has_results());
    window.view().repaint();
    EXPECT_TRUE(window.drawn().empty());
    EXPECT_EQ(window.findChild<QTableWidget *>("phasor_table")->rowCount(), 0);
}

// Whether `color` is `ink` within the smoothing of an edge.
bool is_ink(QColor color, Color ink)
{
    // Applies to each channel on its own: an ink with red 200 accepts red from 160 to 240, and
    // green and blue must fit as well.
    constexpr int tolerance = 40;
    return std::abs(color.red() - ink.r) <= tolerance &&
           std::abs(color.green() - ink.g) <= tolerance &&
           std::abs(color.blue() - ink.b) <= tolerance;
}

// Whole pixels, with the half dropped: 101 and 200 give 150.
QPoint middle_of(const DrawnPhasor &arrow)
{
    return {(arrow.from.x + arrow.to.x) / 2, (arrow.from.y + arrow.to.y) / 2};
}

// Whether `ink` shows within 2 px of `point`: an arrow drawn later on the same line (A's
// on B's) leaves a rim of the wider pen beneath in sight.
bool ink_near(const QImage &image, QPoint point, Color ink)
{
    // Searches a block of 5 by 5 pixels and stops at the first match. The point should lie at
    // least 2 pixels inside the image, as pixelColor() has no valid colour beyond the edge.
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (is_ink(image.pixelColor(point + QPoint(dx, dy)), ink))
                return true;
    return false;
}

// A broken neutral pushes B's branches out of the band: their arrows in the band's
// inks on screen, a note in their tooltips and table rows, the count under the table,
// in either language.
TEST_F(PhasorWindowTest, BranchVoltagesOutsideTheBandAreMarked)
{
    // Restores German on leaving the test, an early return by ASSERT included.
    struct Restore {
        Restore() = default;
        Restore(const Restore &) = delete;
        Restore &operator=(const Restore &) = delete;
        ~Restore() { apply_language(Language::german); }
    } restore;
    const struct {
        Language language;
        const char *high_note;
        const char *high_word;
        const char *count;
    } cases[] = {
        {Language::german, "über dem Band 207–253 V (EN 50160)", "zu hoch",
         "3 Zweigspannungen außerhalb des Spannungsbands nach EN 50160"},
        {Language::english, "above the band 207–253 V (EN 50160)", "too high",
         "3 branch voltages outside the EN 50160 band"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.high_word);
        ASSERT_TRUE(apply_language(c.language));
        window.retranslate();
        show(broken_neutral);
        const QImage picture = window.view().grab().toImage();
        // Equal sizes mean that one pixel of the grab is one unit of the view, so the arrows'
        // coordinates can be used as pixel positions without scaling.
        ASSERT_EQ(picture.size(), window.view().size());
        // With 230 V sources the star point moves by (230/20 - 230/200) / (1/20 + 2/200) = 10.35 /
        // 0.06 = 172.5 V. Branch 1 keeps 230 - 172.5 = 57.5 V, below 207. Branches 2 and 3 get the
        // length of (-115 - 172.5, ±199.2), about 350 V, above 253.
        for (const auto &[name, band] :
             {std::pair{"U_Z1B", BandVerdict::low}, std::pair{"U_Z2B", BandVerdict::high},
              std::pair{"U_Z3B", BandVerdict::high}}) {
            const DrawnPhasor *arrow = find_arrow(window.drawn(), name);
            ASSERT_NE(arrow, nullptr) << name;
            EXPECT_EQ(arrow->band, band) << name;
            EXPECT_TRUE(ink_near(picture, middle_of(*arrow), band_ink(band))) << name;
            // The verdict's ink must replace the set's own, and no source arrow may run through
            // the same spot and blur the finding.
            for (const PhasorSet set : {PhasorSet::consumer_b, PhasorSet::sources})
                EXPECT_FALSE(ink_near(picture, middle_of(*arrow), phasor_ink(set))) << name;
        }
        // A, still on N, is in its own ink.
        const DrawnPhasor *own = find_arrow(window.drawn(), "U_SPB");
        // U_SPB belongs to the star points' set and keeps that set's ink. Here the middle pixel
        // alone has to match, without the search around it.
        ASSERT_NE(own, nullptr);
        EXPECT_TRUE(is_ink(picture.pixelColor(middle_of(*own)), phasor_ink(PhasorSet::star_points)));

        const DrawnPhasor &high = *find_arrow(window.drawn(), "U_Z2B");
        PhasorView &view = window.view();
        QHelpEvent help(QEvent::ToolTip, middle_of(high), view.mapToGlobal(middle_of(high)));
        QApplication::sendEvent(&view, &help);
        EXPECT_TRUE(QToolTip::isVisible());
        // The note must be the last line of the tooltip, after the arrow's usual text.
        EXPECT_TRUE(QToolTip::text().endsWith(QLatin1Char('\n') + QString::fromUtf8(c.high_note)))
            << QToolTip::text().toStdString();
        QToolTip::hideText();

        QTableWidget &cells = table();
        const QList<QTableWidgetItem *> rows =
            cells.findItems(QStringLiteral("U_Z2B"), Qt::MatchExactly);
        // Exactly one cell may bear this text, or the row taken from the first match could be the
        // wrong one.
        ASSERT_EQ(rows.size(), 1);
        const int row = rows.front()->row();
        QTableWidgetItem *value = cells.item(row, 1);
        EXPECT_TRUE(value->text().endsWith(QString::fromUtf8(c.high_word)))
            << value->text().toStdString();
        EXPECT_EQ(value->toolTip(), QString::fromUtf8(c.high_note));
        // The row's tint shows beside the value's text.
        cells.scrollToItem(value);
        const QRect cell = cells.visualItemRect(value);
        const QImage shown = cells.viewport()->grab().toImage();
        // Taken 3 pixels from the cell's right edge, where the background shows and not a letter.
        // Much red with less green tells the tint from a white cell.
        const QColor tint = shown.pixelColor(cell.right() - 3, cell.center().y());
        EXPECT_GT(tint.red(), 240) << tint.name().toStdString();
        EXPECT_LT(tint.green(), 230) << tint.name().toStdString();
        // The counterpart: a branch of consumer A inside the band has no note on its value.
        const QTableWidgetItem *ok_value =
            cells.item(cells.findItems(QStringLiteral("U_Z1A"), Qt::MatchExactly).front()->row(), 1);
        EXPECT_TRUE(ok_value->toolTip().isEmpty());

        const auto *note = window.findChild<QLabel *>(QStringLiteral("phasor_band_note"));
        ASSERT_NE(note, nullptr);
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), QString::fromUtf8(c.count));
    }

    // Back to German before the loop's last language reaches the text compared below.
    ASSERT_TRUE(apply_language(Language::german));
    window.retranslate();
    // With no branch outside the band the note stays and says so; only clearing the results hides
    // it.
    show(start_up_circuit);
    const auto *note = window.findChild<QLabel *>(QStringLiteral("phasor_band_note"));
    EXPECT_EQ(note->text(),
              QStringLiteral("Alle Zweigspannungen im Spannungsband nach EN 50160"));
    window.clear_results();
    EXPECT_FALSE(note->isVisible());
}

// A parameter study's locus: each point a dot in the star points' ink, on screen
// and in both exports, until it is cleared; the results may change beneath it.
TEST_F(PhasorWindowTest, TheLocusIsDrawnInTheViewAndTheExports)
{
    // Points inside the sources' triangle, so that the scale stays, and clear of every
    // arrow and label of the broken neutral's picture, with a gap.
    StarPointLocus locus;
    // Six entries, one of them without a value: the gap counts as a point of the locus but yields
    // no dot, hence 6 for the size and 5 for the dots throughout the test.
    locus.points[1] = {Complex{-60, 40}, Complex{-80, 0}, Complex{-60, -40}, std::nullopt,
                       Complex{20, -60}, Complex{20, 60}};
    show(broken_neutral);
    window.show_locus(locus);
    paint();
    EXPECT_EQ(window.locus().points[1].size(), 6U);

    // Where the core puts the dots at the view's size: the view shows them there.
    RecordingCanvas recorded;
    // Painted with the window's present options, and so at the view's size; the recorded positions
    // then hold for the grabbed picture as well.
    paint_phasor_diagram(calculator->circuit(), calculator->solution(), window.options(),
                         recorded, locus);
    std::vector<QPoint> dots;
    for (const CanvasOp &op : recorded.ops())
        if (op.kind == CanvasOp::Kind::ellipse &&
            op.brush_color == phasor_ink(PhasorSet::star_points))
            dots.emplace_back((op.x1 + op.x2 - 1) / 2, (op.y1 + op.y2 - 1) / 2);
    ASSERT_EQ(dots.size(), 5U);
    const Color ink = phasor_ink(PhasorSet::star_points);
    // Counts the dots whose centre has the ink. The scale is 1 for the view and 2 for the PNG,
    // which has twice the pixels in each direction.
    const auto inked = [&](const QImage &image, int scale) {
        int count = 0;
        for (const QPoint dot : dots)
            count += is_ink(image.pixelColor(dot * scale), ink) ? 1 : 0;
        return count;
    };
    EXPECT_EQ(inked(window.view().grab().toImage(), 1), 5);

    QString error;
    ASSERT_TRUE(window.export_png(path("ort.png"), error)) << error.toStdString();
    EXPECT_EQ(inked(QImage(path("ort.png")), 2), 5);
    ASSERT_TRUE(window.export_svg(path("ort.svg"), error)) << error.toStdString();
    const std::string with_locus = read_all(path("ort.svg")).toStdString();

    // Other results keep the locus; clearing it takes it away everywhere.
    show(start_up_circuit);
    EXPECT_EQ(window.locus().points[1].size(), 6U);
    window.clear_locus();
    paint();
    EXPECT_TRUE(window.locus().points[1].empty());
    // Back to the circuit the dots were placed for: its arrows and labels stay clear of these
    // positions, so ink found there could only come from the locus.
    show(broken_neutral);
    EXPECT_EQ(inked(window.view().grab().toImage(), 1), 0);
    ASSERT_TRUE(window.export_svg(path("ohne.svg"), error)) << error.toStdString();
    const std::string without_locus = read_all(path("ohne.svg")).toStdString();
    // Counts the opening tags, moving on one character after each match.
    const auto ellipses = [](const std::string &svg) {
        std::size_t count = 0;
        for (std::size_t at = svg.find("<ellipse"); at != std::string::npos;
             at = svg.find("<ellipse", at + 1))
            ++count;
        return count;
    };
    // Both files show the same circuit, so ellipses that belong to the diagram itself cancel out
    // and the difference is the five dots.
    EXPECT_EQ(ellipses(with_locus), ellipses(without_locus) + 5);
}

} // namespace
} // namespace kallistor
