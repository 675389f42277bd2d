#include "painting/diagram.h"

#include "painting/drawing_helpers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace kallistor {

using diagram_detail::segment;

namespace {

constexpr std::array<int, 3> outer_y{20, 60, 100};
constexpr int neutral_y = 180;

// Where the outer conductors end at consumer B, px: on its star branches, or, in
// delta, L2 at the delta's L2 corner and L1, L3 past its corners to the frame edge.
constexpr std::array<int, 3> conductor_end_b_star{1044, 1144, 1244};
constexpr std::array<int, 3> conductor_end_b_delta{1304, 1154, 1304};

// An opened conductor is broken between the two consumer frames (x 930 ... 1024): it
// ends on each side with a short upright end mark, like an open terminal, at these
// x, px, and its name stands between them above the conductor. The marks reach 5 px
// above the conductor and 1 px below it, the name 3 ... 15 px above it: the
// window's "aufgetrennt" check boxes begin 3 px below each conductor (5 px below N)
// and the node tags at x 1002, so nothing in the gap is overlapped.
constexpr int break_left = 944;
constexpr int break_right = 996;
constexpr int break_mark_above = 5;
constexpr int break_mark_below = 1;
constexpr int break_name_above = 15;

struct Span {
    int from = 0; // px; an empty span has from == to
    int to = 0;
};

// The connections of both consumers for one line and structure case: the horizontal
// segments at y 180 (star bars, the neutral conductor into and between the
// consumers) and the junction dots of each consumer, 0 ending a list.
struct ConsumerSideCase {
    bool three_wire;
    bool neutral_opened;
    bool a_star;
    bool b_star;
    std::array<Span, 2> neutral;
    std::array<int, 6> dots_a;
    std::array<int, 6> dots_b;
    bool neutral_break; // the opened neutral's break marks and name in the gap
};

// With three conductors the star points are joined unless N is opened; with four the
// neutral arrives at x 650 and runs through A on to B. Where that connection crosses
// the gap between the frames (B in star, and A in star or four conductors), an
// opened N is drawn broken there like an opened outer conductor, its ends joined on
// as when it is closed. In the other cases the joined N ends inside A or begins
// inside B, nothing connects across the gap, and opening it changes neither the
// network nor the drawing.
constexpr std::array<ConsumerSideCase, 16> consumer_side_cases{{
    // clang-format off
    // 3wire  N open A star B star  segments at y 180            dots A                dots B  N break
    {true,  true,  true,  true,  {{{670, break_left}, {break_right, 1244}}},
                                                               {1, 2, 3, 5, 6},    {4, 5}, true},
    {true,  true,  true,  false, {{{670, 870}}},               {1, 2, 3, 5},       {},     false},
    {true,  true,  false, true,  {{{1044, 1244}}},             {8},                {5},    false},
    {true,  true,  false, false, {},                           {},                 {},     false},
    {true,  false, true,  true,  {{{670, 1244}}},              {1, 2, 3, 5, 6},    {4, 5}, false},
    {true,  false, true,  false, {{{670, 870}}},               {1, 2, 3, 5},       {7},    false},
    {true,  false, false, true,  {{{1044, 1244}}},             {7, 8, 9},          {5},    false},
    {true,  false, false, false, {},                           {8},                {8},    false},
    {false, true,  true,  true,  {{{650, break_left}, {break_right, 1244}}},
                                                               {1, 2, 3, 4, 5, 6}, {4, 5}, true},
    {false, true,  true,  false, {{{650, 870}}},               {1, 2, 3, 4, 5},    {},     false},
    {false, true,  false, true,  {{{650, break_left}, {break_right, 1244}}},
                                                               {8},                {4, 5}, true},
    {false, true,  false, false, {},                           {},                 {},     false},
    {false, false, true,  true,  {{{650, 1244}}},              {1, 2, 3, 4, 5, 6}, {4, 5}, false},
    {false, false, true,  false, {{{650, 870}}},               {1, 2, 3, 4, 5},    {7},    false},
    {false, false, false, true,  {{{650, 1244}}},              {7, 8, 9},          {4, 5}, false},
    {false, false, false, false, {},                           {8},                {8},    false},
    // clang-format on
}};

const ConsumerSideCase &consumer_side_case(bool three_wire, bool neutral_opened, bool a_star,
                                           bool b_star)
{
    const auto *found = std::find_if(
        consumer_side_cases.begin(), consumer_side_cases.end(), [&](const ConsumerSideCase &c) {
            return c.three_wire == three_wire && c.neutral_opened == neutral_opened &&
                   c.a_star == a_star && c.b_star == b_star;
        });
    // The four flags select exactly one of the sixteen rows.
    return *found;
}

// The break of an opened conductor at height y: both end marks and the name between
// them on white. Keeps the pen (black, width 2) and the brush as they were.
void draw_break_marks(Canvas &canvas, int y, const char *name)
{
    for (const int x : {break_left, break_right})
        segment(canvas, x, y - break_mark_above, x, y + break_mark_below);
    const Color brush = canvas.brush_color();
    const BrushStyle style = canvas.brush_style();
    canvas.set_brush_color(colors::white);
    // Centred between the marks at about 7 px a character (Liberation Mono and Sans).
    const int name_width = 7 * static_cast<int>(std::string_view(name).size());
    canvas.text_out((break_left + break_right + 2 - name_width) / 2, y - break_name_above, name);
    canvas.set_brush_color(brush);
    canvas.set_brush_style(style);
}

void draw_consumer_dots(Canvas &canvas, ConsumerId consumer, const std::array<int, 6> &dots)
{
    for (const int k : dots) {
        if (k == 0)
            break;
        draw_junction_dot(canvas, consumer, k);
    }
}

void draw_generator_side(Canvas &canvas, bool three_wire, bool ideal_line)
{
    canvas.set_pen_color(colors::black);
    canvas.set_pen_width(2);
    canvas.set_brush_color(colors::line);

    if (!three_wire)
        segment(canvas, 305, neutral_y, 650, neutral_y);

    if (ideal_line) {
        for (const int y : outer_y)
            segment(canvas, 305, y, 650, y);
        return;
    }

    constexpr std::array<const char *, 3> impedance_labels{"Z_L1", "Z_L2", "Z_L3"};
    for (std::size_t k = 0; k < 3; ++k) {
        const int y = outer_y[k];
        canvas.rectangle(368, y + 5, 393, y - 6);
        segment(canvas, 305, y, 368, y);
        segment(canvas, 392, y, 650, y);
        canvas.text_out(400, y - 15, impedance_labels[k]);
    }

    canvas.set_pen_width(1);
    for (const int v : {33, 73, 113}) {
        segment(canvas, 392, v, 362, v);
        segment(canvas, 392, v, 386, v + 6);
        segment(canvas, 392, v, 386, v - 6);
    }
    canvas.text_out(397, 25, "U_ZL1");
    canvas.text_out(397, 65, "U_ZL2");
    canvas.text_out(368, 121, "U_ZL3");

    if (!three_wire) {
        canvas.set_pen_width(1);
        segment(canvas, 370, 163, 400, 163);
        segment(canvas, 370, 163, 376, 169);
        segment(canvas, 370, 163, 376, 157);
        canvas.text_out(370, 142, "U_ZN");
        canvas.set_pen_width(2);
        canvas.rectangle(368, 185, 393, 174);
        segment(canvas, 305, neutral_y, 368, neutral_y);
        segment(canvas, 392, neutral_y, 625, neutral_y);
        canvas.text_out(400, 165, "Z_N");
    }

    canvas.set_pen_width(2);
}

} // namespace

