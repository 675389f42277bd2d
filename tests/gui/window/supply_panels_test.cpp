#include "gui_test_support.h"
#include "started_window.h"

#include "circuit/number_text.h"
#include "entry/source_presets.h"
#include "painting/diagram.h"
#include "toolkit/controls.h"
#include "window/form1.h"

#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kallistor {
namespace {

// Admittances of a closed and of an opened connection between the consumers, S.
constexpr Real closed_siemens = 1e10L;
constexpr Real opened_siemens = 1e-10L;

class SettingsWindow : public test::StartedWindow {
protected:
    void click_item(const char *group, int index)
    {
        QTest::mouseClick(&form->radio_group(group).button(index), Qt::LeftButton);
        ASSERT_EQ(form->radio_group(group).item_index(), index) << group;
    }

    void click_box(const char *name)
    {
        QTest::mouseClick(&form->check_box(name), Qt::LeftButton, {}, QPoint(6, 8));
    }

    // The report cells are painted only by a recalculation and wiped to white by
    // clear_results; x 10 lies inside column 0, left of every text.
    [[nodiscard]] bool results_shown() const
    {
        return form->qt_canvas().pixel(10, 500) == colors::generator;
    }

    // Whether a 2-pixel black line passes through (x, y), whichever rows it covers.
    [[nodiscard]] bool ink_at(int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            if (form->qt_canvas().pixel(x, y + dy) == colors::black)
                return true;
        return false;
    }

    [[nodiscard]] std::string field(const char *name) const { return form->edit(name).text(); }

    // Clicks into the field (which selects its whole text), types and presses Enter.
    void type(const char *name, const char *text)
    {
        Edit &edit = form->edit(name);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, QPoint(5, 8));
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Return);
    }

    // Starts an entry of consumer `start` (A or B): the consumer is no longer entered.
    void leave_unfinished(const char *start)
    {
        QTest::mouseClick(&form->button(start), Qt::LeftButton);
        ASSERT_FALSE(form->circuit().both_entered()) << start;
    }

    [[nodiscard]] bool focused(const char *name) const
    {
        return QApplication::focusWidget() == &form->control(name);
    }
};

// --- Source presets ---------------------------------------------------------

struct PresetCase {
    int from;
    int to;
    Real volts;
};

TEST_F(SettingsWindow, PresetWritesItsValuesDisablesTheFieldsAndResetsTheDisplayMode)
{
    const PresetCase cases[] = {
        {0, 1, 230.9401L}, {1, 0, 230.0L}, {2, 0, 230.0L}, {2, 1, 230.9401L}};
    for (const PresetCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "from item " << c.from << " to " << c.to);
        if (form->radio_group("RG_uampl").item_index() != c.from)
            click_item("RG_uampl", c.from);
        // Values the free mode may have taken from the user; the preset replaces them.
        // Under a preset the fields are disabled, so they are stored as the fields
        // would store them.
        Calculator &calculator = form->calculator();
        for (const auto &[name, text] : {std::pair{"E_u1", "100"}, std::pair{"E_p1", "30"},
                                         std::pair{"E_u3", "5"}, std::pair{"E_p3", "-240"}})
            ASSERT_EQ(calculator.commit(name, text).status, CommitStatus::stored) << name;
        click_item("RG_betr_wink", 1);
        ASSERT_FALSE(form->circuit().display_polar);

        click_item("RG_uampl", c.to);

        const Circuit &circuit = form->circuit();
        EXPECT_EQ(circuit.preset, static_cast<SourcePreset>(c.to));
        const std::array<const Polar *, 3> sources{&circuit.U_q1, &circuit.U_q2, &circuit.U_q3};
        const std::array<Real, 3> angles{0, -120, 120};
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(sources[k]->abs, c.volts) << k;
            EXPECT_EQ(sources[k]->deg, angles[k]) << k;
        }
        for (const char *name : {"E_u1", "E_u2", "E_u3"}) {
            EXPECT_EQ(field(name), format_number(c.volts)) << name;
            EXPECT_FALSE(form->edit(name).isEnabled()) << name;
        }
        EXPECT_EQ(field("E_p1"), "     0.0000");
        EXPECT_EQ(field("E_p2"), "  -120.0000");
        EXPECT_EQ(field("E_p3"), "   120.0000");
        for (const char *name : {"E_p1", "E_p2", "E_p3"})
            EXPECT_FALSE(form->edit(name).isEnabled()) << name;
        EXPECT_EQ(form->label("L_u2").text(), "U_q2 =                       Veff");

        EXPECT_EQ(form->radio_group("RG_betr_wink").item_index(), 0);
        EXPECT_TRUE(circuit.display_polar);
        EXPECT_TRUE(results_shown());
        // The solution uses the preset: source 1 lies on the real axis.
        const Solution &solution = form->solution();
        EXPECT_NEAR(static_cast<double>(solution.U_q1.re), static_cast<double>(c.volts), 1e-9);
        EXPECT_NEAR(static_cast<double>(solution.node_potential[1].re),
                    static_cast<double>(c.volts), 1e-3);
        EXPECT_TRUE(recorder.messages.empty());
    }
}

