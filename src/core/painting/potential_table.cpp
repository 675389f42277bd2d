/*
 * Builds the node-potential table as plain text lines and clears the window strip at its place.
 * Both line builders start from the same two header lines; a solution that stands then gets one
 * line per node, a refused one a line per refused consumer instead. Building the lines touches no
 * canvas, so only the wipe changes drawing state.
 */
#include "painting/potential_table.h"

#include "circuit/complex_ops.h"
#include "circuit/network_facts.h"
#include "circuit/number_text.h"
#include "language/language.h"
#include "painting/diagram.h"

#include <cmath>

namespace kallistor {

namespace {

// The wipe reaches far below the 722 px client area; only its top edge shows.
constexpr int wipe_top = 720;
constexpr int wipe_bottom = 1280;

std::string node_line(int node, Complex potential)
{
    // One-digit numbers get a leading space, so the lines of nodes 1 to 9 align with those of 10
    // and 11.
    std::string number = node < 10 ? " " : "";
    number += std::to_string(node);
    std::string text = i18n("Knoten Nr.");
    text += number;
    text += " : U_";
    text += number;
    text += " N = ";
    text += format_fixed(potential.re, 9, 4);
    text += " V ";
    text += printed_value(potential.im, 4) > 0 ? " + j " : " - j ";
    text += format_fixed(std::fabs(potential.im), 9, 4);
    text += " V";

    Polar polar = to_polar(potential);
    // The sign below is taken from the rounded angle, so -0.004° reads "+j 0.00". A magnitude that
    // prints as 0.0000 gets angle 0.
    polar.deg = printed_value(polar.abs, 4) == 0 ? 0 : printed_value(normalize_angle(polar.deg), 2);
    text += "   =   ";
    text += format_fixed(polar.abs, 9, 4);
    text += polar.deg < 0 ? " V · exp(-j " : " V · exp(+j ";
    text += format_fixed(std::fabs(polar.deg), 6, 2);
    text += "°)";
    return text;
}

NodePotentialLines header_lines()
{
    NodePotentialLines lines;
    lines.reserve(node_potential_line_count);
    lines.emplace_back(i18n(
        "  POTENTIALE AN DEN NUMMERIERTEN KNOTEN GEGENÜBER DEM (BEZUGS-)PUNKT  N  (KNOTEN 0)"));
    lines.emplace_back(88, '=');
    return lines;
}

} // namespace

NodePotentialLines node_potential_lines(const NodePotentials &potentials)
{
    NodePotentialLines lines = header_lines();
    // Starts at 1 because node 0 is the reference N itself.
    for (int node = 1; node < node_count; ++node)
        lines.push_back(node_line(node, potentials[static_cast<std::size_t>(node)]));
    return lines;
}

NodePotentialLines potential_table_lines(const Solution &solution)
{
    if (!solution.refused())
        return node_potential_lines(solution.node_potential);
    // One refused consumer gives three lines, two give four, so callers must not count on
    // node_potential_line_count.
    NodePotentialLines lines = header_lines();
    for (const ConsumerId id : consumer_ids)
        if (const std::optional<Refusal> &refusal = solution[id].refusal)
            lines.push_back(
                fill_in(i18n("Keine Knotenpotentiale: Verbraucher %1 zurückgewiesen, %2"),
                        {std::string(1, facts_of(id).letter), refusal_reason(refusal->message)}));
    return lines;
}

void wipe_table_strip(Canvas &canvas)
{
    canvas.set_brush_color(colors::white);
    canvas.rectangle(0, wipe_top, window_width, wipe_bottom);
    canvas.set_brush_style(BrushStyle::clear);
}

} // namespace kallistor
