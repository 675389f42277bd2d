#include "painting/diagram.h"

#include "language/language.h"
#include "painting/drawing_helpers.h"
#include "painting/report_grid.h"

#include <string>

namespace kallistor {

using diagram_detail::segment;

namespace {

// y of the conductors L1, L2, L3 and of the neutral, px.
constexpr std::array<int, 3> outer_y{20, 60, 100};
constexpr int neutral_y = 180;

struct Point {
    int x;
    int y;
};

// Junction dots 1 ... 12 relative to the consumer's origin x (y absolute), px.
constexpr std::array<Point, 12> consumer_dots{{
    {20, 20},   // 1 star branch 1 on L1
    {120, 60},  // 2 star branch 2 on L2
    {220, 100}, // 3 star branch 3 on L3
    {20, 180},  // 4 star bar, left end
    {120, 180}, // 5 star bar, middle
    {220, 180}, // 6 star bar, right end
    {20, 20},   // 7 delta corner on L1
    {130, 60},  // 8 delta corner on L2
    {240, 100}, // 9 delta corner on L3
    {20, 130},  // 10 delta, left node of the upper branches
    {130, 130}, // 11 delta, middle node
    {240, 130}, // 12 delta, right node
}};

// Junction dots 13 and 14 on the generator's star-point bar, px.
constexpr std::array<Point, 2> generator_dots{{{50, 60}, {50, 100}}};

struct NodeTag {
    int node;
    int x;
    int y;
};

// Network node numbers at their terminals, in drawing order.
constexpr std::array<NodeTag, 12> node_tags{{
    {1, 293, 0},
    {2, 293, 40},
    {0, 293, 156},
    {3, 293, 80},
    {7, 603, 160},
    {4, 603, 0},
    {5, 603, 40},
    {6, 603, 80},
    {11, 1002, 160},
    {8, 1002, 0},
    {9, 1002, 40},
    {10, 1002, 80},
}};

// The cells of one report column. Each cell reaches one pixel beyond the next row
// line, so neighbouring cells share their border.
void paint_column_cells(Canvas &canvas, int left, int right, int last_bottom)
{
    for (std::size_t i = 0; i < report_row_count; ++i) {
        const int bottom = i == report_row_count - 1 ? last_bottom : report_rows[i + 1] + 1;
        canvas.rectangle(left, report_rows[i], right, bottom);
    }
}

} // namespace

DiagramCaptions draw_circuit(const Circuit &circuit, Canvas &canvas)
{
    canvas.set_pen_color(colors::white);
    canvas.set_pen_width(1);
    canvas.set_brush_color(colors::white);
    canvas.rectangle(0, 0, window_width, 299);

    canvas.set_pen_color(colors::black);
    canvas.set_pen_width(1);
    canvas.set_brush_style(BrushStyle::clear);

    draw_generator(circuit, canvas);
    DiagramCaptions captions;
    captions.a = draw_consumer_frame(circuit, canvas, ConsumerId::A);
    captions.b = draw_consumer_frame(circuit, canvas, ConsumerId::B);
    draw_line_section(circuit, canvas);
    return captions;
}

void draw_generator(const Circuit &circuit, Canvas &canvas)
{
    canvas.set_pen_color(colors::black);
    canvas.set_pen_width(1);
    canvas.set_brush_style(BrushStyle::clear);
    canvas.set_brush_color(colors::generator);
    canvas.rectangle(1, 0, 281, 187);

    canvas.set_pen_color(colors::black);
    canvas.set_pen_width(2);
    for (const int top : {8, 48, 88})
        canvas.ellipse(113, top, 138, top + 25);

    draw_junction_dot(canvas, ConsumerId::A, 13);
    draw_junction_dot(canvas, ConsumerId::A, 14);

    canvas.set_brush_color(colors::white);
    canvas.text_out(292, 26, "L 1");
    canvas.text_out(292, 66, "L 2");
    canvas.text_out(292, 106, "L 3");
    canvas.text_out(292, 186, " N");

    canvas.set_pen_width(1);
    canvas.set_brush_color(colors::generator);
    constexpr std::array<const char *, 3> source_labels{"U_q1", "U_q2", "U_q3"};
    for (std::size_t k = 0; k < 3; ++k) {
        const int y = 40 + 40 * static_cast<int>(k);
        segment(canvas, 108, y, 134, y);
        segment(canvas, 108, y, 114, y + 6);
        segment(canvas, 108, y, 114, y - 6);
        canvas.text_out(142, y - 15, source_labels[k]);
    }

    canvas.set_pen_width(2);
    canvas.set_brush_color(colors::white);
    segment(canvas, 50, 20, 50, 180);
    constexpr std::array<int, 4> terminal_y{20, 60, 100, neutral_y};
    for (const int y : terminal_y)
        segment(canvas, 50, y, 302, y);

    canvas.set_pen_width(2);
    for (const int y : terminal_y)
        canvas.ellipse(298, y - 4, 307, y + 5);

    constexpr std::array<const char *, 3> current_labels{"I_1", "I_2", "I_3"};
    for (std::size_t k = 0; k < 3; ++k) {
        const int y = outer_y[k];
        segment(canvas, 633, y, 625, y - 8);
        segment(canvas, 633, y, 625, y + 8);
        canvas.text_out(621, y + 9, current_labels[k]);
    }

    if (!circuit.three_wire) {
        segment(canvas, 625, 180, 633, 172);
        segment(canvas, 625, 180, 633, 188);
        canvas.text_out(621, 189, "I_N");
    }

    canvas.set_pen_width(2);
}

EquivalenceCaptions draw_consumer_frame(const Circuit &circuit, Canvas &canvas, ConsumerId consumer)
{
    const diagram_detail::ConsumerLook &look = diagram_detail::look_of(consumer);

    canvas.set_pen_color(colors::black);
    canvas.set_pen_width(look.frame_pen_width);
    canvas.set_brush_style(BrushStyle::clear);
    canvas.set_brush_color(look.color);
    canvas.rectangle(facts_of(consumer).origin_x, 0, look.frame_right, look.frame_bottom);

    canvas.text_out(look.title_x, look.title_y, i18n(look.title));

    EquivalenceCaptions captions = circuit[consumer].star ? draw_star_symbol(canvas, consumer)
                                                          : draw_delta_symbol(canvas, consumer);

    canvas.set_brush_color(colors::white);
    return captions;
}

void draw_junction_dot(Canvas &canvas, ConsumerId consumer, int k)
{
    Point point{};
    if (k >= 1 && k <= 12) {
        const Point offset = consumer_dots[static_cast<std::size_t>(k - 1)];
        point = {facts_of(consumer).origin_x + offset.x, offset.y};
    } else if (k == 13 || k == 14) {
        point = generator_dots[static_cast<std::size_t>(k - 13)];
    } else {
        return;
    }
    canvas.set_pen_width(3);
    canvas.ellipse(point.x - 2, point.y - 2, point.x + 3, point.y + 3);
    canvas.set_pen_width(2);
}

void draw_node_tags(Canvas &canvas)
{
    canvas.set_pen_color(colors::black);
    canvas.set_pen_width(1);
    canvas.set_brush_color(colors::tag_yellow);
    for (const NodeTag &tag : node_tags) {
        canvas.rectangle(tag.x, tag.y, tag.x + 20, tag.y + 18);
        canvas.text_out(tag.x + 3, tag.y + 1, std::to_string(tag.node));
    }
    canvas.set_brush_style(BrushStyle::clear);
}

void paint_report_cells(Canvas &canvas)
{
    canvas.set_pen_color(colors::black);
    canvas.set_pen_width(1);
    canvas.set_brush_style(BrushStyle::solid);

    canvas.set_brush_color(colors::generator);
    canvas.rectangle(1, 303, 281, 728);
    paint_column_cells(canvas, 1, 281, report_rows[report_row_count] + 1);

    // Column 1 is the line's column in every circuit, also where its row 2 stays
    // empty (three conductors, both consumers in star): the line voltage drops and
    // line powers below belong to the line, not to a consumer.
    canvas.set_brush_color(colors::line);
    paint_column_cells(canvas, 322, 603, report_rows[report_row_count] + 1);

    // The last row of the consumer columns reaches y 731; the window clips it at 722.
    canvas.set_brush_color(colors::consumer_a);
    paint_column_cells(canvas, 650, 931, 731);

    canvas.set_brush_color(colors::consumer_b);
    paint_column_cells(canvas, 1024, 1305, 731);

    canvas.set_brush_style(BrushStyle::clear);
}

void clear_results(Canvas &canvas)
{
    canvas.set_pen_color(colors::white);
    canvas.set_pen_width(1);
    canvas.set_brush_color(colors::white);
    canvas.rectangle(0, 300, window_width, window_height);
}

} // namespace kallistor
