/*
 * Fits windows into the part of a screen that windows may use. main_window wraps a form too large
 * for that part in a scroll area, place_beside and place_clear_of compute where a second window
 * goes, and on_screen clamps a rectangle onto the area. These rectangle functions move nothing
 * themselves; keep_on_screen applies on_screen to a window already shown. QRect counts right() and
 * bottom() as the last pixel inside, hence the + 1 wherever a far edge is compared or a position
 * is reckoned from it.
 */
#include "window/screen_fit.h"

#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <array>
#include <optional>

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
    // Room for both scroll bars: a 1000 x 900 form with 16 pixel bars on a 1600 x 800 area gives
    // 1016 x 800, so the vertical bar leaves the full 1000 pixels and no horizontal bar is needed.
    const QSize whole = form->size() + QSize(bar, bar);
    // The area owns the form from here on and `form` is null, so its title and size are read
    // before.
    area->setWidget(form.release());
    area->resize(whole.boundedTo(available));
    return area;
}

QRect place_beside(const QRect &main, QSize wanted, const QRect &available)
{
    const QSize size = wanted.boundedTo(available.size());
    int x = main.right() + 1;
    // With the main window at 0 to 999 on an area 1600 wide, a width of 700 fits neither right
    // (1700 > 1600) nor left (-700), so x becomes 900 and covers 100 pixels.
    if (x + size.width() > available.right() + 1) {
        x = main.left() - size.width();
        if (x < available.left())
            x = available.right() + 1 - size.width();
    }
    const int y = std::clamp(main.top(), available.top(), available.bottom() + 1 - size.height());
    return {QPoint(x, y), size};
}

QRect place_clear_of(const QRect &main, const QRect &keep, QSize wanted, QSize least,
                     const QRect &available, const QRect &elsewhere)
{
    const QSize size = wanted.expandedTo(least).boundedTo(available.size());
    const int left = available.left();
    const int top = available.top();
    const int right = available.right();
    const int bottom = available.bottom();
    // Where in its room the window goes: against the side that faces the main window
    // (or what stays in view), else level with the main window.
    enum class Side { near_start, near_end, level };
    struct Room {
        QRect area;
        Side across;
        Side down;
    };
    const std::array<Room, 4> rooms{{
        {QRect(QPoint(main.right() + 1, top), QPoint(right, bottom)), Side::near_start,
         Side::level},
        {QRect(QPoint(left, top), QPoint(main.left() - 1, bottom)), Side::near_end, Side::level},
        {QRect(QPoint(left, main.bottom() + 1), QPoint(right, bottom)), Side::level,
         Side::near_start},
        {QRect(QPoint(left, top), QPoint(right, keep.top() - 1)), Side::level, Side::near_end},
    }};
    // The clamp needs a length no greater than the room, which `fitted` guarantees.
    const auto at = [](Side side, int start, int end, int level, int length) {
        switch (side) {
        case Side::near_start:
            return start;
        case Side::near_end:
            return end + 1 - length;
        default:
            return std::clamp(level, start, end + 1 - length);
        }
    };
    std::optional<QRect> best;
    const auto shown = [](const QRect &r) { return r.width() * r.height(); };
    for (const Room &room : rooms) {
        // A main window flush with the right edge leaves no width there, and the room drops out.
        const QRect area = room.area.intersected(available);
        if (area.width() < least.width() || area.height() < least.height())
            continue;
        const QSize fitted = size.boundedTo(area.size());
        const QRect place(
            QPoint(at(room.across, area.left(), area.right(), main.left(), fitted.width()),
                   at(room.down, area.top(), area.bottom(), main.top(), fitted.height())),
            fitted);
        if (!best || shown(place) > shown(*best))
            best = place;
    }
    if (best)
        return *best;
    const QSize small = least.boundedTo(available.size());
    return on_screen(QRect(QPoint(elsewhere.right() + 1 - small.width(), elsewhere.top()), small),
                     available);
}

QRect on_screen(const QRect &frame, const QRect &available)
{
    const QSize size = frame.size().boundedTo(available.size());
    const int x = std::clamp(frame.left(), available.left(), available.right() + 1 - size.width());
    const int y = std::clamp(frame.top(), available.top(), available.bottom() + 1 - size.height());
    return {QPoint(x, y), size};
}

void keep_on_screen(QWidget &window)
{
    const QScreen *shown_on = window.screen();
    if (!shown_on || !window.isVisible())
        return;
    const QRect frame = window.frameGeometry();
    const QRect place = on_screen(frame, shown_on->availableGeometry());
    if (place == frame)
        return;
    // resize() takes the size without the frame while move() places the frame: a 16 x 40 border on
    // a 1600 x 900 area leaves a client of 1584 x 860.
    const QSize border = frame.size() - window.geometry().size();
    window.resize(place.size() - border);
    window.move(place.topLeft());
}

} // namespace kallistor
