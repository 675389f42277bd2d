#include "gui_test_support.h"

#include "language/language.h"
#include "painting/diagram.h"
#include "toolkit/controls.h"
#include "window/form1.h"
#include "window/manual_window.h"
#include "window/phasor_window.h"

#include "calculator.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPalette>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kallistor {
namespace {

// A dark desktop palette, as qt6ct's "darker" or Fusion's dark scheme set it.
QPalette dark_palette()
{
    QPalette p = QApplication::style()->standardPalette();
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2a, 0x2a, 0x2a);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    p.setColor(QPalette::HighlightedText, Qt::white);
    return p;
}

// Contrast of the text in `area` of `image`: the background is the most frequent
// colour there, the text the colour that contrasts most with it.
double text_contrast(const QImage &image, QRect area)
{
    std::map<QRgb, int> counts;
    area &= image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000U];
    if (counts.empty())
        return 0;
    const QRgb background =
        std::ranges::max_element(counts, {}, [](const auto &c) { return c.second; })->first;
    double best = 1;
    for (const auto &[colour, count] : counts)
        best = std::max(best, contrast_ratio(QColor(colour), QColor(background)));
    return best;
}

struct Measured {
    std::string what;
    double ratio;
};

// Where a control's caption or text is painted, in its own pixels.
QRect text_area(const QWidget &widget, const QString &text, int left)
{
    const QFontMetrics metrics = widget.fontMetrics();
    const int width = std::min(metrics.horizontalAdvance(text), widget.width() - left);
    const int height = std::min(metrics.height(), widget.height());
    return {left, (widget.height() - height) / 2, width, height};
}

// The contrast of every caption and text of the window's enabled controls, each
// grabbed alone (hidden ones too: a panel's labels as it would show them).
std::vector<Measured> measure_window(TForm1 &form)
{
    std::vector<Measured> all;
    const auto measure = [&](QWidget &widget, QRect area, const std::string &what) {
        const qreal ratio = widget.devicePixelRatioF();
        const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect device(area.topLeft() * ratio, area.size() * ratio);
        all.push_back({widget.objectName().toStdString() + " " + what,
                       text_contrast(image, device)});
    };
    for (QWidget *widget : form.findChildren<QWidget *>()) {
        if (!widget->isEnabled())
            continue; // an inactive control needs no contrast, and shows it
        if (auto *label = dynamic_cast<Label *>(widget)) {
            const QString text = label->QLabel::text();
            if (text.trimmed().isEmpty())
                continue;
            const QFontMetrics m = label->fontMetrics();
            measure(*label,
                    QRect(0, 0, std::min(m.horizontalAdvance(text), label->width()),
                          std::min(m.height(), label->height())),
                    "label");
        } else if (auto *box = dynamic_cast<CheckBox *>(widget)) {
            const int left = box->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                             box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing);
            measure(*box, text_area(*box, box->text(), left), "check box");
        } else if (auto *group = dynamic_cast<RadioGroup *>(widget)) {
            const QFontMetrics m = group->fontMetrics();
            measure(*group, QRect(8, 0, m.horizontalAdvance(group->title()) + 2, m.height()),
                    "group title");
            for (int k = 0; k < group->count(); ++k) {
                QRadioButton &item = group->button(k);
                const int left = item.style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) +
                                 item.style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing);
                item.setObjectName(group->objectName() + QString::number(k));
                measure(item, text_area(item, item.text(), left), "radio item");
            }
        } else if (auto *button = dynamic_cast<Button *>(widget)) {
            measure(*button, button->caption_label().geometry().adjusted(2, 2, -2, -2), "button");
        } else if (auto *field = dynamic_cast<Edit *>(widget)) {
            if (field->QLineEdit::text().trimmed().isEmpty())
                continue;
            // Inside the frame, whose line is no text.
            measure(*field, field->rect().adjusted(3, 3, -3, -3), "edit field");
        }
    }
    return all;
}

// The palettes the window is measured under.
enum class Scheme { light, dark, darker };

