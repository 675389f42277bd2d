#pragma once

#include "model/circuit_state.h"
#include "toolkit/canvas.h"

namespace kallistor {

// Client area of the window, px. The diagram strip is y 0 ... 299, the results
// area from y 300 down.
inline constexpr int window_width = 1304;
inline constexpr int window_height = 722;

// Colours shared by the diagram frames, the report cells and the consumer panels.
namespace colors {
inline constexpr Color generator{255, 251, 186};
inline constexpr Color line{255, 186, 186};
inline constexpr Color consumer_a{160, 226, 100};
inline constexpr Color consumer_b{193, 215, 186};
inline constexpr Color tag_yellow{255, 255, 0};
} // namespace colors

// Which conductors are opened between consumer A and consumer B (the check boxes).
struct OpenedConductors {
    bool L1 = false;
    bool L2 = false;
    bool L3 = false;
    bool N = false;
};

// Wipes and redraws the diagram strip: generator, both consumer frames with their
// star or delta symbols, the line section and every conductor. The window does the
// control parts that follow (source fields, line-impedance panel).
void draw_circuit(CircuitState &state, Canvas &canvas, const OpenedConductors &opened);

void draw_generator(CircuitState &state, Canvas &canvas);
void draw_consumer_frame(CircuitState &state, Canvas &canvas, const ConsumerMembers &consumer);
// One of the junction dots 1 ... 14; 1 ... 12 belong to the consumer selected by
// state.drawn_consumer.
void draw_junction_dot(const CircuitState &state, Canvas &canvas, int k);
// The twelve node-number tags on yellow.
void draw_node_tags(Canvas &canvas);
// The coloured cells of the report grid (this also wipes the previous report).
void paint_report_cells(const CircuitState &state, Canvas &canvas);
// Wipes the results area from y 300 down (hiding the node-potential panel is the
// window's part).
void clear_results(Canvas &canvas);

// Line section and conductors.
void draw_line_section(CircuitState &state, Canvas &canvas, const OpenedConductors &opened);
void draw_star_symbol(CircuitState &state, Canvas &canvas);
void draw_delta_symbol(CircuitState &state, Canvas &canvas);

} // namespace kallistor
