/*
 * Checks what the window tells assistive technology: names of controls, the press action of a
 * button, field tooltips and the report as a readable document. The fixture starts the window in
 * German; its helpers click radio items, let queued work run and read names and text back through
 * Qt's accessibility interfaces. Expected values are partly fixed strings and partly come from
 * field_table, field_tooltip and report_text, so both the wording and its agreement with the
 * program's own data are tested. After a click, settle() has to run before names or text that are
 * updated by queued work are compared. The language test at the end works without the fixture and
 * sets and restores the language itself.
 */
#include "started_window.h"

#include "entry/entry_fields.h"
#include "language/language.h"
#include "painting/report_text.h"
#include "toolkit/controls.h"
#include "window/form1.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

namespace kallistor {
namespace {

std::string name_of(QObject &object)
{
    // Qt keeps ownership of the interface, so it must not be deleted here. An object without one
    // yields an empty name, which fails the name checks instead of crashing them.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&object);
    return iface ? iface->text(QAccessible::Name).toStdString() : std::string();
}

// The unit (or, for a ratio, the quantity) a field's name must say, by what it stores.
std::string_view unit_word(FieldQuantity quantity)
{
    switch (quantity) {
    case FieldQuantity::source_abs:
        return "in Volt";
    case FieldQuantity::source_deg:
    case FieldQuantity::Z_deg:
        return "in Grad";
    case FieldQuantity::Ls:
        return "in Henry";
    case FieldQuantity::C:
        return "in Farad";
    case FieldQuantity::P_el:
    case FieldQuantity::P_mech:
        return "in kW";
    case FieldQuantity::cos_phi:
        return "Leistungsfaktor";
    case FieldQuantity::eta:
        return "Wirkungsgrad";
    // Every quantity not listed above counts as ohm. A new quantity with another unit needs its
    // own case, or the name test will demand "in Ohm" of it.
    default:
        return "in Ohm";
    }
}

// The window in German, whatever the environment says.
class Accessibility : public test::StartedWindow {
protected:
    void SetUp() override
    {
        // The language comes before the base set-up, so texts made during that set-up are already
        // German.
        use_language(Language::german);
        StartedWindow::SetUp();
    }

    // Queued renamings and announcements run.
    static void settle() { QCoreApplication::processEvents(); }

    void click_item(std::string_view group, int index)
    {
        QRadioButton &item = form->radio_group(group).button(index);
        // The point lies near the left edge at half height. QTest would otherwise click the
        // centre, which can fall beside a short caption, where a radio button does not react.
        QTest::mouseClick(&item, Qt::LeftButton, {}, QPoint(7, item.height() / 2));
        settle();
    }

    std::string field_name(std::string_view field) { return name_of(form->edit(field)); }

    // The document of the canvas among the window's accessible children.
    QAccessibleInterface *report() const
    {
        QAccessibleInterface *window = QAccessible::queryAccessibleInterface(form.get());
        // Only direct children of the window are searched. Without an interface for the window the
        // loop never starts and the result is null, which callers have to check.
        for (int k = 0; window && k < window->childCount(); ++k) {
            QAccessibleInterface *child = window->child(k);
            if (child && child->role() == QAccessible::Document)
                return child;
        }
        return nullptr;
    }

    std::string report_text_read() const
    {
        QAccessibleInterface *doc = report();
        QAccessibleTextInterface *text = doc ? doc->textInterface() : nullptr;
        // The placeholder keeps a missing interface apart from an empty report: the wipe check
        // expects "" and would otherwise pass with no document at all.
        if (!text)
            return "(no text interface)";
        return text->text(0, text->characterCount()).toStdString();
    }