void draw_line_section(const Circuit &circuit, Canvas &canvas)
{
    // The outline keeps the pen the consumer B drawing left: width 1 after a star
    // symbol, 2 after a delta symbol.
    canvas.set_brush_color(colors::line);
    canvas.rectangle(322, 0, 602, 187);
    draw_line_conductors(circuit, canvas, circuit.three_wire, circuit.ideal_line);
}

void draw_line_conductors(const Circuit &circuit, Canvas &canvas, bool three_wire, bool ideal_line)
{
    const OpenedConductors &opened = circuit.opened;
    const bool a_star = circuit[ConsumerId::A].star;
    const bool b_star = circuit[ConsumerId::B].star;
    draw_generator_side(canvas, three_wire, ideal_line);

    const ConsumerSideCase &side = consumer_side_case(three_wire, opened.N, a_star, b_star);
    canvas.set_pen_color(colors::black);
    canvas.set_pen_width(2);

    const std::array<int, 3> &ends = b_star ? conductor_end_b_star : conductor_end_b_delta;
    for (std::size_t k = 0; k < 3; ++k)
        draw_conductor(canvas, opened, static_cast<int>(k) + 1, facts_of(ConsumerId::A).origin_x,
                       ends[k]);

    for (const Span &span : side.neutral)
        if (span.from != span.to)
            segment(canvas, span.from, neutral_y, span.to, neutral_y);
    if (side.neutral_break)
        draw_break_marks(canvas, neutral_y, "N");

    draw_consumer_dots(canvas, ConsumerId::A, side.dots_a);
    draw_consumer_dots(canvas, ConsumerId::B, side.dots_b);
}

void draw_conductor(Canvas &canvas, const OpenedConductors &opened, int k, int from_x, int to_x)
{
    if (k < 1 || k > 3)
        return;
    const auto index = static_cast<std::size_t>(k - 1);
    const int y = outer_y[index];
    if (opened.outer(k)) {
        // Names of conductors are the same in every language.
        constexpr std::array<const char *, 3> names{"L1", "L2", "L3"};
        canvas.set_pen_width(2);
        canvas.set_pen_color(colors::black);
        segment(canvas, from_x, y, break_left, y);
        segment(canvas, break_right, y, to_x, y);
        draw_break_marks(canvas, y, names[index]);
    } else {
        canvas.set_pen_color(colors::black);
        segment(canvas, from_x, y, to_x, y);
    }
}

} // namespace kallistor
