#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace kallistor {

struct Color {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(Color, Color) = default;
};

namespace colors {
inline constexpr Color white{255, 255, 255};
inline constexpr Color black{0, 0, 0};
inline constexpr Color red{255, 0, 0};
} // namespace colors

enum class BrushStyle { solid, clear };

// Pixel size of the canvas fonts: the window font is 11 px high; the fixed-pitch
// report font at 11 px advances 6.6 px per character, so a 36-character value line
// fits the 260 px from a column's text start to its cell edge and even 45 characters
// stay clear of the next column.
inline constexpr int canvas_font_pixels = 11;

// Puts two corners in order, left above right and top above bottom: the window
// canvas the drawing code was written for accepts corners in any order.
constexpr void order_corners(int &left, int &top, int &right, int &bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

// A drawing surface with the semantics of the window canvas the drawing code was
// written for:
// - rectangles and ellipses take two corners (left, top)-(right, bottom) with the
//   right and bottom edges exclusive; the outline uses the pen, the interior the
//   brush unless the brush is clear;
// - setting a brush colour makes a clear brush solid again;
// - text is drawn with its top-left corner at the point, on the brush colour when
//   the brush is solid and on whatever lies beneath when it is clear;
// - a pen width of 0 draws the thinnest line, like width 1.
// Texts are UTF-8. The drawing state lives here so every canvas applies the rules
// identically; subclasses only render.
class Canvas {
public:
    Canvas() = default;
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;
    virtual ~Canvas() = default;

    void set_pen_color(Color color) { pen_color_ = color; }
    void set_pen_width(int width) { pen_width_ = width; }
    void set_brush_color(Color color)
    {
        brush_color_ = color;
        brush_style_ = BrushStyle::solid;
    }
    void set_brush_style(BrushStyle style) { brush_style_ = style; }
    void set_font_name(std::string name) { font_name_ = std::move(name); }

    [[nodiscard]] Color pen_color() const { return pen_color_; }
    [[nodiscard]] int pen_width() const { return pen_width_; }
    [[nodiscard]] Color brush_color() const { return brush_color_; }
    [[nodiscard]] BrushStyle brush_style() const { return brush_style_; }
    [[nodiscard]] const std::string &font_name() const { return font_name_; }

    virtual void rectangle(int left, int top, int right, int bottom) = 0;
    virtual void ellipse(int left, int top, int right, int bottom) = 0;
    void move_to(int x, int y)
    {
        pen_x_ = x;
        pen_y_ = y;
    }
    // Draws from the current position to (x, y), which becomes the current position.
    void line_to(int x, int y)
    {
        draw_line(pen_x_, pen_y_, x, y);
        move_to(x, y);
    }
    virtual void text_out(int x, int y, std::string_view text) = 0;

protected:
    virtual void draw_line(int x1, int y1, int x2, int y2) = 0;

private:
    Color pen_color_ = colors::black;
    int pen_width_ = 1;
    Color brush_color_ = colors::white;
    BrushStyle brush_style_ = BrushStyle::solid;
    std::string font_name_ = "Arial";
    int pen_x_ = 0;
    int pen_y_ = 0;
};

} // namespace kallistor
