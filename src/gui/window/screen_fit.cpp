#include "window/screen_fit.h"

#include <QScrollArea>
#include <QStyle>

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

} // namespace kallistor
