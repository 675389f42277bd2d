#include "window/manual_window.h"

namespace kallistor {

void show_manual(QWidget * /*parent*/) {}

void show_shortcuts(QWidget * /*parent*/) {}

} // namespace kallistor
