#pragma once

namespace kallistor {

// Fonts and style the window is laid out for, shared by the program and the window
// tests; call once after the QApplication exists. "Arial" resolves to Liberation
// Sans and "Courier New" to Liberation Mono (both metric-compatible), the style is
// Fusion on every platform.
void set_up_toolkit();

} // namespace kallistor
