#pragma once

#include "window/form1.h"

#include <QRect>
#include <QSize>
#include <QWidget>

#include <memory>

namespace kallistor {

// The window as it is shown on a screen whose area for windows is `available`: the
// form itself when its fixed client fits, else a scroll area no larger than that
// area, which owns the form and shows it whole by scrolling, so that no part of the
// window lies off the screen.
[[nodiscard]] std::unique_ptr<QWidget> main_window(std::unique_ptr<TForm1> form, QSize available);

// Where a second window of outer size `wanted` goes beside the main window (outer
// rectangle `main`) on a screen whose area for windows is `available`: right of it
// where there is room, else left of it, else over it at the screen's right edge;
// never larger than the area and never beyond its edges.
[[nodiscard]] QRect place_beside(const QRect &main, QSize wanted, const QRect &available);

// Where a second window of outer size `wanted` goes so that `keep`, the part of the
// main window (outer rectangle `main`) the person watches, stays in view on a screen
// whose area for windows is `available`: right of the main window, left of it, below
// it, or above `keep` over the main window's other parts; of these places with room
// for the outer size `least`, the one that shows the most of the window (the first
// of them on a tie), the window in the size wanted as far as the room allows. On a
// screen with no such room, in the size `least` at the top right corner of
// `elsewhere` (the place of a window that may be covered rather than `keep`). Never
// larger than the area and never beyond its edges.
[[nodiscard]] QRect place_clear_of(const QRect &main, const QRect &keep, QSize wanted, QSize least,
                                   const QRect &available, const QRect &elsewhere);

// A window's outer rectangle `frame` moved onto the area `available`, and made smaller
// where it is larger than the area: unchanged when it lies on it.
[[nodiscard]] QRect on_screen(const QRect &frame, const QRect &available);

// Moves a shown top-level window whose frame, as the window manager drew it, reaches
// beyond the area for windows of its screen, and shrinks it where it must, so that
// all of it is on the screen. Before a window is mapped its frame is a guess (the main
// window's, which may lack borders when it fills the screen): call it once the window
// manager has framed the window.
void keep_on_screen(QWidget &window);

} // namespace kallistor