// qt6ct's "darker" scheme, as a desktop sets it: every group of its own, disabled
// text a mid grey, links a deep blue.
QPalette darker_palette()
{
    QPalette p = QApplication::style()->standardPalette();
    struct Role {
        QPalette::ColorRole role;
        QColor active;
        QColor disabled;
    };
    const Role roles[] = {
        {QPalette::WindowText, QColor(0xff, 0xff, 0xff), QColor(0x80, 0x80, 0x80)},
        {QPalette::Button, QColor(0x42, 0x42, 0x45), QColor(0x42, 0x42, 0x45)},
        {QPalette::Light, QColor(0x97, 0x97, 0x97), QColor(0x97, 0x97, 0x97)},
        {QPalette::Midlight, QColor(0x5e, 0x5c, 0x5b), QColor(0x5e, 0x5c, 0x5b)},
        {QPalette::Dark, QColor(0x30, 0x2f, 0x2e), QColor(0x30, 0x2f, 0x2e)},
        {QPalette::Mid, QColor(0x4a, 0x49, 0x47), QColor(0x4a, 0x49, 0x47)},
        {QPalette::Text, QColor(0xff, 0xff, 0xff), QColor(0x80, 0x80, 0x80)},
        {QPalette::BrightText, QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff)},
        {QPalette::ButtonText, QColor(0xff, 0xff, 0xff), QColor(0x80, 0x80, 0x80)},
        {QPalette::Base, QColor(0x3d, 0x3d, 0x3d), QColor(0x3d, 0x3d, 0x3d)},
        {QPalette::Window, QColor(0x22, 0x20, 0x20), QColor(0x22, 0x20, 0x20)},
        {QPalette::Shadow, QColor(0xe7, 0xe4, 0xe0), QColor(0xe7, 0xe4, 0xe0)},
        {QPalette::Highlight, QColor(0x12, 0x60, 0x8a), QColor(0x12, 0x60, 0x8a)},
        {QPalette::HighlightedText, QColor(0xf9, 0xf9, 0xf9), QColor(0x80, 0x80, 0x80)},
        {QPalette::Link, QColor(0x09, 0x86, 0xd3), QColor(0x09, 0x86, 0xd3)},
        {QPalette::LinkVisited, QColor(0xa7, 0x0b, 0x06), QColor(0xa7, 0x0b, 0x06)},
        {QPalette::AlternateBase, QColor(0x5c, 0x5b, 0x5a), QColor(0x5c, 0x5b, 0x5a)},
        {QPalette::ToolTipBase, QColor(0x3f, 0x3f, 0x36), QColor(0x3f, 0x3f, 0x36)},
        {QPalette::ToolTipText, QColor(0xff, 0xff, 0xff), QColor(0xff, 0xff, 0xff)},
    };
    for (const Role &r : roles) {
        p.setColor(QPalette::Active, r.role, r.active);
        p.setColor(QPalette::Inactive, r.role, r.active);
        p.setColor(QPalette::Disabled, r.role, r.disabled);
    }
    return p;
}

QPalette palette_of(Scheme scheme)
{
    switch (scheme) {
    case Scheme::dark:
        return dark_palette();
    case Scheme::darker:
        return darker_palette();
    case Scheme::light:
        break;
    }
    return QApplication::style()->standardPalette();
}

