#include "gui_test_support.h"

#include "language/language.h"
#include "toolkit/controls.h"
#include "window/form1.h"
#include "window/phasor_window.h"

#include "calculator.h"

#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTest>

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

class Contrast : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        use_language(Language::german);
        QApplication::setPalette(GetParam() ? dark_palette()
                                            : QApplication::style()->standardPalette());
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
    std::cout << (GetParam() ? "dark" : "light") << " palette: lowest contrast " << lowest->ratio
              << ":1 (" << lowest->what << ") of " << all.size() << " texts\n";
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

INSTANTIATE_TEST_SUITE_P(Palettes, Contrast, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "Dark" : "Light";
                         });

} // namespace
} // namespace kallistor
