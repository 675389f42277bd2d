#pragma once

#include "circuit/circuit.h"
#include "painting/canvas.h"

#include <array>
#include <string>

namespace kallistor {

// Client area of the window, px. The diagram strip is y 0 ... 299, the results
// area from y 300 down. The wipes use these as the window's size; the canvas clips.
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

// Captions of the six row labels of a consumer's equivalence panel, in the order
// L_xaequi_11, _21, _31 (the branch names, "Z_1A : Real =" ...) and _12, _22, _32
// ("Imag ="). They name the impedances of the structure on show.
using EquivalenceCaptions = std::array<std::string, 6>;

// The captions for both consumers, as the last diagram drawing left them.
struct DiagramCaptions {
    EquivalenceCaptions a;
    EquivalenceCaptions b;
};

// The captions for the consumer's current structure (star or delta).
EquivalenceCaptions equivalence_row_captions(const Circuit &circuit, ConsumerId consumer);

// Wipes and redraws the diagram strip: generator, both consumer frames with their
// star or delta symbols, the line section and every conductor. The window does the
// control parts that follow (source fields, line-impedance panel) and applies the
// returned equivalence-panel captions.
DiagramCaptions draw_circuit(const Circuit &circuit, Canvas &canvas);

void draw_generator(const Circuit &circuit, Canvas &canvas);
// Frame, title and symbol of one consumer; returns the captions its symbol names.
EquivalenceCaptions draw_consumer_frame(const Circuit &circuit, Canvas &canvas,
                                        ConsumerId consumer);
// One of the junction dots 1 ... 14; 1 ... 12 belong to `consumer`, 13 and 14 sit
// on the generator's star-point bar. Any other k draws nothing. Leaves the pen at
// width 2.
void draw_junction_dot(Canvas &canvas, ConsumerId consumer, int k);
// The twelve node-number tags on yellow; leaves the brush clear.
void draw_node_tags(Canvas &canvas);
// The coloured cells of the report grid (this also wipes the previous report);
// leaves the brush clear. The layout is the same for every circuit.
void paint_report_cells(Canvas &canvas);
// Wipes the results area from y 300 down (hiding the node-potential panel is the
// window's part).
void clear_results(Canvas &canvas);

// The line frame and every conductor, from the generator terminals to consumer B.
void draw_line_section(const Circuit &circuit, Canvas &canvas);
// The conductors with the line impedances (when real) and the connections of both
// consumers to them; reads the consumers' structures and the opened conductors
// from `circuit`.
void draw_line_conductors(const Circuit &circuit, Canvas &canvas, bool three_wire, bool ideal_line);
// Outer conductor k = 1, 2, 3 as a horizontal line from from_x to to_x; when it is
// opened, broken between the two consumer frames (x 930 ... 1024) with an end mark
// on each side and its name ("L1" ...) between them. Expects from_x <= 930 and
// to_x >= 1024; leaves the pen black at width 2 and the brush as it was.
void draw_conductor(Canvas &canvas, const OpenedConductors &opened, int k, int from_x, int to_x);

// The consumer's symbol; each returns the equivalence-panel captions for that
// structure.
EquivalenceCaptions draw_star_symbol(Canvas &canvas, ConsumerId consumer);
EquivalenceCaptions draw_delta_symbol(Canvas &canvas, ConsumerId consumer);

} // namespace kallistor
