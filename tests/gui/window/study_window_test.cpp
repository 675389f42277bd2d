// Ansicht > Parameterstudie: the slider moving the main window's circuit, the sweep,
// its plot, locus and exports, the choice of values, both languages.
#include "window/study_window.h"

#include "files/circuit_file.h"
#include "language/language.h"
#include "painting/report_grid.h"
#include "painting/report_text.h"
#include "program_window.h"
#include "window/language_choice.h"
#include "window/phasor_window.h"
#include "window/screen_fit.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kallistor::test {
namespace {

// The neutral opened before B, which is unbalanced: B's star point leaves N.
const char *const broken_neutral = R"({
    "line": {"conductors": 4, "ideal": true, "opened": ["N"]},
    "consumer_b": {"structure": "star", "impedances": [[20, 0], [200, 0], [200, 0]]}})";

// The neutral opened, A unbalanced.
const char *const opened_neutral = R"({
    "line": {"conductors": 4, "ideal": true, "opened": ["N"]},
    "consumer_a": {"structure": "star", "impedances": [[100, 0], [300, 200], [1000, -500]]}})";

// The report kallistor-calc prints for a circuit: what the window must show.
std::string report_of(const Calculator &calculator)
{
    Calculator solved = calculator;
    solved.recalculate(nullptr);
    return report_text(solved.circuit(), solved.solution(), solved.solution().messages);
}

std::string report_of(const char *circuit)
{
    return report_of(read_circuit(circuit, start_up_calculator()));
}

class StudyWindowTest : public ProgramWindow {
protected:
    void SetUp() override
    {
        ProgramWindow::SetUp();
        window->show_study();
        study = window->study_window();
        ASSERT_NE(study, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(study));
    }

    void TearDown() override
    {
        window.reset();
        apply_language(Language::german);
    }

    void load(const char *circuit) { form().load(read_circuit(circuit, start_up_calculator())); }

    template <class Widget> Widget &child(const char *name) const
    {
        auto *found = study->findChild<Widget *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    // Types the range into its fields as a person would.
    void type_range(const char *from, const char *to, int points)
    {
        for (const auto &[name, text] :
             {std::pair{"study_from", from}, std::pair{"study_to", to}}) {
            auto &field = child<QLineEdit>(name);
            field.setFocus();
            field.selectAll();
            QTest::keyClicks(&field, QString::fromLatin1(text));
        }
        child<QSpinBox>("study_points").setValue(points);
    }

    // A drag of the slider over `positions`, pressed first and let go at the end.
    void drag(const std::vector<int> &positions)
    {
        QSlider &slider = study->slider();
        slider.setSliderDown(true);
        for (const int position : positions)
            slider.setValue(position);
        slider.setSliderDown(false);
        QApplication::processEvents();
    }

    // The item of the quantity list that chooses `name`.
    QListWidgetItem &quantity_item(const char *name) const
    {
        auto &list = child<QListWidget>("study_quantities");
        for (int k = 0; k < list.count(); ++k)
            if (list.item(k)->data(Qt::UserRole).toString() == QLatin1String(name))
                return *list.item(k);
        ADD_FAILURE() << name;
        return *list.item(0);
    }

    // A click on a quantity's check box, as a person ticks it.
    void tick(const char *name)
    {
        auto &list = child<QListWidget>("study_quantities");
        QListWidgetItem &item = quantity_item(name);
        list.scrollToItem(&item);
        const QRect row = list.visualItemRect(&item);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                          QPoint(row.left() + row.height() / 2, row.center().y()));
    }

    StudyWindow *study = nullptr;
};

// Pixels of the plot in a colour of their own (the curves), not black, grey or white.
int coloured_pixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            count += spread > 40 ? 1 : 0;
        }
    return count;
}

