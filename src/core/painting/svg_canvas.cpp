#include "painting/svg_canvas.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

namespace kallistor {

namespace {

// Metrics of the canvas fonts in font units (2048 per em): Liberation Sans and
// Liberation Mono, which have the advances of Arial and Courier New.
constexpr int units_per_em = 2048;

// Advances of Liberation Sans (those of Arial) for U+0020 ... U+007E.
constexpr std::array<std::int16_t, 95> sans_ascii_advances{
    569,  569,  727,  1139, 1139, 1821, 1366, 391,  682,  682,  797,  1196, 569,  682,  569,  569,
    1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 1139, 569,  569,  1196, 1196, 1196, 1139,
    2079, 1366, 1366, 1479, 1479, 1366, 1251, 1593, 1479, 569,  1024, 1366, 1139, 1706, 1479, 1593,
    1366, 1593, 1479, 1366, 1251, 1479, 1366, 1933, 1366, 1366, 1251, 569,  569,  569,  961,  1139,
    682,  1139, 1139, 1024, 1139, 1139, 569,  1139, 1139, 455,  455,  1024, 455,  1706, 1139, 1139,
    1139, 1139, 682,  1024, 569,  1139, 1024, 1479, 1024, 1024, 1024, 684,  532,  684,  1196,
};

// The characters beyond ASCII that the program's texts use.
constexpr std::array<std::pair<char32_t, std::int16_t>, 9> sans_other_advances{{
    {U'°', 819},
    {U'·', 682},
    {U'Ä', 1366},
    {U'Ö', 1593},
    {U'Ü', 1479},
    {U'ß', 1251},
    {U'ä', 1139},
    {U'ö', 1139},
    {U'ü', 1139},
}};

// Any other character is taken as wide as a digit, the most common width.
constexpr int sans_default_advance = 1139;
constexpr int mono_advance = 1229;

struct FontLook {
    std::string family; // the font-family list, ready for an attribute
    bool mono;
    int ascender;  // font units
    int descender; // font units, positive
};

FontLook font_look(std::string_view name);

void append_escaped(std::string &out, std::string_view text);

std::string css_family(std::string_view name)
{
    std::string quoted = "'";
    for (const char c : name) {
        if (c == '\'' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += "', sans-serif";
    std::string escaped;
    append_escaped(escaped, quoted);
    return escaped;
}

FontLook font_look(std::string_view name)
{
    if (name == "courier_new" || name == "Courier New")
        return {"Liberation Mono, Courier New, monospace", true, 1705, 615};
    if (name == "Arial")
        return {"Liberation Sans, Arial, sans-serif", false, 1854, 434};
    // An unknown name is asked for as it is, measured as the sans-serif font.
    return {css_family(name), false, 1854, 434};
}

int advance_units(const FontLook &font, char32_t c)
{
    if (font.mono)
        return mono_advance;
    if (c >= 0x20 && c <= 0x7e)
        return sans_ascii_advances[c - 0x20];
    const auto *found =
        std::ranges::find(sans_other_advances, c, &std::pair<char32_t, std::int16_t>::first);
    return found == sans_other_advances.end() ? sans_default_advance : found->second;
}

// Font units at the canvas size in 1/64 px, cut down to that grid as the font
// rasteriser of the window scales them.
int to_sixty_fourths(int units)
{
    return units * canvas_font_pixels * 64 / units_per_em;
}

// Whole pixels from 1/64 px, rounded to nearest.
int rounded_pixels(int sixty_fourths)
{
    return (sixty_fourths + 32) / 64;
}

int ascent_pixels(const FontLook &font)
{
    return rounded_pixels(to_sixty_fourths(font.ascender));
}

int text_box_height(const FontLook &font)
{
    return ascent_pixels(font) + rounded_pixels(to_sixty_fourths(font.descender));
}

constexpr std::string_view replacement = "\xEF\xBF\xBD"; // U+FFFD

// Calls visit(code point, its UTF-8 bytes) for every character of `text`. Bytes that
// are no well-formed UTF-8, and characters an XML document cannot hold (controls
// other than tab, line feed and carriage return), come as U+FFFD.
template <class Visit> void for_each_character(std::string_view text, Visit &&visit)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t c = lead;
        char32_t minimum = 0;
        if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            c = lead & 0x07U;
            minimum = 0x10000;
        } else if (lead >= 0xe0) {
            length = lead <= 0xef ? 3 : 0;
            c = lead & 0x0fU;
            minimum = 0x800;
        } else if (lead >= 0xc2) {
            length = 2;
            c = lead & 0x1fU;
            minimum = 0x80;
        } else if (lead >= 0x80) {
            length = 0;
        }
        bool valid = length != 0 && i + length <= text.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            valid = (next & 0xc0U) == 0x80;
            c = (c << 6U) | (next & 0x3fU);
        }
        valid = valid && c >= minimum && c <= 0x10ffff && (c < 0xd800 || c > 0xdfff) &&
                (c >= 0x20 || c == '\t' || c == '\n' || c == '\r');
        if (valid) {
            visit(c, text.substr(i, length));
            i += length;
        } else {
            visit(U'\uFFFD', replacement);
            ++i;
        }
    }
}