class Contrast : public ::testing::TestWithParam<Scheme> {
protected:
    void SetUp() override
    {
        use_language(Language::german);
        QApplication::setPalette(palette_of(GetParam()));
        form = std::make_unique<TForm1>(nullptr, false);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    void TearDown() override
    {
        form.reset();
        QApplication::setPalette(desktop_);
    }

    const QPalette desktop_ = QApplication::palette();
    test::MessageRecorder recorder;
    std::unique_ptr<TForm1> form;
};

// WCAG 2 level AA for text: 4.5:1 against what it is painted on.
TEST_P(Contrast, EveryCaptionAndTextReadsAgainstItsBackground)
{
    // Every entry panel once on show with its captions, and the node table.
    for (const char *column : {"A", "B"}) {
        const bool a = column[0] == 'A';
        for (int kind = 0; kind < 6; ++kind) {
            form->radio_group(a ? "RG_Wahl_A" : "RG_Wahl_b").set_item_index(kind);
            form->button(a ? "B_eing_a" : "B_eing_b").click();
        }
    }
    form->button("Button6").click();
    // Selected text shows in the desktop's selection colours, which are its own
    // business: no field holds the focus (and its text selected) while measured.
    form->setFocus(Qt::OtherFocusReason);

    const std::vector<Measured> all = measure_window(*form);
    EXPECT_GT(all.size(), 200U);
    const auto lowest = std::ranges::min_element(all, {}, &Measured::ratio);
    for (const Measured &m : all)
        EXPECT_GE(m.ratio, 4.5) << m.what;
    std::cout << (GetParam() == Scheme::light ? "light" : "dark") << " palette: lowest contrast "
              << lowest->ratio << ":1 (" << lowest->what << ") of " << all.size() << " texts\n";
}

// A focused control looks different from an unfocused one, by pixels that stand out
// from its background (WCAG: 3:1 for the parts of a control).
TEST_P(Contrast, TheKeyboardFocusIsVisibleOnEveryKindOfControl)
{
    form->button("B_eing_a").click(); // an entry field on show
    // The focus frames are drawn once the keyboard has moved the focus.
    QTest::keyClick(form.get(), Qt::Key_Tab);
    for (QWidget *control :
         std::vector<QWidget *>{&form->check_box("CB_l1auf"), &form->check_box("CB_nauf"),
                                &form->radio_group("RG_ltg34").button(1),
                                &form->radio_group("RG_betr_wink").button(0),
                                &form->radio_group("RG_struktur_b").button(0),
                                &form->button("Button6"), &form->button("B_a_ende"),
                                &form->edit("E_a1_11")}) {
        SCOPED_TRACE(control->objectName().toStdString() + " " + control->metaObject()->className());
        form->radio_group("RG_uampl").button(0).setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        const QImage before = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
        control->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(control->hasFocus());
        const QImage after = control->grab().toImage().convertToFormat(QImage::Format_RGB32);
        double best = 1;
        int changed = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y)) {
                    ++changed;
                    best = std::max(best, contrast_ratio(QColor(after.pixel(x, y)),
                                                         QColor(before.pixel(x, y))));
                }
        EXPECT_GE(changed, 8);
        EXPECT_GE(best, 3.0);
    }
}

// The phasor window's table: its group titles and rows read under either palette.
TEST_P(Contrast, ThePhasorTableReadsAgainstItsBackground)
{
    PhasorWindow window;
    const Calculator calculator;
    window.resize(1100, 700);
    window.show_results(calculator.circuit(), calculator.solution());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto &table = *window.findChild<QTableWidget *>("phasor_table");
    const QImage image = table.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int measured = 0;
    for (int row = 0; row < table.rowCount(); ++row) {
        const QTableWidgetItem *item = table.item(row, 0);
        const QRect cell = table.visualItemRect(item);
        if (!image.rect().contains(cell))
            continue; // scrolled out of sight
        const QRect text = text_area(table, item->text(), 0).translated(cell.left() + 3, 0);
        EXPECT_GE(text_contrast(image, QRect(text.left(), cell.top() + 1, text.width(),
                                             cell.height() - 2)),
                  4.5)
            << item->text().toStdString();
        ++measured;
    }
    EXPECT_GT(measured, 10);
}

// A disabled field that shows a value (the source voltages of a preset) is inactive,
// not hidden: its value reads at 4.5:1 all the same.
TEST_P(Contrast, DisabledFieldsShowTheirValuesReadably)
{
    form->setFocus(Qt::OtherFocusReason);
    int measured = 0;
    for (const char *name : {"E_u1", "E_u2", "E_u3", "E_p1", "E_p2", "E_p3"}) {
        Edit &field = form->edit(name);
        ASSERT_FALSE(field.isEnabled()) << name << " shows the preset's value";
        ASSERT_FALSE(field.QLineEdit::text().trimmed().isEmpty()) << name;
        const QImage image = field.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const qreal ratio = field.devicePixelRatioF();
        const QRect inside = field.rect().adjusted(3, 3, -3, -3);
        EXPECT_GE(text_contrast(image, QRect(inside.topLeft() * ratio, inside.size() * ratio)), 4.5)
            << name;
        ++measured;
    }
    EXPECT_EQ(measured, 6);
}

// How clearly a checked item differs from an unchecked one: the share of the
// indicator's pixels that stand out (3:1) between the two pictures.
double indicator_difference(QAbstractButton &checked, QAbstractButton &unchecked,
                            QStyle::SubElement indicator)
{
    QStyleOptionButton option;
    option.initFrom(&checked);
    const QRect area = checked.style()->subElementRect(indicator, &option, &checked);
    const qreal ratio = checked.devicePixelRatioF();
    const QRect device(area.topLeft() * ratio, area.size() * ratio);
    const QImage on = checked.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(device);
    const QImage off =
        unchecked.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(device);
    int standing_out = 0;
    for (int y = 0; y < on.height(); ++y)
        for (int x = 0; x < on.width(); ++x)
            if (contrast_ratio(QColor(on.pixel(x, y)), QColor(off.pixel(x, y))) >= 3)
                ++standing_out;
    return on.isNull() ? 0 : static_cast<double>(standing_out) / (on.width() * on.height());
}