TEST_F(StudyWindowTest, SliderRecalculatesAtEachStepWithoutDialogAndADragIsOneUndoStep)
{
    load(opened_neutral);
    ASSERT_TRUE(study->choose_path("consumer_a.impedances[0][0]"));
    type_range("50", "200", 4); // 50, 100, 150, 200
    ASSERT_TRUE(study->range());
    const std::string before = window->report_text();
    ASSERT_EQ(before, report_of(opened_neutral));
    const std::size_t steps = form().history().undo_count();

    // Every step of the drag shows that point's whole report at once.
    QSlider &slider = study->slider();
    slider.setSliderDown(true);
    const char *const at_150 = R"({
        "line": {"conductors": 4, "ideal": true, "opened": ["N"]},
        "consumer_a": {"structure": "star", "impedances": [[150, 0], [300, 200], [1000, -500]]}})";
    const char *const at_200 = R"({
        "line": {"conductors": 4, "ideal": true, "opened": ["N"]},
        "consumer_a": {"structure": "star", "impedances": [[200, 0], [300, 200], [1000, -500]]}})";
    slider.setValue(2);
    EXPECT_EQ(window->report_text(), report_of(at_150));
    EXPECT_EQ(form().circuit()[ConsumerId::A].Z()[0].re, 150);
    slider.setValue(3);
    slider.setSliderDown(false);
    QApplication::processEvents();
    EXPECT_EQ(window->report_text(), report_of(at_200));
    EXPECT_EQ(form().circuit()[ConsumerId::A].Z()[0].re, 200);
    // The field of the value shows it.
    EXPECT_EQ(form().edit("E_a11").QLineEdit::text().trimmed().toStdString(), "200.0000");
    EXPECT_TRUE(recorder.messages.empty());
    EXPECT_EQ(form().history().undo_count(), steps + 1);

    window->undo();
    EXPECT_EQ(form().circuit()[ConsumerId::A].Z()[0].re, 100);
    EXPECT_EQ(window->report_text(), before);
    // The slider stands at the value undo brought back.
    EXPECT_EQ(slider.value(), 1);

    // A second drag is a step of its own; keys on the slider join until it loses the focus.
    drag({3, 0});
    EXPECT_EQ(form().circuit()[ConsumerId::A].Z()[0].re, 50);
    EXPECT_EQ(form().history().undo_count(), steps + 1); // the redo side was dropped
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(form().circuit()[ConsumerId::A].Z()[0].re, 150);
    EXPECT_EQ(form().history().undo_count(), steps + 2);
    window->undo();
    EXPECT_EQ(form().circuit()[ConsumerId::A].Z()[0].re, 50);
    EXPECT_TRUE(recorder.messages.empty());
}

// Text typed into the main window and not yet committed is neither lost nor left
// behind by a point, which replaces the whole circuit: it is committed first, or, when
// its field refuses it, the slider does not move the circuit.
TEST_F(StudyWindowTest, TypedTextOfTheMainWindowIsCommittedBeforeTheSliderMoves)
{
    load(R"({"line": {"conductors": 4, "ideal": false, "Z_L1": [1, 0], "Z_L2": [1, 0],
                      "Z_L3": [1, 0], "Z_N": [1, 0]}})");
    ASSERT_TRUE(study->choose_path("consumer_a.impedances[0][0]"));
    type_range("500", "2000", 4); // 500, 1000, 1500, 2000
    Edit &field = form().edit("E_zl2re");
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
    field.selectAll();
    QTest::keyClicks(&field, "2.5");
    ASSERT_TRUE(field.isModified());

    drag({2});
    EXPECT_EQ(form().circuit()[ConsumerId::A].Z()[0].re, 1500);
    EXPECT_EQ(form().circuit().Z_L2.re, 2.5L);
    EXPECT_FALSE(field.isModified());

    // A text the field refuses stops the slider; the text stays for the user to mend.
    QTest::mouseClick(&field, Qt::LeftButton, {}, QPoint(5, 8));
    field.selectAll();
    QTest::keyClicks(&field, "1,2,3");
    recorder.messages.clear();
    drag({3});
    EXPECT_EQ(form().circuit()[ConsumerId::A].Z()[0].re, 1500);
    EXPECT_EQ(field.text(), "1,2,3");
    EXPECT_EQ(recorder.messages.size(), 1U);
}

TEST_F(StudyWindowTest, RefusedPointShowsTheRefusalInTheReportWithoutAMessageBox)
{
    load(opened_neutral);
    ASSERT_TRUE(study->choose_path("consumer_a.impedances[0][0]"));
    // The imaginary part is 0: a real part of 0 leaves an impedance of 0 ohm, which
    // the plausibility check refuses.
    type_range("0", "100", 2);
    drag({0});
    const std::string refused = window->report_text();
    EXPECT_TRUE(form().solution().refused());
    EXPECT_NE(refused, report_of(opened_neutral));
    EXPECT_FALSE(refused.empty());
    EXPECT_TRUE(study->point_note().startsWith(QStringLiteral("Zurückgewiesen: ")))
        << study->point_note().toStdString();
    EXPECT_TRUE(recorder.messages.empty());
    drag({1});
    EXPECT_FALSE(form().solution().refused());
    EXPECT_EQ(window->report_text(), report_of(opened_neutral));
    EXPECT_TRUE(study->point_note().isEmpty());

    // A value its field refuses changes nothing and says why.
    type_range("-5", "100", 2);
    drag({0});
    EXPECT_EQ(form().circuit()[ConsumerId::A].Z()[0].re, 100);
    EXPECT_TRUE(study->point_note().startsWith(QStringLiteral("Der Wert wird nicht angenommen")))
        << study->point_note().toStdString();
    EXPECT_TRUE(recorder.messages.empty());
}