// Quotes are escaped in text as well, so the same routine serves attributes.
void append_escaped(std::string &out, std::string_view text)
{
    for_each_character(text, [&out](char32_t c, std::string_view bytes) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += bytes;
        }
    });
}

// Coordinates are whole or half pixels; the shortest form keeps "12" and "12.5"
// whatever the locale.
void append_number(std::string &out, double value)
{
    std::array<char, 32> buffer{};
    const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    out.append(buffer.data(), written.ptr);
}

// ` name="value"` with a number.
void append_attribute(std::string &out, std::string_view name, double value)
{
    out += ' ';
    out += name;
    out += "=\"";
    append_number(out, value);
    out += '"';
}

std::string hex(Color color)
{
    static constexpr std::string_view digits = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t part : {color.r, color.g, color.b}) {
        text += digits[part >> 4U];
        text += digits[part & 0x0fU];
    }
    return text;
}

// Curves and slanted strokes are drawn smooth: without antialiasing they would come
// out as staircases when the picture is enlarged or printed. Rectangles and upright
// strokes keep the document's crisp edges, the window's pixel look.
constexpr std::string_view smooth_rendering = R"( shape-rendering="geometricPrecision")";

void append_fill_rect(std::string &out, int left, int top, int width, int height, Color fill)
{
    out += "<rect";
    append_attribute(out, "x", left);
    append_attribute(out, "y", top);
    append_attribute(out, "width", width);
    append_attribute(out, "height", height);
    out += " fill=\"" + hex(fill) + "\" stroke=\"none\"/>\n";
}

} // namespace

int svg_text_width(std::string_view font_name, std::string_view text)
{
    const FontLook font = font_look(font_name);
    int sixty_fourths = 0;
    for_each_character(text, [&](char32_t c, std::string_view) {
        sixty_fourths += to_sixty_fourths(advance_units(font, c));
    });
    return (sixty_fourths + 63) / 64;
}

SvgCanvas::SvgCanvas(int width, int height) : width_(width), height_(height) {}

// The pen as the window canvas draws it: a width of 0 is the thinnest line; thin
// lines end square past their end points, thick ones round.
std::string SvgCanvas::pen_attributes() const
{
    const int width = std::max(pen_width(), 1);
    std::string attributes = "fill=\"none\" stroke=\"" + hex(pen_color()) + '"';
    append_attribute(attributes, "stroke-width", width);
    attributes += width > 1 ? R"( stroke-linecap="round" stroke-linejoin="round")"
                            : R"( stroke-linecap="square")";
    return attributes;
}

// Outlines run through the pixel centres. A pen of even width then has the edges of
// a horizontal or vertical stroke on pixel centres too, where the window canvas
// paints the pixels to the right of and below the centre line: the same as a centre
// line half a pixel further on, which also keeps those edges sharp in any renderer.
// Slanted strokes have no such ties and stay on the pixel centres.
double SvgCanvas::outline_offset(bool upright) const
{
    return upright && std::max(pen_width(), 1) % 2 == 0 ? 1.0 : 0.5;
}

void SvgCanvas::enter_group(const std::string &attributes)
{
    if (attributes == group_)
        return;
    end_path();
    if (!group_.empty())
        body_ += "</g>\n";
    body_ += "<g " + attributes + ">\n";
    group_ = attributes;
}

void SvgCanvas::end_path()
{
    if (path_.empty())
        return;
    body_ += path_element();
    path_.clear();
}

std::string SvgCanvas::path_element() const
{
    std::string element = "<path";
    if (path_smooth_)
        element += smooth_rendering;
    return element + " d=\"" + path_ + "\"/>\n";
}

