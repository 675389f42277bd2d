#include "window/screen_fit.h"

#include <QScrollArea>
#include <QStyle>

#include <algorithm>

namespace kallistor {

std::unique_ptr<QWidget> main_window(std::unique_ptr<TForm1> form, QSize available)
{
    if (form->width() <= available.width() && form->height() <= available.height())
        return form;

    auto area = std::make_unique<QScrollArea>();
    area->setObjectName(QStringLiteral("Form1_scroll"));
    area->setWindowTitle(form->windowTitle());
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(false);
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const QSize whole = form->size() + QSize(bar, bar);
    area->setWidget(form.release());
    area->resize(whole.boundedTo(available));
    return area;
}

QRect place_beside(const QRect &main, QSize wanted, const QRect &available)
{
    const QSize size = wanted.boundedTo(available.size());
    int x = main.right() + 1;
    if (x + size.width() > available.right() + 1) {
        x = main.left() - size.width();
        if (x < available.left())
            x = available.right() + 1 - size.width();
    }
    const int y = std::clamp(main.top(), available.top(), available.bottom() + 1 - size.height());
    return {QPoint(x, y), size};
}

} // namespace kallistor
