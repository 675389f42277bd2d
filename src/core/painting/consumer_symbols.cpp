/*
 * Draws the circuit symbol of one consumer, star or delta, and returns the captions that name its
 * impedances. Every x is an offset from the consumer's origin while y is absolute, so both
 * consumers share one geometry and meet the conductors at the same heights. The drawing functions
 * set pen width and brush but not the pen colour, which they take over from the caller. They do
 * not see the circuit either, so the caller must pick the one that matches the consumer's
 * structure.
 */
#include "painting/diagram.h"

#include "circuit/network_facts.h"
#include "painting/drawing_helpers.h"

#include <array>
#include <cstddef>
#include <string>

namespace kallistor {

using diagram_detail::segment;
using diagram_detail::with_letter;

namespace {

// Heights of the three outer conductors. They must equal the values in diagram.cpp, or the
// branches would miss the lines and the junction dots.
constexpr std::array<int, 3> outer_y{20, 60, 100};
constexpr int star_bar_y = 180;

// Real captions fill slots 0 to 2 and imaginary ones 3 to 5, so branch k owns slots k and k + 3:
// branch 0 has its pair in 0 and 3.
EquivalenceCaptions captions_for(ConsumerId consumer, bool star)
{
    EquivalenceCaptions captions;
    for (int k = 0; k < 3; ++k) {
        captions[k] = branch_label("Z_", consumer, star, k) + " : Real =";
        captions[k + 3] = "Imag =";
    }
    return captions;
}

} // namespace

EquivalenceCaptions equivalence_row_captions(const Circuit &circuit, ConsumerId consumer)
{
    return captions_for(consumer, circuit[consumer].star);
}

// Draws three vertical branches from their conductors down to the height of the star bar; the bar
// itself is not drawn here.
EquivalenceCaptions draw_star_symbol(Canvas &canvas, ConsumerId consumer)
{
    const int x0 = facts_of(consumer).origin_x;

    canvas.set_pen_width(2);
    // Setting the colour also makes the brush solid, so boxes and texts are filled with the
    // consumer's colour.
    canvas.set_brush_color(diagram_detail::look_of(consumer).color);

    constexpr std::array<const char *, 3> impedance_stems{"Z_1", "Z_2", "Z_3"};
    constexpr std::array<const char *, 3> current_stems{"I_1", "I_2", "I_3"};
    constexpr std::array<const char *, 3> voltage_stems{"U_Z1", "U_Z2", "U_Z3"};
    constexpr std::array<int, 3> branch_offsets{20, 120, 220};

    for (std::size_t k = 0; k < 3; ++k) {
        const int x = x0 + branch_offsets[k];
        // Right and bottom edges are exclusive, so x - 5 to x + 6 gives a box 11 px wide centred
        // on the wire. For k = 1 the wire runs from y 60 to 127 and goes on from 152 to 180.
        canvas.rectangle(x - 5, 152, x + 6, 127);
        segment(canvas, x, outer_y[k], x, 127);
        segment(canvas, x, 152, x, star_bar_y);
        canvas.text_out(x + 10, 105, with_letter(impedance_stems[k], consumer));
    }

    canvas.set_pen_width(2);
    for (std::size_t k = 0; k < 3; ++k) {
        const int x = x0 + branch_offsets[k];
        // Two strokes meeting at y 170 form an arrowhead on the wire, pointing down towards the
        // star bar.
        segment(canvas, x, 170, x - 8, 162);
        segment(canvas, x, 170, x + 8, 162);
        canvas.text_out(x + 15, 159, with_letter(current_stems[k], consumer));
    }

    // Thin voltage arrows, 15 px right of the wire and pointing down alongside the box.
    canvas.set_pen_width(1);
    for (std::size_t k = 0; k < 3; ++k) {
        const int xk = x0 + branch_offsets[k];
        const int x = xk + 15;
        segment(canvas, x, 150, x, 130);
        segment(canvas, x, 150, x - 6, 144);
        segment(canvas, x, 150, x + 6, 144);
        canvas.text_out(xk + 20, 131, with_letter(voltage_stems[k], consumer));
    }

    canvas.text_out(x0 + 80, 163, with_letter("SP ", consumer));

    return captions_for(consumer, true);
}

// Draws the three branches as a closed loop: Z_12 and Z_23 in line at y 130, Z_31 below them at y
// 160.
EquivalenceCaptions draw_delta_symbol(Canvas &canvas, ConsumerId consumer)
{
    const int x0 = facts_of(consumer).origin_x;

    // No zero-width white rectangle at x0 first: it would leave a stray line at the
    // frame's left edge running below the frame down to y 250.
    canvas.set_brush_style(BrushStyle::clear);

    // The voltage arrows run from conductor 1 to 2, from 2 to 3 and, upwards at the right, from 3
    // back to 1.
    canvas.set_pen_width(1);
    segment(canvas, x0 + 125, 55, x0 + 25, 25);
    segment(canvas, x0 + 125, 55, x0 + 117, 55);
    segment(canvas, x0 + 125, 55, x0 + 125, 47);
    canvas.text_out(x0 + 87, 30, with_letter("U_12", consumer));
    segment(canvas, x0 + 235, 95, x0 + 135, 65);
    segment(canvas, x0 + 235, 95, x0 + 227, 95);
    segment(canvas, x0 + 235, 95, x0 + 235, 87);
    canvas.text_out(x0 + 189, 63, with_letter("U_23", consumer));
    segment(canvas, x0 + 271, 25, x0 + 271, 95);
    segment(canvas, x0 + 271, 25, x0 + 265, 31);
    segment(canvas, x0 + 271, 25, x0 + 277, 31);
    canvas.text_out(x0 + 231, 65, with_letter("U_31", consumer));

    canvas.set_pen_width(2);
    // With the clear brush a wire would show through the box, so the segments stop at its edges:
    // the box covers x0 + 73 to x0 + 97, and the next wire starts at x0 + 97.
    canvas.rectangle(x0 + 73, 135, x0 + 98, 124);
    canvas.text_out(x0 + 70, 135, with_letter("Z_12", consumer));
    segment(canvas, x0 + 20, 130, x0 + 73, 130);
    segment(canvas, x0 + 97, 130, x0 + 130, 130);
    segment(canvas, x0 + 130, 130, x0 + 183, 130);
    segment(canvas, x0 + 207, 130, x0 + 240, 130);
    canvas.rectangle(x0 + 183, 135, x0 + 208, 124);
    canvas.text_out(x0 + 180, 135, with_letter("Z_23", consumer));
    canvas.rectangle(x0 + 118, 165, x0 + 143, 154);
    canvas.text_out(x0 + 115, 165, with_letter("Z_31", consumer));
    segment(canvas, x0 + 20, 20, x0 + 20, 160);
    // Each dot is outlined with a wider pen and leaves the width at 2, which the wires after it
    // rely on.
    draw_junction_dot(canvas, consumer, 7);
    draw_junction_dot(canvas, consumer, 10);
    draw_junction_dot(canvas, consumer, 12);
    canvas.set_pen_width(2);
    segment(canvas, x0 + 130, 60, x0 + 130, 130);
    draw_junction_dot(canvas, consumer, 11);
    segment(canvas, x0 + 240, 100, x0 + 240, 160);
    draw_junction_dot(canvas, consumer, 9);
    segment(canvas, x0 + 20, 160, x0 + 118, 160);
    segment(canvas, x0 + 142, 160, x0 + 240, 160);

    // Conductor currents: arrowheads pointing down on the three vertical feeds.
    canvas.set_pen_width(2);
    segment(canvas, x0 + 20, 40, x0 + 12, 32);
    segment(canvas, x0 + 20, 40, x0 + 28, 32);
    canvas.text_out(x0 + 25, 40, with_letter("I_1", consumer));
    segment(canvas, x0 + 130, 80, x0 + 122, 72);
    segment(canvas, x0 + 130, 80, x0 + 138, 72);
    canvas.text_out(x0 + 100, 80, with_letter("I_2", consumer));
    segment(canvas, x0 + 240, 115, x0 + 232, 107);
    segment(canvas, x0 + 240, 115, x0 + 248, 107);
    canvas.text_out(x0 + 198, 107, with_letter("I_3", consumer));

    // Branch currents: I_12 and I_23 point right and I_31 points left, so they circulate in the
    // same sense as the voltage arrows above.
    canvas.set_pen_width(2);
    segment(canvas, x0 + 40, 130, x0 + 32, 122);
    segment(canvas, x0 + 40, 130, x0 + 32, 138);
    canvas.text_out(x0 + 25, 138, with_letter("I_12", consumer));
    segment(canvas, x0 + 155, 130, x0 + 147, 122);
    segment(canvas, x0 + 155, 130, x0 + 147, 138);
    canvas.text_out(x0 + 140, 138, with_letter("I_23", consumer));
    segment(canvas, x0 + 220, 160, x0 + 228, 152);
    segment(canvas, x0 + 220, 160, x0 + 228, 168);
    canvas.text_out(x0 + 217, 165, with_letter("I_31", consumer));

    return captions_for(consumer, false);
}

} // namespace kallistor
