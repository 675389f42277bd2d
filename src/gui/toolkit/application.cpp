#include "toolkit/application.h"

#include "toolkit/accessible_canvas.h"

#include <QApplication>
#include <QFont>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>
#include <QProxyStyle>
#include <QStyleFactory>

namespace kallistor {

namespace {

// Scopes of PictureWithoutFocus alive; painting happens on the interface thread only.
int pictures_without_focus = 0;

// Fusion with the compact check and radio indicators of the window's layout: the
// captions of the structure groups and check boxes must fit their design widths.
// The keyboard focus of buttons, check boxes and radio items is a solid frame in
// the colour of the control's text, which reads on its background whatever the
// palette (Fusion's own is a faint tint of the selection colour, lost on the
// coloured panels).
class CompactStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override
    {
        if (element == PE_FrameFocusRect) {
            if (!PictureWithoutFocus::active())
                draw_focus_frame(option, option->rect, painter, widget);
        }
        else
            QProxyStyle::drawPrimitive(element, option, painter, widget);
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