// A checked radio item or check box differs from an unchecked one at a glance, not by
// a faint dot: by a third of its indicator at least, at 3:1, on every coloured group
// of the window and on the desktop's own background.
TEST_P(Contrast, CheckedAndUncheckedItemsDifferClearly)
{
    form->setFocus(Qt::OtherFocusReason);
    for (RadioGroup *group : form->findChildren<RadioGroup *>()) {
        SCOPED_TRACE(group->objectName().toStdString());
        const int selected = std::max(group->item_index(), 0);
        group->set_item_index(selected);
        QRadioButton &on = group->button(selected);
        QRadioButton &off = group->button(selected == 0 ? 1 : 0);
        ASSERT_TRUE(on.isChecked());
        ASSERT_FALSE(off.isChecked());
        EXPECT_GE(indicator_difference(on, off, QStyle::SE_RadioButtonIndicator), 1.0 / 3);
    }

    // Check boxes and radio items on the desktop's colours, as the other windows
    // show them, and a check box on the window's white.
    QWidget plain;
    plain.resize(300, 120);
    auto *box_on = new QCheckBox(QStringLiteral("an"), &plain);
    auto *box_off = new QCheckBox(QStringLiteral("aus"), &plain);
    auto *radio_on = new QRadioButton(QStringLiteral("an"), &plain);
    auto *radio_off = new QRadioButton(QStringLiteral("aus"), &plain);
    box_off->move(0, 30);
    radio_on->move(0, 60);
    radio_off->move(0, 90);
    radio_on->setAutoExclusive(false);
    radio_off->setAutoExclusive(false);
    box_on->setChecked(true);
    radio_on->setChecked(true);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    EXPECT_GE(indicator_difference(*box_on, *box_off, QStyle::SE_CheckBoxIndicator), 1.0 / 3);
    EXPECT_GE(indicator_difference(*radio_on, *radio_off, QStyle::SE_RadioButtonIndicator),
              1.0 / 3);

    CheckBox &opened = form->check_box("CB_nauf");
    CheckBox reference(form.get(), "N aufgetrennt");
    reference.setGeometry(opened.geometry());
    set_color(reference, colors::white);
    reference.set_checked(true);
    reference.show();
    EXPECT_GE(indicator_difference(reference, opened, QStyle::SE_CheckBoxIndicator), 1.0 / 3);
}

// The manual's links read against the page (4.5:1) in either palette.
TEST_P(Contrast, TheManualsLinksReadAgainstThePage)
{
    show_manual(form.get());
    QWidget *manual = form->findChild<QWidget *>(QStringLiteral("manual_window"));
    ASSERT_NE(manual, nullptr);
    manual->resize(760, 820);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(manual));
    auto *browser = manual->findChild<QTextBrowser *>(QStringLiteral("manual_browser"));
    ASSERT_NE(browser, nullptr);
    QApplication::processEvents();
    const QImage page = browser->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const qreal ratio = browser->devicePixelRatioF();
    int measured = 0;
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isAnchor() || fragment.length() < 3)
                continue;
            QTextCursor start(browser->document());
            start.setPosition(fragment.position());
            QTextCursor end(browser->document());
            end.setPosition(fragment.position() + fragment.length());
            const QRect first = browser->cursorRect(start);
            const QRect last = browser->cursorRect(end);
            if (first.top() != last.top() || !browser->viewport()->rect().contains(first) ||
                !browser->viewport()->rect().contains(last))
                continue; // broken over two lines, or out of sight
            const QRect text(first.left() + 1, first.top() + 1, last.left() - first.left() - 2,
                             first.height() - 2);
            EXPECT_GE(text_contrast(page, QRect(text.topLeft() * ratio, text.size() * ratio)), 4.5)
                << fragment.text().toStdString();
            ++measured;
        }
    }
    EXPECT_GT(measured, 3);
    manual->close();
}

INSTANTIATE_TEST_SUITE_P(Palettes, Contrast,
                         ::testing::Values(Scheme::light, Scheme::dark, Scheme::darker),
                         [](const ::testing::TestParamInfo<Scheme> &info) {
                             return info.param == Scheme::light  ? "Light"
                                    : info.param == Scheme::dark ? "Dark"
                                                                 : "Darker";
                         });

} // namespace
} // namespace kallistor