    std::string core_report() const
    {
        // Built afresh from the form's present circuit and solution, so call it after the change
        // whose report is to be compared.
        return report_text(form->circuit(), form->solution(), form->solution().messages);
    }
};

TEST_F(Accessibility, EveryButtonCheckBoxRadioItemAndFieldHasAName)
{
    int named = 0;
    for (QWidget *control : form->findChildren<QWidget *>()) {
        const bool operable =
            dynamic_cast<Button *>(control) || dynamic_cast<CheckBox *>(control) ||
            qobject_cast<QRadioButton *>(control) || dynamic_cast<Edit *>(control);
        if (!operable)
            continue;
        const std::string name = name_of(*control);
        // Trimming makes a name of nothing but blanks count as missing.
        EXPECT_NE(QString::fromStdString(name).trimmed(), QString())
            << control->objectName().toStdString() << " " << control->metaObject()->className();
        ++named;
    }
    // The total of 125 guards the loop itself: if the casts above stopped matching, no control
    // would be checked and the test would still pass. Adding or removing an operable control means
    // adjusting it.
    EXPECT_EQ(named, 18 + 4 + 78 + 25);
    for (const char *group : {"RG_ltg34", "RG_uampl", "RG_struktur_a", "RG_Wahl_b"})
        EXPECT_NE(name_of(form->radio_group(group)), "") << group;
}

// A screen reader reads a button's caption once, as the button's name: the label that
// paints the caption inside it is not a child of its own.
TEST_F(Accessibility, AButtonsCaptionIsReadOnceAsItsName)
{
    for (Button *button : form->findChildren<Button *>()) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->childCount(), 0) << button->objectName().toStdString();
        EXPECT_EQ(iface->role(), QAccessible::Button);
        EXPECT_EQ(iface->text(QAccessible::Name), button->accessibleName());
    }
    // Pressed by assistive technology, it does what a click does.
    Button &show_table = form->button("Button6");
    // Hidden beforehand, so that the check at the end proves the action opened the panel. No
    // events are processed in between: the press has to take effect before doAction returns.
    ASSERT_TRUE(form->panel("P_pot").isHidden());
    QAccessibleActionInterface *actions =
        QAccessible::queryAccessibleInterface(&show_table)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(form->panel("P_pot").isHidden());
}

TEST_F(Accessibility, EveryFieldNameIsItsOwnAndSaysTheUnit)
{
    std::map<std::string, std::string> owner;
    for (const FieldSpec &field_entry : field_table()) {
        const std::string name = field_name(field_entry.name);
        SCOPED_TRACE(std::string(field_entry.name) + ": " + name);
        EXPECT_NE(name.find(unit_word(field_entry.quantity)), std::string::npos);
        // emplace leaves an existing entry alone, so for a duplicate name `where` still points to
        // the first field that had it, and the failure names both fields.
        const auto [where, fresh] = owner.emplace(name, field_entry.name);
        EXPECT_TRUE(fresh) << "also the name of " << where->second;
    }
    EXPECT_EQ(owner.size(), field_table().size());
}

TEST_F(Accessibility, FieldNamesSayWhatTheirRowShows)
{
    // These hold for the window as started, both consumers in star and no entry begun; in delta
    // the branch names differ, as the next test shows.
    const std::map<std::string_view, std::string_view> expected{
        {"E_u1", "U_q1 Effektivwert in Volt"},
        {"E_p2", "U_q2 Winkel in Grad"},
        {"E_zl3im", "Z_L3 Imaginärteil in Ohm"},
        {"E_znre", "Z_N Realteil in Ohm"},
        {"E_a1_11", "Z_1A Realteil in Ohm"},
        {"E_b2_32", "Z_3B Winkel in Grad"},
        {"E_a3_22", "Verbraucher A, Z_L2: Serieninduktivität Ls in Henry"},
        {"E_b4_3", "Z_3B Kapazität in Farad"},
        {"E_b5_1", "Verbraucher B: elektrische Leistung P_el in kW"},
        {"E_a6_3", "Verbraucher A: Wirkungsgrad eta"},
        {"E_a6_2", "Verbraucher A, Motor mit P_mech: Leistungsfaktor cos(phi)"},
        {"E_b12", "Z_1B äquivalent: Imaginärteil in Ohm"},
    };
    for (const auto &[field, name] : expected)
        EXPECT_EQ(field_name(field), name) << field;
    EXPECT_EQ(name_of(form->button("B_eing_a")), "Eingabe Verbraucher A starten");
    EXPECT_EQ(name_of(form->button("Button3")),
              "Eingabe Verbraucher A beenden und Werte äquivalent in Z = RE + j IM umrechnen");
}

// The rows of an entry panel name the branches of the consumer's structure; the
// names follow when the captions change, and when undo brings the old ones back.
TEST_F(Accessibility, FieldNamesFollowTheCaptionsOfTheEntryOnShow)
{
    click_item("RG_struktur_a", 1); // delta
    for (const int kind : {1, 3}) {
        // Kinds count from 1 and radio items from 0: kind 3 is item 2.
        click_item("RG_Wahl_A", kind - 1);
        QTest::mouseClick(&form->button("B_eing_a"), Qt::LeftButton);
        settle();
    }
    EXPECT_EQ(field_name("E_a3_31"), "Verbraucher A, Z_L31: Serienwiderstand Rs in Ohm");
    EXPECT_EQ(field_name("E_a1_22"), "Z_23A Imaginärteil in Ohm");
    // Consumer B was left in star, so its branch keeps the single index while A's have two.
    EXPECT_EQ(field_name("E_b1_11"), "Z_1B Realteil in Ohm");

    // Undoes only until A is back in star, however many steps the clicks above recorded. undo()
    // returning false ends the loop, and the assertion below then reports the failure.
    while (form->circuit()[ConsumerId::A].star == false && form->undo())
        settle();
    ASSERT_TRUE(form->circuit()[ConsumerId::A].star);
    QTest::mouseClick(&form->button("B_a_neu"), Qt::LeftButton);
    click_item("RG_Wahl_A", 0);
    QTest::mouseClick(&form->button("B_eing_a"), Qt::LeftButton);
    settle();
    EXPECT_EQ(field_name("E_a1_22"), "Z_2A Imaginärteil in Ohm");
}

