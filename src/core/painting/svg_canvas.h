#pragma once

#include "painting/canvas.h"

#include <string>
#include <string_view>

namespace kallistor {

// A canvas that writes a standalone SVG 1.1 document of the picture, pixel for pixel
// where the window canvas puts it: one user unit is one client pixel, outlines lie
// on pixel centres, rectangles and horizontal or vertical lines are drawn without
// antialiasing (crispEdges), slanted lines and ellipses smooth, and texts sit
// with their top-left corner at the point, in the fonts the window uses (Liberation
// Sans for "Arial", Liberation Mono for "courier_new") or their metric twins.
// Consecutive operations with the same pen or font share a group, and lines with the
// same pen one path, so the file stays short and readable.
class SvgCanvas final : public Canvas {
public:
    // The picture's size in px; it starts white.
    SvgCanvas(int width, int height);

    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void text_out(int x, int y, std::string_view text) override;

    // The complete document so far, ending with a line feed.
    [[nodiscard]] std::string document() const;

protected:
    void draw_line(int x1, int y1, int x2, int y2) override;

private:
    // Opens a group with these attributes unless the open one has them already.
    void enter_group(const std::string &attributes);
    void end_path();
    [[nodiscard]] std::string path_element() const;
    [[nodiscard]] std::string pen_attributes() const;
    // Where the centre line of a stroke lies from the edge of its pixels, px; upright
    // for horizontal and vertical strokes.
    [[nodiscard]] double outline_offset(bool upright) const;

    int width_;
    int height_;
    std::string body_;      // finished elements, groups closed
    std::string group_;     // attributes of the open group; empty when none is open
    std::string path_;      // path data of the lines not yet written
    bool path_smooth_ = false; // path_ holds slanted lines, drawn antialiased
    double path_end_x_ = 0; // where the path's last line ended, in document units
    double path_end_y_ = 0;
};

// The width of `text` as the window canvas measures it for the box behind a text on
// a solid brush, px: the font's advances at canvas_font_pixels, unkerned, rounded up.
[[nodiscard]] int svg_text_width(std::string_view font_name, std::string_view text);

} // namespace kallistor