// The list of quantities is longer than its box: the chosen ones are in view, and the
// keyboard starts at the first of them.
TEST_F(StudyWindowTest, TheChosenQuantitiesAreInView)
{
    load(broken_neutral);
    auto &list = child<QListWidget>("study_quantities");
    for (const std::vector<std::string> &names :
         {std::vector<std::string>{"U_SPB.abs"}, std::vector<std::string>{"I_1A.abs"}}) {
        study->choose_quantities(names);
        QListWidgetItem *current = list.currentItem();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->data(Qt::UserRole).toString().toStdString(), names.front());
        const QRect row = list.visualItemRect(current);
        EXPECT_GE(row.top(), 0) << names.front();
        EXPECT_LE(row.bottom(), list.viewport()->height()) << names.front();
    }
}

TEST_F(StudyWindowTest, SweepPlotsTheChosenQuantitiesHandsTheLocusOnAndExports)
{
    load(broken_neutral);
    ASSERT_TRUE(study->choose_path("consumer_b.impedances[1][0]"));
    type_range("10", "1000", 50);
    child<QCheckBox>("study_logarithmic").click();
    study->choose_quantities({"U_SPB.abs", "I_1B.abs"}); // plotted in the list's order
    child<QPushButton>("study_run").click();
    ASSERT_TRUE(study->table());
    const SweepTable &table = *study->table();
    EXPECT_EQ(table.plan.path, "consumer_b.impedances[1][0]");
    EXPECT_TRUE(table.plan.range.logarithmic);
    ASSERT_EQ(table.rows.size(), 50U);
    ASSERT_EQ(table.selection.size(), 2U);
    EXPECT_EQ(table.selection[0].name, "I_1B.abs");
    EXPECT_EQ(table.selection[1].name, "U_SPB.abs");

    // The plot draws both curves, every point solved.
    study->plot().repaint();
    const DrawnPlot &drawn = study->plot().drawn();
    ASSERT_EQ(drawn.points.size(), 2U);
    for (std::size_t q = 0; q < drawn.points.size(); ++q) {
        ASSERT_EQ(drawn.points[q].size(), 50U);
        for (std::size_t k = 0; k < 50; ++k)
            EXPECT_TRUE(drawn.points[q][k].has_value()) << q << " " << k;
    }
    // The cursor follows the keys while the plot has the focus.
    study->plot().setFocus();
    QTest::keyClick(&study->plot(), Qt::Key_Right);
    EXPECT_EQ(study->plot().cursor(), 0);
    QTest::keyClick(&study->plot(), Qt::Key_Right);
    EXPECT_EQ(study->plot().cursor(), 1);
    QTest::keyClick(&study->plot(), Qt::Key_End);
    EXPECT_EQ(study->plot().cursor(), 49);

    // The locus goes to the phasor diagram, shown.
    PhasorWindow *phasors = window->phasor_window();
    ASSERT_NE(phasors, nullptr);
    EXPECT_TRUE(phasors->isVisible());
    const StarPointLocus expected = star_point_locus(table);
    for (std::size_t id = 0; id < 2; ++id) {
        const auto &shown = phasors->locus().points[id];
        ASSERT_EQ(shown.size(), expected.points[id].size());
        for (std::size_t k = 0; k < shown.size(); ++k) {
            ASSERT_EQ(shown[k].has_value(), expected.points[id][k].has_value());
            if (shown[k]) {
                EXPECT_EQ(shown[k]->re, expected.points[id][k]->re);
                EXPECT_EQ(shown[k]->im, expected.points[id][k]->im);
            }
        }
    }
    // B's star point moves along.
    EXPECT_EQ(std::ranges::count_if(phasors->locus().points[1],
                                    [](const auto &p) { return p.has_value(); }),
              50);

    // The exports: the CSV is the core's table, the pictures the core's plot.
    QString error;
    ASSERT_TRUE(study->export_csv(path("study.csv"), error)) << error.toStdString();
    std::string csv;
    append_sweep_csv(csv, table);
    EXPECT_EQ(read_all(path("study.csv")).toStdString(), csv);
    ASSERT_TRUE(study->export_svg(path("study.svg"), error)) << error.toStdString();
    EXPECT_TRUE(read_all(path("study.svg")).contains("<svg"));
    ASSERT_TRUE(study->export_png(path("study.png"), error)) << error.toStdString();
    const QImage png(path("study.png"));
    const PlotOptions options = study->plot().options();
    EXPECT_EQ(png.size(), QSize(2 * options.width, 2 * options.height));
    // Through the button and the file dialog; a missing folder cannot be written in.
    answers.file = path("missing/study.csv");
    child<QPushButton>("study_csv").click();
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].kind, MessageKind::error);
}

TEST_F(StudyWindowTest, RefusedPointsOfASweepAreGapsAndCounted)
{
    load(opened_neutral);
    ASSERT_TRUE(study->choose_path("consumer_a.impedances[0][0]"));
    type_range("0", "100", 11); // 0 is refused
    child<QPushButton>("study_run").click();
    ASSERT_TRUE(study->table());
    EXPECT_FALSE(study->table()->rows[0].refusal.empty());
    study->plot().repaint();
    EXPECT_FALSE(study->plot().drawn().points.at(0).at(0).has_value());
    EXPECT_TRUE(study->sweep_note().startsWith(QStringLiteral("1 Punkt zurückgewiesen, bei 0: ")))
        << study->sweep_note().toStdString();
    EXPECT_TRUE(recorder.messages.empty());
}

