/*
 * Turns the values held in a CircuitState into a solved network and a painted report. The helpers
 * first write the line and connection admittances into the state, the consumer checks follow, and
 * the node equations are then built and solved from that same state. Because the steps hand data
 * on through the state rather than through return values, their order is part of the calculation.
 * Only what the window must apply itself leaves through the result.
 */
#include "results/recalculate.h"

#include "circuit/complex_ops.h"
#include "painting/consumer_report.h"
#include "painting/input_echo.h"
#include "painting/network_report.h"
#include "painting/report_grid.h"
#include "network/node_equations.h"

namespace kallistor {

namespace {

// Substitute admittances, S: a closed ideal connection and an absent or opened one.
constexpr Complex closed_connection{1e10L, 0};
constexpr Complex open_connection{1e-10L, 0};
// Substitute magnitudes of the neutral conductor's impedance, ohm.
constexpr Real absent_conductor_ohm = 1e10L;
// Each is the reciprocal of the matching admittance above, 1 / 1e-10 ohm = 1e10 S, so Z_N's polar
// form and Y_N agree.
constexpr Real ideal_conductor_ohm = 1e-10L;

void derive_line(CircuitState &state)
{
    // Sources are converted from magnitude and angle to rectangular form, the line impedances
    // below the other way round.
    for (Phasor *source : {&state.U_q1, &state.U_q2, &state.U_q3})
        source->set_rect(to_rect(source->abs, source->deg));

    for (Phasor *conductor : {&state.Z_L1, &state.Z_L2, &state.Z_L3})
        conductor->set_polar(to_polar(conductor->rect()));
    // three_wire is tested first, so it wins over ideal_line: three conductors with an ideal line
    // still have no neutral.
    if (state.three_wire)
        state.Z_N.set_polar({absent_conductor_ohm, 0});
    else if (state.ideal_line)
        state.Z_N.set_polar({ideal_conductor_ohm, 0});
    else
        state.Z_N.set_polar(to_polar(state.Z_N.rect()));

    // Must choose in the same order as the Z_N branches above, or the impedance shown and the
    // admittance solved would differ.
    if (state.three_wire)
        state.Y_N = open_connection;
    else if (state.ideal_line)
        state.Y_N = closed_connection;
    else
        state.Y_N = complex_reciprocal(state.Z_N.rect());
    state.Y_L1 = state.ideal_line ? closed_connection : complex_reciprocal(state.Z_L1.rect());
    state.Y_L2 = state.ideal_line ? closed_connection : complex_reciprocal(state.Z_L2.rect());
    state.Y_L3 = state.ideal_line ? closed_connection : complex_reciprocal(state.Z_L3.rect());
}

std::array<bool, 4> set_connections_a_to_b(CircuitState &state, const OpenedConductors &opened)
{
    const auto connection = [](bool is_open) {
        return is_open ? open_connection : closed_connection;
    };
    state.Y_AB1 = connection(opened.L1);
    state.Y_AB2 = connection(opened.L2);
    state.Y_AB3 = connection(opened.L3);
    state.Y_ABN = connection(opened.N);
    // A delta consumer B has no star point to join to consumer A's.
    if (!state.consumer_b_star)
        state.Y_ABN = open_connection;
    // The flags are returned as passed in: with a delta consumer B, N can be false here although
    // Y_ABN is open.
    return {opened.L1, opened.L2, opened.L3, opened.N};
}

} // namespace

RecalculationResult recalculate(CircuitState &state, Canvas &canvas, const OpenedConductors &opened)
{
    RecalculationResult result;
    canvas.set_font_name("courier_new");
    derive_line(state);
    result.check_box_red = set_connections_a_to_b(state, opened);

    result.captions = draw_circuit(state, canvas, opened);
    paint_report_cells(state, canvas);
    canvas.set_pen_color(colors::black);
    canvas.set_pen_width(1);
    canvas.set_brush_style(BrushStyle::solid);
    set_report_grid(state);
    // Text is painted on the cell colours from here on.
    canvas.set_brush_color(colors::white);
    canvas.set_brush_style(BrushStyle::clear);

    // A message does not end the loop, so both consumers are checked in every run.
    for (const ConsumerMembers *consumer : {&consumer_a_members, &consumer_b_members})
        if (auto message = compute_consumer_admittances(state, *consumer))
            result.messages.push_back(std::move(*message));

    // Needs the line, connection and consumer admittances in place, so it cannot move above the
    // checks.
    build_node_equations(state);
    solve_node_equations(state);
    result.table_lines = list_node_potentials(state, canvas);

    report_source_voltages(state, canvas);
    report_line_impedances(state, canvas);
    report_impedances_a(state, canvas);
    report_impedances_b(state, canvas);
    draw_node_tags(canvas);
    report_consumer_a(state, canvas);
    report_consumer_b(state, canvas);
    show_star_point_voltages(state, canvas, opened.N);
    show_generator_currents(state, canvas);
    show_source_powers(state, canvas);
    show_line_currents(state, canvas);
    show_line_voltages(state, canvas);
    show_line_powers(state, canvas);
    return result;
}

} // namespace kallistor
