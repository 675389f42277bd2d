#include "toolkit/application.h"

#include "toolkit/accessible_canvas.h"
#include "toolkit/controls.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTextEdit>
#include <QWidget>

namespace kallistor {

namespace {

// Scopes of PictureWithoutFocus alive; painting happens on the interface thread only.
int pictures_without_focus = 0;

// Fusion with the compact check and radio indicators of the window's layout: the
// captions of the structure groups and check boxes must fit their design widths.
// The keyboard focus of buttons, check boxes and radio items is a solid frame in
// the colour of the control's text, which reads on its background whatever the
// palette (Fusion's own is a faint tint of the selection colour, lost on the
// coloured panels). A checked indicator is filled with the text colour, so that
// checked and unchecked differ by most of the indicator in any palette (Fusion's
// small grey dot is hard to see on a dark one). Fields that show data keep their
// text readable while disabled: a disabled value is inactive, not absent.
class CompactStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        switch (element) {
        case PE_FrameFocusRect:
            if (!PictureWithoutFocus::active())
                draw_focus_frame(option, option->rect, painter, widget);
            break;
        case PE_IndicatorRadioButton:
        case PE_IndicatorCheckBox:
            draw_indicator(element == PE_IndicatorRadioButton, option, painter, widget);
            break;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            break;
        }
    }

    void polish(QWidget *widget) override
    {
        QProxyStyle::polish(widget);
        if (shows_data(*widget)) {
            widget->installEventFilter(this);
            keep_disabled_text_readable(*widget);
        }
    }
    using QProxyStyle::polish;

    void unpolish(QWidget *widget) override
    {
        if (shows_data(*widget))
            widget->removeEventFilter(this);
        QProxyStyle::unpolish(widget);
    }
    using QProxyStyle::unpolish;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange && watched->isWidgetType())
            keep_disabled_text_readable(*static_cast<QWidget *>(watched));
        return QProxyStyle::eventFilter(watched, event);
    }

    // Fusion marks a focused push button by a tint of its outline only.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        // Fusion also tints a focused control's outline and indicator.
        const bool button_like =
            element == CE_PushButton || element == CE_CheckBox || element == CE_RadioButton;
        if (button_like && (option->state & State_HasFocus) && PictureWithoutFocus::active()) {
            if (const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option)) {
                QStyleOptionButton unfocused = *button;
                unfocused.state &= ~State_HasFocus;
                QProxyStyle::drawControl(element, &unfocused, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element == CE_PushButton && (option->state & State_HasFocus))
            draw_focus_frame(option, option->rect.adjusted(3, 3, -3, -3), painter, widget);
    }

    [[nodiscard]] int pixelMetric(PixelMetric metric, const QStyleOption *option,
                                  const QWidget *widget) const override
    {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 13;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return 4;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

private:
    [[nodiscard]] static bool shows_data(const QWidget &widget)
    {
        return qobject_cast<const QLineEdit *>(&widget) ||
               qobject_cast<const QAbstractSpinBox *>(&widget) ||
               qobject_cast<const QAbstractItemView *>(&widget) ||
               qobject_cast<const QTextEdit *>(&widget);
    }

    // Its disabled text toward its enabled text, as far as it takes to read at 6:1 on
    // the disabled field: the thin strokes of small antialiased text never reach their
    // colour's full contrast, and their pixels must still reach 4.5:1. Setting the
    // palette raises one more change, which then finds nothing to do.
    static void keep_disabled_text_readable(QWidget &widget)
    {
        constexpr double ratio = 6;
        QPalette palette = widget.palette();
        const QColor text = palette.color(QPalette::Disabled, QPalette::Text);
        const QColor readable =
            readable_against(text, palette.color(QPalette::Disabled, QPalette::Base),
                             palette.color(QPalette::Active, QPalette::Text), ratio);
        if (readable == text)
            return;
        palette.setColor(QPalette::Disabled, QPalette::Text, readable);
        widget.setPalette(palette);
    }

    // A ring in the colour of the control's text around the field colour; checked,
    // the inside filled with the text colour, with a dot (radio) or a tick (check box)
    // of the field colour in it; partly checked, a bar.
    static void draw_indicator(bool radio, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget)
    {
        const QPalette &palette = option->palette;
        const QColor ring = palette.color(widget ? widget->foregroundRole() : QPalette::WindowText);
        const QColor field = palette.color(QPalette::Base);
        const QColor mark = palette.color(QPalette::Text);
        const bool on = (option->state & State_On) != 0;
        const bool partly = (option->state & State_NoChange) != 0;
        const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const qreal unit = box.width() / 12; // the tick's path is drawn on 12 units
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QPen(ring, 1));
        painter->setBrush(on ? mark : field);
        if (radio)
            painter->drawEllipse(box);
        else
            painter->drawRect(box);
        painter->setPen(Qt::NoPen);
        if (radio && on) {
            painter->setBrush(field);
            painter->drawEllipse(box.center(), 1.8 * unit, 1.8 * unit);
        } else if (on) {
            QPen tick(field, 2 * unit, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            painter->setPen(tick);
            painter->setBrush(Qt::NoBrush);
            const QPointF origin = box.topLeft();
            painter->drawPolyline(QPolygonF{origin + QPointF(2.5, 6.5) * unit,
                                            origin + QPointF(5, 9) * unit,
                                            origin + QPointF(9.5, 3.5) * unit});
        } else if (partly) {
            painter->setBrush(mark);
            painter->drawRect(QRectF(box.left() + 3 * unit, box.center().y() - unit,
                                     box.width() - 6 * unit, 2 * unit));
        }
        painter->restore();
    }

    static void draw_focus_frame(const QStyleOption *option, QRect frame, QPainter *painter,
                                 const QWidget *widget)
    {
        // As Fusion: only once the keyboard has moved the focus.
        if (!(option->state & State_KeyboardFocusChange))
            return;
        const QPalette::ColorRole text = widget ? widget->foregroundRole() : QPalette::WindowText;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(option->palette.color(text));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

} // namespace

PictureWithoutFocus::PictureWithoutFocus() { ++pictures_without_focus; }

PictureWithoutFocus::~PictureWithoutFocus() { --pictures_without_focus; }

bool PictureWithoutFocus::active() { return pictures_without_focus > 0; }

// QApplication takes ownership of the style, which the analyzer cannot see.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
void set_up_toolkit()
{
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("courier_new"), QStringLiteral("Liberation Mono"));
    QApplication::setStyle(new CompactStyle(QStyleFactory::create(QStringLiteral("Fusion"))));
    install_accessible_factories();
}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

} // namespace kallistor