// The choice offers the numbers the user entered, in each input kind, with names a
// person reads.
TEST_F(StudyWindowTest, OffersEveryEnteredNumberWithItsName)
{
    struct Case {
        const char *circuit;
        const char *path;
        const char *label;
    };
    const Case cases[] = {
        {"{}", "consumer_a.impedances[0][0]", "Verbraucher A: Z_1 Realteil (Ohm)"},
        {"{}", "consumer_b.impedances[2][1]", "Verbraucher B: Z_3 Imaginärteil (Ohm)"},
        {R"({"consumer_a": {"structure": "delta", "polar": [[300, 30], [300, 30], [300, 30]]}})",
         "consumer_a.polar[1][1]", "Verbraucher A: Z_23 Winkel (°)"},
        {R"({"consumer_b": {"structure": "star", "series_rl": [[10, 0.1], [10, 0.1], [10, 0.1]]}})",
         "consumer_b.series_rl[0][0]", "Verbraucher B: Rs Zweig 1 (Ohm)"},
        {R"({"consumer_b": {"structure": "delta", "series_rl": [[10, 0.1], [10, 0.1], [10, 0.1]]}})",
         "consumer_b.series_rl[2][1]", "Verbraucher B: Ls Zweig 31 (H)"},
        {R"({"consumer_a": {"structure": "star", "capacitances": [1e-5, 2e-5, 3e-5]}})",
         "consumer_a.capacitances[1]", "Verbraucher A: C Zweig 2 (F)"},
        {R"({"consumer_a": {"structure": "star", "motor": {"P_el": 3, "cos_phi": 0.8}}})",
         "consumer_a.motor.cos_phi", "Verbraucher A: Leistungsfaktor cos(phi)"},
        {R"({"consumer_b": {"structure": "delta", "motor": {"P_mech": 3, "cos_phi": 0.8, "eta": 0.9}}})",
         "consumer_b.motor.eta", "Verbraucher B: Wirkungsgrad eta"},
        {R"({"line": {"conductors": 4, "ideal": false, "Z_L1": [1, 2], "Z_L2": [1, 2],
                      "Z_L3": [1, 2], "Z_N": [1, 2], "opened": []}})",
         "line.Z_N[1]", "Leitung: Z_N Imaginärteil (Ohm)"},
        {R"({"sources": {"preset": "free", "U_q": [[230, 0], [230, -120], [230, 120]]}})",
         "sources.U_q[1][1]", "Quelle U_q2: Winkel (°)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        load(c.circuit);
        const nlohmann::json document = circuit_json(form().calculator());
        EXPECT_EQ(study->paths(), number_paths(document));
        auto &choice = child<QComboBox>("study_value");
        const int index = choice.findData(QString::fromLatin1(c.path));
        ASSERT_GE(index, 0);
        EXPECT_EQ(choice.itemText(index).toStdString(), c.label);
    }
    EXPECT_EQ(number_label(nlohmann::json::object(), "consumer_a.unknown[0]"),
              "consumer_a.unknown[0]");
}

// A recalculation keeps the value chosen while the circuit still has it.
TEST_F(StudyWindowTest, KeepsTheChosenValueAcrossChangesOfTheCircuit)
{
    load(opened_neutral);
    ASSERT_TRUE(study->choose_path("consumer_a.impedances[2][1]"));
    EXPECT_EQ(child<QLineEdit>("study_from").text().toStdString(), "-250");
    EXPECT_EQ(child<QLineEdit>("study_to").text().toStdString(), "-1000");
    form().check_box("CB_l3auf").click();
    EXPECT_EQ(study->chosen_path(), "consumer_a.impedances[2][1]");
    // A range the core refuses says why beside the fields and stops slider and sweep.
    type_range("0", "10", 5);
    child<QCheckBox>("study_logarithmic").click();
    EXPECT_FALSE(study->range());
    EXPECT_FALSE(study->range_note().isEmpty());
    EXPECT_FALSE(study->slider().isEnabled());
    EXPECT_FALSE(child<QPushButton>("study_run").isEnabled());
    // Three units cannot share two axes.
    child<QCheckBox>("study_logarithmic").click();
    study->choose_quantities({"U_SPA.abs", "I_N.abs", "S_ges.abs"});
    EXPECT_FALSE(child<QPushButton>("study_run").isEnabled());
    EXPECT_FALSE(child<QLabel>("study_plot_note").text().isEmpty());

    // Closed, it catches up with the circuit when shown again; the value chosen is gone.
    study->close();
    load(R"({"consumer_a": {"structure": "delta", "polar": [[300, 30], [300, 30], [300, 30]]}})");
    window->show_study();
    const std::vector<std::string> offered = number_paths(circuit_json(form().calculator()));
    EXPECT_EQ(study->paths(), offered);
    ASSERT_FALSE(offered.empty());
    EXPECT_EQ(study->chosen_path(), offered.front());
}