TEST_F(SettingsWindow, FreeModeKeepsThePresetValuesEditableWithTheFocusInTheFirstField)
{
    click_item("RG_uampl", 1);
    click_item("RG_uampl", 2);

    const Circuit &circuit = form->circuit();
    EXPECT_EQ(circuit.preset, SourcePreset::free);
    EXPECT_EQ(circuit.U_q2.abs, 230.9401L);
    EXPECT_EQ(circuit.U_q3.deg, 120);
    for (const char *name : {"E_u1", "E_u2", "E_u3", "E_p1", "E_p2", "E_p3"})
        EXPECT_TRUE(form->edit(name).isEnabled()) << name;
    EXPECT_EQ(field("E_u3"), "   230.9401");
    EXPECT_EQ(field("E_p3"), "   120.0000");
    EXPECT_TRUE(focused("E_u1"));
    EXPECT_EQ(form->edit("E_u1").selectedText(), QString::fromStdString(field("E_u1")));
    EXPECT_TRUE(results_shown());
    EXPECT_TRUE(recorder.messages.empty());
}

// Every recalculation redraws the diagram, which sets the source fields up again; in
// the free mode that must neither move the focus nor commit the field being typed in.
TEST_F(SettingsWindow, RedrawInFreeModeLeavesTheFocusWhereTheUserIsTyping)
{
    click_item("RG_uampl", 2);
    ASSERT_TRUE(focused("E_u1"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(focused("E_u2"));
    QTest::keyClicks(&form->edit("E_u2"), "99");

    form->recalculate();
    EXPECT_TRUE(focused("E_u2"));
    form->draw_circuit();
    EXPECT_TRUE(focused("E_u2"));
    EXPECT_EQ(form->circuit().U_q2.abs, 230);
    EXPECT_TRUE(results_shown());

    // A line setting recalculates as well; the focus then is where the user clicked.
    click_item("RG_ltg_imp", 1);
    EXPECT_FALSE(focused("E_u1"));
    EXPECT_TRUE(form->edit("E_u1").isEnabled());
}

// Results wait for the consumer being entered: a preset wipes the report and paints
// none of half-typed values; finishing the entry then shows the preset's results.
TEST_F(SettingsWindow, PresetWithAConsumerUnfinishedWipesAndWaitsForIt)
{
    const std::pair<const char *, const char *> cases[] = {{"B_eing_b", "B_umr_b"},
                                                           {"B_eing_a", "B_a_ende"}};
    Real volts = 230.0L;
    for (const auto &[start, finish] : cases) {
        SCOPED_TRACE(start);
        volts = volts == 230.0L ? 230.9401L : 230.0L;
        leave_unfinished(start);
        form->recalculate();
        ASSERT_TRUE(results_shown());
        const int recalculations = form->observation.recalculations;

        click_item("RG_uampl", volts == 230.0L ? 0 : 1);
        EXPECT_EQ(form->observation.recalculations, recalculations);
        EXPECT_FALSE(results_shown());
        EXPECT_EQ(form->circuit().U_q1.abs, volts);
        EXPECT_EQ(form->circuit().U_q3.deg, 120);
        EXPECT_EQ(field("E_u2"), format_number(volts));
        EXPECT_EQ(field("E_p3"), "   120.0000");
        // The display mode was already magnitude and angle: no click, no message.
        EXPECT_TRUE(recorder.messages.empty());

        QTest::mouseClick(&form->button(finish), Qt::LeftButton);
        ASSERT_TRUE(form->circuit().both_entered());
        EXPECT_TRUE(results_shown());
        EXPECT_NEAR(static_cast<double>(form->solution().node_potential[1].re),
                    static_cast<double>(volts), 1e-3);
    }
}

// Every recalculation of a preset click solves and echoes source 3 as its field
// shows it (+120 degrees), although the preset itself stores -240.
TEST_F(SettingsWindow, PresetReportEchoesTheSourcesAsTheFieldsShowThem)
{
    std::vector<Real> echoed_angles;
    form->observation.run_pipeline = [&](Calculator &calculator, Canvas &canvas) {
        RecalculationResult result = calculator.recalculate(&canvas);
        echoed_angles.push_back(calculator.solution().U_q3.deg);
        return result;
    };
    click_item("RG_betr_wink", 1);
    for (const int item : {1, 0, 2, 1}) {
        SCOPED_TRACE(item);
        echoed_angles.clear();
        click_item("RG_uampl", item);
        EXPECT_FALSE(echoed_angles.empty());
        for (const Real angle : echoed_angles)
            EXPECT_EQ(angle, 120);
        EXPECT_EQ(field("E_p3"), "   120.0000");
        EXPECT_TRUE(results_shown());
    }
}

TEST_F(SettingsWindow, PresetSwitchingBackTheDisplayModeAsksForAnUnfinishedConsumer)
{
    click_item("RG_betr_wink", 1);
    leave_unfinished("B_eing_b");
    click_item("RG_uampl", 1);
    ASSERT_EQ(recorder.messages.size(), 1U);
    EXPECT_EQ(recorder.messages[0].text, "Vor der Berechnung muss Verbraucher B bearbeitet sein.");
    EXPECT_TRUE(form->circuit().display_polar);
}

// A typed source value shows its results at once, as a typed line impedance does.
TEST_F(SettingsWindow, TypedSourceValueInFreeModeRecalculates)
{
    click_item("RG_uampl", 2);
    ASSERT_TRUE(focused("E_u1"));
    ASSERT_TRUE(results_shown());
    const int wipes = form->observation.results_wipes;
    QTest::keyClicks(&form->edit("E_u1"), "400");
    QTest::keyClick(&form->edit("E_u1"), Qt::Key_Return);

    EXPECT_EQ(form->circuit().U_q1.abs, 400);
    EXPECT_EQ(field("E_u1"), "   400.0000");
    EXPECT_GT(form->observation.results_wipes, wipes);
    EXPECT_TRUE(results_shown());
    EXPECT_NEAR(static_cast<double>(form->solution().node_potential[1].re), 400.0, 1e-3);
    EXPECT_TRUE(recorder.messages.empty());

    type("E_p2", "-300"); // stored as +60 degrees
    EXPECT_EQ(field("E_p2"), "    60.0000");
    EXPECT_TRUE(results_shown());
    EXPECT_NEAR(static_cast<double>(form->solution().node_potential[2].im),
                230 * std::sqrt(3.0) / 2, 1e-3);

    // A preset then replaces the typed values.
    click_item("RG_uampl", 0);
    EXPECT_EQ(form->circuit().U_q1.abs, 230);
    EXPECT_EQ(field("E_u1"), "   230.0000");
}

TEST_F(SettingsWindow, TypedSourceValueWithAConsumerUnfinishedWipesTheResults)
{
    click_item("RG_uampl", 2);
    leave_unfinished("B_eing_a");
    form->recalculate();
    ASSERT_TRUE(results_shown());
    const int recalculations = form->observation.recalculations;

    type("E_u3", "100");
    EXPECT_EQ(form->circuit().U_q3.abs, 100);
    EXPECT_EQ(field("E_u3"), "   100.0000");
    EXPECT_FALSE(results_shown());
    EXPECT_EQ(form->observation.recalculations, recalculations);
    EXPECT_TRUE(recorder.messages.empty());
}

TEST(SourcePresets, SelectingAndSettingUpStoreTheSamePhasors)
{
    struct Case {
        SourcePreset preset;
        Real volts;
    };
    for (const Case c :
         {Case{SourcePreset::volts_230, 230.0L}, Case{SourcePreset::volts_230_94, 230.9401L}}) {
        Circuit circuit;
        select_source_preset(circuit, c.preset);
        EXPECT_EQ(circuit.preset, c.preset);
        EXPECT_EQ(circuit.U_q3.deg, -240);
        EXPECT_EQ(circuit.U_q2.abs, c.volts);
        EXPECT_FALSE(apply_source_preset(circuit));
        EXPECT_EQ(circuit.U_q3.deg, 120);
        EXPECT_EQ(circuit.U_q3.abs, c.volts);
    }

    Circuit circuit;
    circuit.U_q1 = {12, 34};
    select_source_preset(circuit, SourcePreset::free);
    EXPECT_EQ(circuit.preset, SourcePreset::free);
    EXPECT_TRUE(apply_source_preset(circuit));
    EXPECT_EQ(circuit.U_q1.abs, 12);
    EXPECT_EQ(circuit.U_q1.deg, 34);
}

// --- Line configuration -----------------------------------------------------

TEST_F(SettingsWindow, ThreeConductorsHideTheNeutralImpedanceAndTheNeutralLine)
{
    const char *neutral_controls[] = {"L_zn", "L_ln", "E_znre", "E_znim"};
    ASSERT_TRUE(ink_at(400, 180));

    click_item("RG_ltg34", 0);
    EXPECT_TRUE(form->circuit().three_wire);
    for (const char *name : neutral_controls)
        EXPECT_TRUE(form->control(name).isHidden()) << name;
    EXPECT_FALSE(ink_at(400, 180));
    EXPECT_TRUE(results_shown());
    // The neutral conductor is absent: 1e10 ohm shown, 1e-10 S in the network.
    EXPECT_EQ(form->solution().Z_N.abs, 1e10L);
    EXPECT_EQ(form->solution().admittances.Y_N.re, 1e-10L);

    click_item("RG_ltg34", 1);
    EXPECT_FALSE(form->circuit().three_wire);
    for (const char *name : neutral_controls)
        EXPECT_FALSE(form->control(name).isHidden()) << name;
    EXPECT_TRUE(ink_at(400, 180));
    EXPECT_TRUE(results_shown());
    EXPECT_EQ(form->solution().admittances.Y_N.re, 1e10L);
}

// "N aufgetrennt" is offered where the neutral connection between the consumers
// exists: with four conductors whenever consumer B is in star, with three only when
// both star points are joined.
TEST_F(SettingsWindow, ConductorCountDecidesWhetherTheNeutralCanBeOpened)
{
    struct Case {
        int structure_a; // 0 star, 1 delta
        int structure_b;
        bool with_four;
        bool with_three;
    };
    const Case cases[] = {
        {0, 0, true, true}, {1, 0, true, false}, {1, 1, false, false}, {0, 1, false, false}};
    const CheckBox &neutral = form->check_box("CB_nauf");
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "A " << c.structure_a << ", B " << c.structure_b);
        if (form->radio_group("RG_struktur_a").item_index() != c.structure_a)
            click_item("RG_struktur_a", c.structure_a);
        if (form->radio_group("RG_struktur_b").item_index() != c.structure_b)
            click_item("RG_struktur_b", c.structure_b);
        click_item("RG_ltg34", 0);
        EXPECT_EQ(neutral.isVisible(), c.with_three);
        click_item("RG_ltg34", 1);
        EXPECT_EQ(neutral.isVisible(), c.with_four);
    }
}

