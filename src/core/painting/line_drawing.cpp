#include "painting/diagram.h"

#include "painting/drawing_helpers.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kallistor {

using diagram_detail::segment;

namespace {

constexpr std::array<int, 3> outer_y{20, 60, 100};
constexpr int neutral_y = 180;

// Where the outer conductors end at consumer B, px: on its star branches, or, in
// delta, L2 at the delta's L2 corner and L1, L3 past its corners to the frame edge.
constexpr std::array<int, 3> conductor_end_b_star{1044, 1144, 1244};
constexpr std::array<int, 3> conductor_end_b_delta{1304, 1154, 1304};

// The gap of an opened conductor lies between the two consumer frames, px.
constexpr int gap_left = 930;
constexpr int gap_right = 1024;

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
};

// With three conductors the star points are joined unless N is opened; with four the
// neutral arrives at x 650 and runs through A on to B unless opened, in which case it
// stops at A (bar end 870, or frame edge 930 for a delta). An opened neutral has no
// white gap: it is shown by the missing segment.
constexpr std::array<ConsumerSideCase, 16> consumer_side_cases{{
    // clang-format off
    // 3wire  N open A star B star  segments at y 180            dots A                dots B
    {true,  true,  true,  true,  {{{670, 870}, {1044, 1244}}}, {1, 2, 3, 5},       {5}},
    {true,  true,  true,  false, {{{670, 870}}},               {1, 2, 3, 5},       {}},
    {true,  true,  false, true,  {{{1044, 1244}}},             {8},                {5}},
    {true,  true,  false, false, {},                           {},                 {}},
    {true,  false, true,  true,  {{{670, 1244}}},              {1, 2, 3, 5, 6},    {4, 5}},
    {true,  false, true,  false, {{{670, 870}}},               {1, 2, 3, 5},       {7}},
    {true,  false, false, true,  {{{1044, 1244}}},             {7, 8, 9},          {5}},
    {true,  false, false, false, {},                           {8},                {8}},
    {false, true,  true,  true,  {{{650, 870}, {1044, 1244}}}, {1, 2, 3, 4, 5},    {5}},
    {false, true,  true,  false, {{{650, 870}}},               {1, 2, 3, 4, 5},    {}},
    {false, true,  false, true,  {{{650, 930}, {1044, 1244}}}, {8},                {5}},
    {false, true,  false, false, {},                           {},                 {}},
    {false, false, true,  true,  {{{650, 1244}}},              {1, 2, 3, 4, 5, 6}, {4, 5}},
    {false, false, true,  false, {{{650, 870}}},               {1, 2, 3, 4, 5},    {7}},
    {false, false, false, true,  {{{650, 1244}}},              {7, 8, 9},          {4, 5}},
    {false, false, false, false, {},                           {8},                {8}},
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

    draw_consumer_dots(canvas, ConsumerId::A, side.dots_a);
    draw_consumer_dots(canvas, ConsumerId::B, side.dots_b);
}

void draw_conductor(Canvas &canvas, const OpenedConductors &opened, int k, int from_x, int to_x)
{
    if (k < 1 || k > 3)
        return;
    const int y = outer_y[static_cast<std::size_t>(k - 1)];
    if (opened.outer(k)) {
        canvas.set_pen_width(2);
        canvas.set_pen_color(colors::black);
        segment(canvas, from_x, y, gap_left, y);
        canvas.set_pen_color(colors::white);
        segment(canvas, gap_left, y, gap_right, y);
        canvas.set_pen_color(colors::black);
        segment(canvas, gap_right, y, to_x, y);
    } else {
        canvas.set_pen_color(colors::black);
        segment(canvas, from_x, y, to_x, y);
    }
}

} // namespace kallistor