TEST_F(StudyWindowTest, SpeaksTheLanguageChosen)
{
    load(opened_neutral);
    window->choose_language(LanguageChoice::english);
    QApplication::processEvents();
    ASSERT_EQ(study, window->study_window());
    EXPECT_EQ(study->windowTitle().toStdString(), "Parameter study");
    EXPECT_EQ(child<QPushButton>("study_run").text().toStdString(), "&Run sweep");
    auto &choice = child<QComboBox>("study_value");
    EXPECT_EQ(choice.itemText(choice.findData(QStringLiteral("consumer_a.impedances[0][0]")))
                  .toStdString(),
              "Load A: Z_1 real part (ohm)");
    EXPECT_EQ(window->action(QStringLiteral("action_study")).text().toStdString(),
              "Parameter &Study");
    // The slider moves the new window's circuit.
    ASSERT_TRUE(study->choose_path("consumer_a.impedances[0][0]"));
    type_range("50", "200", 4);
    drag({3});
    EXPECT_EQ(form().circuit()[ConsumerId::A].Z()[0].re, 200);
    window->choose_language(LanguageChoice::german);
    EXPECT_EQ(study->windowTitle().toStdString(), "Parameterstudie");
}

// What the person reads is the readable name with its unit in the language on show:
// the list, the value chosen, the plot and its cursor, the slider; the list shows
// each name whole and keeps the machine name in the tooltip.
TEST_F(StudyWindowTest, SpeaksInReadableNamesWithUnitsInBothLanguages)
{
    load(broken_neutral);
    ASSERT_TRUE(study->choose_path("consumer_b.impedances[0][1]"));
    type_range("-100", "100", 5);
    study->choose_quantities({"U_Z1B.abs", "sequence.B.load.zero_unbalance_percent"});
    auto &list = child<QListWidget>("study_quantities");
    auto &choice = child<QComboBox>("study_value");
    struct Texts {
        const char *voltage;
        const char *unbalance;
        const char *value;
        const char *slider;
        const char *plot;
        const char *cursor;
    };
    const Texts german{"|U_Z1B| (V)",
                       "Nullsystem-Unsymmetriegrad Zweigspannungen B (%)",
                       "Verbraucher B: Z_1 Imaginärteil (Ohm)",
                       "0 Ohm",
                       "Verlauf über Verbraucher B: Z_1 Imaginärteil (Ohm) von -100 bis 100, 5 "
                       "Punkte. |U_Z1B| (V) zwischen ",
                       "Ablesestrich: Verbraucher B: Z_1 Imaginärteil (Ohm) = 50; |U_Z1B| (V) = "};
    const Texts english{"|U_Z1B| (V)",
                        "Zero-sequence unbalance factor of branch voltages B (%)",
                        "Load B: Z_1 imaginary part (ohm)",
                        "0 ohm",
                        "Plotted over Load B: Z_1 imaginary part (ohm) from -100 to 100, 5 "
                        "points. |U_Z1B| (V) between ",
                        "Cursor: Load B: Z_1 imaginary part (ohm) = 50; |U_Z1B| (V) = "};
    child<QPushButton>("study_run").click();
    ASSERT_TRUE(study->table());
    study->plot().set_cursor(3);
    for (const Texts *language : {&german, &english}) {
        const Texts &texts = *language;
        if (language == &english) {
            window->choose_language(LanguageChoice::english);
            QApplication::processEvents();
            if (language_in_use() != Language::english)
                GTEST_SKIP() << "no English catalog";
            study->plot().set_cursor(3);
        }
        EXPECT_EQ(quantity_item("U_Z1B.abs").text().toStdString(), texts.voltage);
        EXPECT_TRUE(quantity_item("U_Z1B.abs").toolTip().contains(QStringLiteral("U_Z1B.abs")));
        EXPECT_EQ(quantity_item("sequence.B.load.zero_unbalance_percent").text().toStdString(),
                  texts.unbalance);
        EXPECT_TRUE(quantity_item("sequence.B.load.zero_unbalance_percent")
                        .toolTip()
                        .endsWith(QStringLiteral("\nsequence.B.load.zero_unbalance_percent")));
        EXPECT_EQ(choice.currentText().toStdString(), texts.value);
        EXPECT_EQ(child<QLabel>("study_slider_value").text().toStdString(), texts.slider);
        const std::string plot = study->plot().accessibleDescription().toStdString();
        EXPECT_NE(plot.find(texts.plot), std::string::npos) << plot;
        EXPECT_NE(plot.find(texts.cursor), std::string::npos) << plot;
        // No machine name is left where the person reads.
        for (int k = 0; k < list.count(); ++k)
            EXPECT_FALSE(list.item(k)->text().contains(QStringLiteral(".abs")));
        EXPECT_EQ(plot.find(".abs"), std::string::npos) << plot;
        EXPECT_EQ(plot.find("impedances["), std::string::npos) << plot;
        // Every name whole: the list is as wide as its widest row.
        EXPECT_GE(list.viewport()->width(), list.sizeHintForColumn(0));
    }
    window->choose_language(LanguageChoice::german);
}