// A thin outline runs through the centres of the edge pixels, so together with the
// interior it covers exactly left ... right - 1 by top ... bottom - 1.
void SvgCanvas::rectangle(int left, int top, int right, int bottom)
{
    order_corners(left, top, right, bottom);
    if (right <= left || bottom <= top)
        return;
    enter_group(pen_attributes());
    end_path();
    const bool solid = brush_style() == BrushStyle::solid;
    if (right - left == 1 || bottom - top == 1) {
        // An outline without interior: SVG would not draw a rectangle of width 0.
        if (solid)
            append_fill_rect(body_, left, top, right - left, bottom - top, brush_color());
        if (std::max(pen_width(), 1) == 1) {
            append_fill_rect(body_, left, top, right - left, bottom - top, pen_color());
        } else {
            draw_line(left, top, right - 1, bottom - 1);
            end_path();
        }
        return;
    }
    body_ += "<rect";
    append_attribute(body_, "x", left + outline_offset(true));
    append_attribute(body_, "y", top + outline_offset(true));
    append_attribute(body_, "width", right - left - 1);
    append_attribute(body_, "height", bottom - top - 1);
    if (solid)
        body_ += " fill=\"" + hex(brush_color()) + '"';
    body_ += "/>\n";
}

void SvgCanvas::ellipse(int left, int top, int right, int bottom)
{
    order_corners(left, top, right, bottom);
    if (right <= left || bottom <= top)
        return;
    if (right - left == 1 || bottom - top == 1) {
        rectangle(left, top, right, bottom);
        return;
    }
    // Consecutive ellipses (the junction dots) share one smooth group.
    enter_group(pen_attributes() + std::string(smooth_rendering));
    end_path();
    body_ += "<ellipse";
    append_attribute(body_, "cx", (left + right) / 2.0);
    append_attribute(body_, "cy", (top + bottom) / 2.0);
    append_attribute(body_, "rx", (right - left - 1) / 2.0);
    append_attribute(body_, "ry", (bottom - top - 1) / 2.0);
    if (brush_style() == BrushStyle::solid)
        body_ += " fill=\"" + hex(brush_color()) + '"';
    body_ += "/>\n";
}

// Lines with the same pen gather in one path, the upright ones and the slanted
// (smooth) ones in paths of their own; a line that goes on from where the previous
// one ended continues its subpath.
void SvgCanvas::draw_line(int x1, int y1, int x2, int y2)
{
    enter_group(pen_attributes());
    const bool upright = x1 == x2 || y1 == y2;
    if (path_smooth_ == upright)
        end_path();
    path_smooth_ = !upright;
    const double offset = outline_offset(upright);
    const double from_x = x1 + offset;
    const double from_y = y1 + offset;
    if (path_.empty() || from_x != path_end_x_ || from_y != path_end_y_) {
        if (!path_.empty())
            path_ += ' ';
        path_ += 'M';
        append_number(path_, from_x);
        path_ += ' ';
        append_number(path_, from_y);
    }
    path_end_x_ = x2 + offset;
    path_end_y_ = y2 + offset;
    path_ += 'L';
    append_number(path_, path_end_x_);
    path_ += ' ';
    append_number(path_, path_end_y_);
}

// Texts are black whatever the pen, as on the window canvas; the baseline lies the
// font's ascent (rounded to whole pixels) below the top.
void SvgCanvas::text_out(int x, int y, std::string_view text)
{
    const FontLook font = font_look(font_name());
    std::string attributes = "font-family=\"" + font.family + '"';
    append_attribute(attributes, "font-size", canvas_font_pixels);
    attributes += R"( fill="#000000" xml:space="preserve")";
    enter_group(attributes);
    if (brush_style() == BrushStyle::solid) {
        const int width = svg_text_width(font_name(), text);
        if (width > 0)
            append_fill_rect(body_, x, y, width, text_box_height(font), brush_color());
    }
    body_ += "<text";
    append_attribute(body_, "x", x);
    append_attribute(body_, "y", y + ascent_pixels(font));
    body_ += '>';
    append_escaped(body_, text);
    body_ += "</text>\n";
}

std::string SvgCanvas::document() const
{
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.1")";
    out += " width=\"" + std::to_string(width_) + "px\" height=\"" + std::to_string(height_) +
           "px\" viewBox=\"0 0 " + std::to_string(width_) + ' ' + std::to_string(height_) +
           R"(" shape-rendering="crispEdges">)" + '\n';
    append_fill_rect(out, 0, 0, width_, height_, colors::white);
    out += body_;
    if (!path_.empty())
        out += path_element();
    if (!group_.empty())
        out += "</g>\n";
    out += "</svg>\n";
    return out;
}

} // namespace kallistor
