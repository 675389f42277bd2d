#pragma once

namespace kallistor {

// Fonts and style the window is laid out for, shared by the program and the window
// tests; call once after the QApplication exists. "Arial" resolves to Liberation
// Sans and "Courier New" to Liberation Mono (both metric-compatible), the style is
// Fusion on every platform.
void set_up_toolkit();

// While one lives, the style paints no keyboard focus: a picture of the window (an
// export, a printed page) shows the circuit, not where the keys would go. Scopes nest.
class PictureWithoutFocus {
public:
    PictureWithoutFocus();
    ~PictureWithoutFocus();
    PictureWithoutFocus(const PictureWithoutFocus &) = delete;
    PictureWithoutFocus &operator=(const PictureWithoutFocus &) = delete;
    PictureWithoutFocus(PictureWithoutFocus &&) = delete;
    PictureWithoutFocus &operator=(PictureWithoutFocus &&) = delete;

    [[nodiscard]] static bool active();
};

} // namespace kallistor