// The power figures are in the list by their readable names, and a sweep of them
// keeps the balance at every point: the sources give what the loads and the line
// take.
TEST_F(StudyWindowTest, PlotsThePowerFiguresWhichKeepTheBalance)
{
    load(R"({"line": {"conductors": 4, "ideal": false, "Z_L1": [0.5, 0.2], "Z_L2": [0.5, 0.2],
                      "Z_L3": [0.5, 0.2], "Z_N": [0.8, 0.1], "opened": []},
             "consumer_b": {"structure": "star", "impedances": [[20, 5], [200, 0], [200, 0]]}})");
    ASSERT_TRUE(study->choose_path("consumer_b.impedances[1][0]"));
    type_range("10", "1000", 7);
    const std::vector<std::string> chosen{"powers.sources.P", "powers.A.P", "powers.B.P",
                                          "powers.line.losses"};
    for (const std::string &name : chosen) {
        const QString text = quantity_item(name.c_str()).text();
        EXPECT_FALSE(text.contains(QStringLiteral("powers."))) << text.toStdString();
    }
    EXPECT_EQ(quantity_item("powers.line.losses").text().toStdString(), "Verluste der Leitung (W)");
    study->choose_quantities(chosen);
    child<QPushButton>("study_run").click();
    ASSERT_TRUE(study->table());
    const SweepTable &table = *study->table();
    std::map<std::string, std::size_t> column;
    for (std::size_t k = 0; k < table.selection.size(); ++k)
        column[table.selection[k].name] = k;
    ASSERT_EQ(column.size(), chosen.size());
    for (const SweepRow &row : table.rows) {
        SCOPED_TRACE(row.value);
        for (const std::string &name : chosen)
            ASSERT_TRUE(row.values[column[name]].has_value()) << name;
        const auto value = [&](const std::string &name) {
            return static_cast<double>(*row.values[column[name]]);
        };
        const double sources = value("powers.sources.P");
        EXPECT_GT(value("powers.line.losses"), 0);
        EXPECT_NEAR(sources,
                    value("powers.A.P") + value("powers.B.P") + value("powers.line.losses"),
                    1e-9 * sources);
    }
}

// A changed value, range or choice of quantities, or another circuit, greys the plot
// and asks to sweep again; the next sweep makes it current. The slider moving the
// swept value does not.
TEST_F(StudyWindowTest, AChangedValueRangeOrChoiceGreysThePlotUntilTheNextSweep)
{
    load(broken_neutral);
    ASSERT_TRUE(study->choose_path("consumer_b.impedances[1][0]"));
    type_range("10", "1000", 20);
    study->choose_quantities({"U_SPB.abs", "I_1B.abs"});
    auto &run = child<QPushButton>("study_run");
    SweepPlotView &plot = study->plot();
    const auto sweep = [&] {
        run.click();
        ASSERT_FALSE(plot.stale());
        EXPECT_GT(coloured_pixels(plot.grab().toImage()), 100);
    };
    const auto expect_stale = [&](const char *what) {
        EXPECT_TRUE(plot.stale()) << what;
        EXPECT_EQ(coloured_pixels(plot.grab().toImage()), 0) << what;
        EXPECT_TRUE(plot.accessibleDescription().startsWith(QStringLiteral("Neu berechnen: ")))
            << what;
    };
    sweep();

    // The slider moves the swept value only: the plot stays current.
    drag({3});
    EXPECT_FALSE(plot.stale());
    window->undo();
    EXPECT_FALSE(plot.stale());

    type_range("10", "2k", 20);
    expect_stale("the range");
    sweep();
    EXPECT_EQ(study->table()->plan.range.to, 2000);
    child<QSpinBox>("study_points").setValue(21);
    expect_stale("the points");
    child<QSpinBox>("study_points").setValue(20);
    EXPECT_FALSE(plot.stale()) << "back to the range swept";
    child<QCheckBox>("study_logarithmic").click();
    expect_stale("logarithmic");
    sweep();
    tick("I_2B.abs");
    expect_stale("a quantity more");
    sweep();
    ASSERT_TRUE(study->choose_path("consumer_b.impedances[2][0]"));
    expect_stale("another value");
    sweep();
    form().check_box("CB_l3auf").click();
    expect_stale("another circuit");
    sweep();

    window->choose_language(LanguageChoice::english);
    if (language_in_use() != Language::english)
        GTEST_SKIP() << "no English catalog";
    type_range("10", "500", 20);
    EXPECT_TRUE(plot.accessibleDescription().startsWith(QStringLiteral("Sweep again: ")));
    window->choose_language(LanguageChoice::german);
}