TEST_F(SettingsWindow, LineChangeWithAConsumerUnfinishedWipesWithoutRecalculating)
{
    leave_unfinished("B_eing_a");
    for (const auto &[group, item] :
         {std::pair{"RG_ltg34", 0}, std::pair{"RG_ltg_imp", 1}, std::pair{"RG_ltg34", 1}}) {
        form->recalculate();
        ASSERT_TRUE(results_shown());
        click_item(group, item);
        EXPECT_FALSE(results_shown()) << group << " " << item;
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(SettingsWindow, RealLineShowsZeroedFieldsAndIdealLineZeroesTheImpedances)
{
    ASSERT_FALSE(form->panel("P_zltg").isVisible());
    ASSERT_TRUE(ink_at(380, 20));

    click_item("RG_ltg_imp", 1);
    EXPECT_FALSE(form->circuit().ideal_line);
    EXPECT_TRUE(form->panel("P_zltg").isVisible());
    for (const char *name :
         {"E_zl1re", "E_zl2re", "E_zl3re", "E_znre", "E_zl1im", "E_zl2im", "E_zl3im", "E_znim"}) {
        EXPECT_EQ(field(name), "     0.0000") << name;
        EXPECT_TRUE(form->edit(name).isVisible()) << name;
    }
    // The impedance box sits on conductor L1 where the ideal line runs straight.
    EXPECT_EQ(form->qt_canvas().pixel(380, 20), colors::line);
    EXPECT_TRUE(results_shown());

    for (const auto &[name, text] :
         {std::pair{"E_zl1re", "5"}, std::pair{"E_zl1im", "3"}, std::pair{"E_zl3re", "1"},
          std::pair{"E_zl3im", "-2"}, std::pair{"E_znre", "2"}, std::pair{"E_znim", "1"}})
        type(name, text);
    const Circuit &circuit = form->circuit();
    ASSERT_EQ(circuit.Z_L3.im, -2);
    ASSERT_EQ(circuit.Z_N.re, 2);
    click_item("RG_ltg_imp", 0);
    EXPECT_TRUE(circuit.ideal_line);
    EXPECT_FALSE(form->panel("P_zltg").isVisible());
    for (const Complex *z : {&circuit.Z_L1, &circuit.Z_L2, &circuit.Z_L3, &circuit.Z_N}) {
        EXPECT_EQ(z->re, 0);
        EXPECT_EQ(z->im, 0);
    }
    EXPECT_TRUE(ink_at(380, 20));
    EXPECT_TRUE(results_shown());

    // Real again: the typed impedances are back in the fields and in the results.
    click_item("RG_ltg_imp", 1);
    const std::pair<const char *, const char *> shown[] = {
        {"E_zl1re", "     5.0000"}, {"E_zl2re", "     0.0000"}, {"E_zl3re", "     1.0000"},
        {"E_znre", "     2.0000"},  {"E_zl1im", "     3.0000"}, {"E_zl2im", "     0.0000"},
        {"E_zl3im", "    -2.0000"}, {"E_znim", "     1.0000"}};
    for (const auto &[name, text] : shown)
        EXPECT_EQ(field(name), text) << name;
    EXPECT_EQ(circuit.Z_L1.re, 5);
    EXPECT_EQ(circuit.Z_L3.im, -2);
    EXPECT_EQ(circuit.Z_N.im, 1);
    EXPECT_TRUE(results_shown());
    EXPECT_NEAR(static_cast<double>(form->solution().Z_L1.abs), std::hypot(5.0, 3.0), 1e-12);
    EXPECT_NEAR(static_cast<double>(form->solution().admittances.Y_L3.re), 1.0 / 5, 1e-12);
}

TEST_F(SettingsWindow, NeutralImpedanceSurvivesTheIdealLineWhileThereAreThreeConductors)
{
    // The neutral conductor's fields are hidden with three conductors: its impedance
    // is typed while there are four.
    click_item("RG_ltg_imp", 1);
    for (const auto &[name, text] : {std::pair{"E_zl2re", "4"}, std::pair{"E_zl2im", "4"},
                                     std::pair{"E_znre", "2,5"}, std::pair{"E_znim", "-1,5"}})
        type(name, text);
    click_item("RG_ltg34", 0);
    const Circuit &circuit = form->circuit();
    ASSERT_EQ(circuit.Z_L2.re, 4);
    ASSERT_EQ(circuit.Z_N.re, 2.5L);

    click_item("RG_ltg_imp", 0);
    EXPECT_EQ(circuit.Z_L2.re, 0);
    EXPECT_EQ(circuit.Z_N.re, 2.5L);
    EXPECT_EQ(circuit.Z_N.im, -1.5L);
    EXPECT_EQ(field("E_znre"), "     2.5000");
    EXPECT_EQ(field("E_znim"), "    -1.5000");

    // Back to four conductors on the ideal line: now the neutral conductor is zeroed.
    click_item("RG_ltg34", 1);
    EXPECT_EQ(circuit.Z_N.re, 0);
    EXPECT_EQ(field("E_znre"), "     0.0000");

    // And brought back with the others when the line is real again.
    click_item("RG_ltg_imp", 1);
    EXPECT_EQ(field("E_zl2re"), "     4.0000");
    EXPECT_EQ(field("E_znre"), "     2.5000");
    EXPECT_EQ(field("E_znim"), "    -1.5000");
    EXPECT_EQ(circuit.Z_N.im, -1.5L);
}

// With the node-potential table on show, every settings change leaves the table and
// the diagram's node numbers (yellow tags) in place after its recalculation.
TEST_F(SettingsWindow, NodeTableAndNodeNumbersStayThroughSettingsChanges)
{
    QTest::mouseClick(&form->button("Button6"), Qt::LeftButton);
    ASSERT_TRUE(form->panel("P_pot").isVisible());
    const std::pair<const char *, int> clicks[] = {
        {"RG_uampl", 1}, {"RG_ltg34", 0}, {"RG_ltg_imp", 1}, {"RG_uampl", 2}, {"RG_ltg34", 1}};
    for (const auto &[group, item] : clicks) {
        click_item(group, item);
        EXPECT_TRUE(form->panel("P_pot").isVisible()) << group << " " << item;
        EXPECT_EQ(form->list_box("LB_pot").line_count(), 13) << group << " " << item;
        // Inside the tag of node 0 at (293, 156), right of its digit.
        EXPECT_EQ(form->qt_canvas().pixel(310, 170), colors::tag_yellow) << group << " " << item;
    }
}

// --- Opened conductors ------------------------------------------------------

struct OpenedCase {
    const char *box;
    int y;
    Complex NetworkAdmittances::*admittance;
};

TEST_F(SettingsWindow, OpenedOuterConductorTurnsRedLeavesAGapAndRecalculates)
{
    const OpenedCase cases[] = {{"CB_l1auf", 20, &NetworkAdmittances::Y_AB1},
                                {"CB_l2auf", 60, &NetworkAdmittances::Y_AB2},
                                {"CB_l3auf", 100, &NetworkAdmittances::Y_AB3}};
    for (const OpenedCase &c : cases) {
        SCOPED_TRACE(c.box);
        ASSERT_TRUE(ink_at(977, c.y));
        click_box(c.box);
        ASSERT_TRUE(form->check_box(c.box).isChecked());
        EXPECT_EQ(color_of(form->check_box(c.box)), colors::red);
        EXPECT_EQ((form->solution().admittances.*c.admittance).re, opened_siemens);
        EXPECT_FALSE(ink_at(977, c.y));
        EXPECT_TRUE(ink_at(900, c.y));
        EXPECT_TRUE(ink_at(1034, c.y));
        EXPECT_TRUE(results_shown());
        // No current flows into consumer B on the opened conductor.
        const int k = c.y / 40; // 0, 1, 2
        const Complex &a = form->solution().node_potential[4 + k];
        const Complex &b = form->solution().node_potential[8 + k];
        EXPECT_GT(std::abs(static_cast<double>(a.re - b.re)) +
                      std::abs(static_cast<double>(a.im - b.im)),
                  1.0);

        click_box(c.box);
        EXPECT_EQ(color_of(form->check_box(c.box)), colors::white);
        EXPECT_EQ((form->solution().admittances.*c.admittance).re, closed_siemens);
        EXPECT_TRUE(ink_at(977, c.y));
        EXPECT_TRUE(results_shown());
    }
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(SettingsWindow, OpenedNeutralTurnsRedAndCutsTheNeutralBetweenTheConsumers)
{
    ASSERT_TRUE(ink_at(977, 180));
    click_box("CB_nauf");
    EXPECT_EQ(color_of(form->check_box("CB_nauf")), colors::red);
    EXPECT_EQ(form->solution().admittances.Y_ABN.re, opened_siemens);
    EXPECT_FALSE(ink_at(977, 180));
    EXPECT_TRUE(results_shown());
}

TEST_F(SettingsWindow, EveryBoxClickReevaluatesAllFourBoxes)
{
    // Without a recalculation afterwards nothing else recolours the boxes.
    leave_unfinished("B_eing_b");
    CheckBox &l2 = form->check_box("CB_l2auf");
    l2.blockSignals(true);
    l2.setChecked(true);
    l2.blockSignals(false);

    click_box("CB_l1auf");
    EXPECT_EQ(color_of(form->check_box("CB_l1auf")), colors::red);
    EXPECT_EQ(color_of(l2), colors::red);
    // The circuit takes all four boxes as they are; the next recalculation
    // derives the admittances from them.
    EXPECT_EQ(form->circuit().opened, (OpenedConductors{true, true, false, false}));
    EXPECT_FALSE(ink_at(977, 60));
    EXPECT_FALSE(results_shown());
    EXPECT_FALSE(form->circuit()[ConsumerId::B].entered);
}

TEST_F(SettingsWindow, OpeningAllOuterConductorsCountsAnUnfinishedConsumerBAsEntered)
{
    const Consumer &b = form->circuit()[ConsumerId::B];
    leave_unfinished("B_eing_b");
    form->clear_results();

    click_box("CB_l1auf");
    click_box("CB_l3auf");
    EXPECT_FALSE(b.entered);
    EXPECT_FALSE(results_shown());

    click_box("CB_l2auf");
    EXPECT_TRUE(b.entered);
    EXPECT_TRUE(results_shown());

    // Closing one of them again: B is unfinished again and the results wait for it.
    click_box("CB_l1auf");
    EXPECT_FALSE(b.entered);
    EXPECT_FALSE(results_shown());
    EXPECT_TRUE(form->panel("P_wahl_b").isVisible()); // the entry of B is still on show

    click_box("CB_l1auf");
    EXPECT_TRUE(b.entered);
    EXPECT_TRUE(results_shown());
    // Finished while cut off, B stays entered when a conductor closes.
    QTest::mouseClick(&form->button("B_umr_b"), Qt::LeftButton);
    click_box("CB_l3auf");
    EXPECT_TRUE(b.entered);
    EXPECT_TRUE(results_shown());
    EXPECT_TRUE(recorder.messages.empty());
}

TEST_F(SettingsWindow, ClosingAConductorKeepsAConsumerBEnteredBeforeTheCutOff)
{
    for (const char *box : {"CB_l1auf", "CB_l2auf", "CB_l3auf"})
        click_box(box);
    for (const char *box : {"CB_l2auf", "CB_l1auf"}) {
        click_box(box);
        EXPECT_TRUE(form->circuit()[ConsumerId::B].entered) << box;
        EXPECT_TRUE(results_shown()) << box;
    }
}

} // namespace
} // namespace kallistor
