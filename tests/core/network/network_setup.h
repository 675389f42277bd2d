#pragma once

// Test set-up of a network ready for the node equations: the derived values that the
// recalculation gives the state before it solves (source voltages in rectangular
// form, line and connection admittances, consumer admittances).

#include "circuit/circuit_state.h"
#include "circuit/complex_ops.h"
#include "network/consumer_admittances.h"
#include "network/node_equations.h"

#include <array>
#include <optional>

namespace kallistor::test {

inline constexpr Complex ideal_connection{1e10L, 0}; // S
inline constexpr Complex open_connection{1e-10L, 0}; // S

// Conductors opened between consumer A and consumer B.
struct OpenedConductors {
    bool L1 = false;
    bool L2 = false;
    bool L3 = false;
    bool N = false;
};

struct SetupMessages {
    std::optional<PlausibilityMessage> a;
    std::optional<PlausibilityMessage> b;
};

inline SetupMessages prepare_network(CircuitState &state, OpenedConductors opened = {})
{
    for (Phasor *u : {&state.U_q1, &state.U_q2, &state.U_q3})
        u->set_rect(to_rect(u->abs, u->deg));

    if (state.three_wire)
        state.Y_N = open_connection;
    else if (state.ideal_line)
        state.Y_N = ideal_connection;
    else
        state.Y_N = complex_reciprocal(state.Z_N.rect());
    state.Y_L1 = state.ideal_line ? ideal_connection : complex_reciprocal(state.Z_L1.rect());
    state.Y_L2 = state.ideal_line ? ideal_connection : complex_reciprocal(state.Z_L2.rect());
    state.Y_L3 = state.ideal_line ? ideal_connection : complex_reciprocal(state.Z_L3.rect());

    state.Y_AB1 = opened.L1 ? open_connection : ideal_connection;
    state.Y_AB2 = opened.L2 ? open_connection : ideal_connection;
    state.Y_AB3 = opened.L3 ? open_connection : ideal_connection;
    state.Y_ABN = opened.N || !state.consumer_b_star ? open_connection : ideal_connection;

    SetupMessages messages;
    messages.a = compute_consumer_admittances(state, consumer_a_members);
    messages.b = compute_consumer_admittances(state, consumer_b_members);
    return messages;
}

inline void solve_network(CircuitState &state)
{
    build_node_equations(state);
    solve_node_equations(state);
}

// The state after start-up: 230 V at 0, -120, +120 degrees, ideal four-conductor
// line, both consumers three 1 kOhm resistors in star.
inline CircuitState start_up_state()
{
    CircuitState state;
    assign_start_values(state);
    state.U_q3.deg = 120; // the 230 V preset rewrites -240 as +120
    return state;
}

inline Complex sub(Complex a, Complex b)
{
    return {a.re - b.re, a.im - b.im};
}

inline Real magnitude(Complex z)
{
    return to_polar(z).abs;
}

// Current through a branch of admittance y from node i to node j, A.
inline Complex branch_current(const CircuitState &state, int i, int j, Complex y)
{
    return complex_mul(sub(state.node_potential[i], state.node_potential[j]), y);
}

} // namespace kallistor::test