// The study starts with quantities the circuit has values for, and follows the circuit
// until the person chooses.
TEST_F(StudyWindowTest, StartsWithQuantitiesTheCircuitHasValuesFor)
{
    struct Case {
        const char *circuit;
        std::vector<std::string> quantities;
    };
    const std::vector<Case> cases{
        {"{}", {"I_N.abs"}},
        {broken_neutral, {"U_SPB.abs"}},
        {R"({"line": {"conductors": 3, "ideal": true}})", {"U_SPA.abs", "U_SPB.abs"}}, // sorted
        {R"({"line": {"conductors": 3, "ideal": true},
             "consumer_a": {"structure": "delta", "impedances": [[300, 0], [300, 0], [300, 0]]},
             "consumer_b": {"structure": "delta", "impedances": [[300, 0], [300, 0], [300, 0]]}})",
         {"I_1.abs", "I_2.abs", "I_3.abs"}},
        {R"({"line": {"conductors": 3, "ideal": true},
             "consumer_a": {"structure": "delta", "impedances": [[300, 0], [300, 0], [300, 0]]}})",
         {"U_SPB.abs"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.circuit);
        load(c.circuit);
        std::vector<std::string> chosen = study->chosen_quantities();
        std::ranges::sort(chosen);
        EXPECT_EQ(chosen, c.quantities);
        ASSERT_TRUE(study->choose_path(study->paths().front()));
        ASSERT_TRUE(study->run_sweep());
        for (const SweepRow &row : study->table()->rows)
            for (const std::optional<Real> &value : row.values)
                EXPECT_TRUE(value.has_value()) << row.value;
    }
    // Chosen by a click, the quantities stay when the circuit changes.
    tick("I_1.abs");
    const std::vector<std::string> chosen = study->chosen_quantities();
    ASSERT_EQ(chosen.size(), 2U);
    EXPECT_NE(std::ranges::find(chosen, "I_1.abs"), chosen.end());
    EXPECT_NE(std::ranges::find(chosen, "U_SPB.abs"), chosen.end());
    load("{}");
    EXPECT_EQ(study->chosen_quantities(), chosen);
}

// What a screen reader reads: the slider's value in its unit, the notes as what they
// say, the plot as a chart with its words and cursor, the phasor drawing by name.
TEST_F(StudyWindowTest, ScreenReadersReadTheSliderInItsUnitTheNotesAndThePlot)
{
    load(opened_neutral);
    ASSERT_TRUE(study->choose_path("consumer_a.impedances[0][0]"));
    type_range("50", "200", 4); // 50, 100, 150, 200; the circuit has 100
    QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(&study->slider());
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Name).toStdString(),
              "Schieberegler für Verbraucher A: Z_1 Realteil (Ohm)");
    EXPECT_EQ(slider->text(QAccessible::Value).toStdString(), "100 Ohm");
    QAccessibleValueInterface *value = slider->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toDouble(), 100);
    EXPECT_EQ(value->minimumValue().toDouble(), 50);
    EXPECT_EQ(value->maximumValue().toDouble(), 200);
    EXPECT_EQ(value->minimumStepSize().toDouble(), 50);
    // Set through the interface: the nearest point, in the main window's circuit.
    value->setCurrentValue(180.0);
    EXPECT_EQ(study->slider().value(), 3);
    EXPECT_EQ(form().circuit()[ConsumerId::A].Z()[0].re, 200);
    EXPECT_EQ(slider->text(QAccessible::Value).toStdString(), "200 Ohm");
    QTest::keyClick(&study->slider(), Qt::Key_Left);
    EXPECT_EQ(slider->text(QAccessible::Value).toStdString(), "150 Ohm");

    // The notes are read as what they say.
    type_range("50", "4K7", 4);
    auto &range_note = child<QLabel>("study_range_note");
    ASSERT_FALSE(range_note.text().isEmpty());
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&range_note)->text(QAccessible::Name),
              range_note.text());
    type_range("0", "100", 2); // 0 ohm: refused
    drag({0});
    auto &point_note = child<QLabel>("study_point_note");
    ASSERT_TRUE(point_note.text().startsWith(QStringLiteral("Zurückgewiesen: ")));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&point_note)->text(QAccessible::Name),
              point_note.text());
    type_range("0", "100", 11);
    child<QPushButton>("study_run").click();
    auto &sweep_note = child<QLabel>("study_sweep_note");
    ASSERT_TRUE(sweep_note.text().startsWith(QStringLiteral("1 Punkt zurückgewiesen")));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&sweep_note)->text(QAccessible::Name),
              sweep_note.text());

    // The plot: a chart with its words and what the cursor reads.
    QAccessibleInterface *plot = QAccessible::queryAccessibleInterface(&study->plot());
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->role(), QAccessible::Chart);
    EXPECT_EQ(plot->text(QAccessible::Name).toStdString(), "Diagramm des Durchlaufs");
    EXPECT_TRUE(
        plot->text(QAccessible::Description)
            .startsWith(QStringLiteral(
                "Verlauf über Verbraucher A: Z_1 Realteil (Ohm) von 0 bis 100, 11 Punkte.")))
        << plot->text(QAccessible::Description).toStdString();
    study->plot().setFocus();
    QTest::keyClick(&study->plot(), Qt::Key_End);
    EXPECT_TRUE(plot->text(QAccessible::Description)
                    .contains(QStringLiteral(
                        "Ablesestrich: Verbraucher A: Z_1 Realteil (Ohm) = 100; |U_SPB| (V) = 0.")))
        << plot->text(QAccessible::Description).toStdString();

    // The phasor drawing the sweep showed has a name and words.
    ASSERT_NE(window->phasor_window(), nullptr);
    QAccessibleInterface *phasors =
        QAccessible::queryAccessibleInterface(&window->phasor_window()->view());
    EXPECT_EQ(phasors->text(QAccessible::Name).toStdString(), "Zeigerdiagramm");
    EXPECT_FALSE(phasors->text(QAccessible::Description).isEmpty());
}

