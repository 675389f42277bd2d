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

} // namespace kallistor