// Every field says in its tooltip what it takes; the branch named follows the
// structure on show.
TEST_F(Accessibility, EveryFieldHasATooltipWithItsQuantityUnitAndRange)
{
    settle();
    for (const FieldSpec &field : field_table())
        EXPECT_EQ(form->edit(field.name).toolTip().toStdString(),
                  field_tooltip(field, form->circuit()[field.consumer].star))
            << field.name;
    // The loop compares with field_tooltip itself and would accept a wrong wording there; these
    // literals pin the text. Switching A to delta turns C_2A into C_23A, while B's C_2B stays.
    EXPECT_EQ(form->edit("E_a4_2").toolTip().toStdString(),
              "Kapazität C_2A in F, 1E-12 … 100, z. B. 4.7E-6 für 4.7 µF");
    click_item("RG_struktur_a", 1); // delta
    EXPECT_EQ(form->edit("E_a4_2").toolTip().toStdString(),
              "Kapazität C_23A in F, 1E-12 … 100, z. B. 4.7E-6 für 4.7 µF");
    EXPECT_EQ(form->edit("E_b4_2").toolTip().toStdString(),
              "Kapazität C_2B in F, 1E-12 … 100, z. B. 4.7E-6 für 4.7 µF");
}

TEST_F(Accessibility, TheCanvasReadsAsTheReportAndFollowsARecalculation)
{
    QAccessibleInterface *doc = report();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->text(QAccessible::Name).toStdString(), "Bericht");
    EXPECT_TRUE(doc->state().readOnly);
    const std::string polar = report_text_read();
    ASSERT_TRUE(form->results_shown());
    EXPECT_EQ(polar, core_report());
    EXPECT_NE(polar.find("U_q1"), std::string::npos);

    click_item("RG_betr_wink", 1); // real and imaginary parts
    const std::string rectangular = report_text_read();
    // Differing from the polar text shows the document was renewed; agreeing with the core report
    // shows it was renewed correctly.
    EXPECT_NE(rectangular, polar);
    EXPECT_EQ(rectangular, core_report());

    // The node-potential table follows the report while it is on show.
    QTest::mouseClick(&form->button("Button6"), Qt::LeftButton);
    settle();
    const ListBox &table = form->list_box("LB_pot");
    ASSERT_TRUE(table.isVisible());
    // The report, a line break, then each table line with its own line break: the final break is
    // part of the comparison.
    std::string expected = core_report() + "\n";
    for (int k = 0; k < table.line_count(); ++k)
        expected += table.line(k) + "\n";
    EXPECT_EQ(report_text_read(), expected);

    // A wiped report leaves nothing to read; undo brings it back.
    click_item("RG_struktur_b", 1);
    EXPECT_FALSE(form->results_shown());
    EXPECT_EQ(report_text_read(), "");
    ASSERT_TRUE(form->undo());
    settle();
    // `expected` still includes the table, so undo has to bring back the table's text along with
    // the report.
    EXPECT_EQ(report_text_read(), expected);
}

// English where English is in use: the names are translated, the quantity names not.
TEST(AccessibilityLanguage, NamesAreInTheLanguageInUse)
{
    // The destructor restores German even when the test is skipped or leaves early. Declared
    // first, it is destroyed last, after the form, so the language does not change under a living
    // window.
    struct German {
        ~German() { use_language(Language::german); }
    } back_to_german;
    if (!use_language(Language::english))
        GTEST_SKIP() << "no English catalog in reach";
    test::MessageRecorder recorder;
    const TForm1 form(nullptr, false);
    EXPECT_EQ(name_of(form.edit("E_u1")), "U_q1 RMS value in volts");
    EXPECT_EQ(name_of(form.edit("E_a1_11")), "Z_1A real part in ohm");
    EXPECT_EQ(name_of(form.edit("E_b6_1")), "Load B: mechanical power P_mech in kW");
    // The names above are read straight after construction; the tooltip is read only once queued
    // events have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.edit("E_a4_1").toolTip().toStdString(),
              "Capacitance C_1A in F, 1E-12 … 100, e.g. 4.7E-6 for 4.7 µF");
}

} // namespace
} // namespace kallistor