// The study opens where the main window's report stays in view, on the screen whole;
// on a screen with no room for that, over the phasor window rather than the report.
TEST_F(StudyWindowTest, OpensWhereTheReportStaysInViewOnCommonScreens)
{
    // The main window as a window manager centres it (title bar 20 px), its report's
    // rows from where the form shows them.
    const QSize frame(0, 20);
    const int report_top = form().mapTo(window.get(), QPoint(0, report_rows.front())).y();
    const int report_height = report_rows.back() - report_rows.front();
    const QSize least = study->minimumSizeHint() + frame;
    const QSize wanted = QSize(1100, 760) + frame;
    struct Screen {
        QSize size;
        bool room; // for the study above the report
    };
    for (const Screen &screen :
         {Screen{{1600, 1000}, true}, Screen{{1920, 1080}, true}, Screen{{1280, 720}, false}}) {
        SCOPED_TRACE(testing::Message() << screen.size.width() << "x" << screen.size.height());
        const QRect available(QPoint(0, 0), screen.size);
        QRect main(QPoint(0, 0), (window->size() + frame).boundedTo(screen.size));
        main.moveCenter(available.center());
        const QRect report = QRect(main.left(), main.top() + frame.height() + report_top,
                                   main.width(), report_height)
                                 .intersected(main);
        const QRect phasors = place_beside(main, QSize(1200, 760) + frame, available);
        const QRect place = place_clear_of(main, report, wanted, least, available, phasors);
        EXPECT_TRUE(available.contains(place));
        EXPECT_GE(place.width(), least.width());
        EXPECT_GE(place.height(), least.height());
        if (screen.room) {
            EXPECT_FALSE(place.intersects(report));
        } else {
            EXPECT_TRUE(phasors.contains(place));
            EXPECT_EQ(place.size(), least);
            EXPECT_EQ(place.topRight(), QPoint(phasors.right(), phasors.top()));
        }
    }
    // Beside the main window where the screen is wide enough, level with it.
    const QRect main(0, 0, 1324, 780);
    const QRect place = place_clear_of(main, QRect(0, 350, 1324, 430), {1120, 780}, {700, 420},
                                       {0, 0, 2560, 1440}, {});
    EXPECT_EQ(place, QRect(1324, 0, 1120, 780));
    // Below it on a tall screen.
    EXPECT_EQ(place_clear_of(main, QRect(0, 350, 1324, 430), {1120, 780}, {700, 420},
                             {0, 0, 1400, 2000}, {}),
              QRect(0, 780, 1120, 780));
}

// A window whose frame the window manager made larger than guessed is brought onto
// the screen: the phasor window of 1200 x 701 at 81, 20 on 1280 x 720 (frame 1 px,
// title 19 px) ended at 1281, 721.
TEST(OnScreen, MovesAndShrinksAFrameOntoTheArea)
{
    const QRect screen(0, 0, 1280, 720);
    EXPECT_EQ(on_screen(QRect(80, 0, 1202, 722), screen), QRect(78, 0, 1202, 720));
    EXPECT_EQ(on_screen(QRect(100, 50, 400, 300), screen), QRect(100, 50, 400, 300));
    EXPECT_EQ(on_screen(QRect(-10, -5, 400, 300), screen), QRect(0, 0, 400, 300));
    EXPECT_EQ(on_screen(QRect(0, 0, 1400, 900), screen), screen);
    EXPECT_EQ(on_screen(QRect(900, 600, 400, 300), QRect(0, 30, 1280, 690)),
              QRect(880, 420, 400, 300));
}

} // namespace
} // namespace kallistor::test
