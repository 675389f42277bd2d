/*
 * Writes the start values into an existing CircuitState, member by member. The reset reaches a
 * consumer's values through the pointers to members in ConsumerMembers, so one routine serves both
 * A and B.
 */
#include "circuit/circuit_state.h"

#include <numbers>

namespace kallistor {

namespace {

// Rectangular and polar form agree: 1000 + j0 is magnitude 1000 at 0 degrees.
constexpr Phasor one_kilo_ohm{1000, 0, 1000, 0};

void reset_entries(ConsumerEntries &entries)
{
    entries.Rs = {1000, 1000, 1000};
    entries.Ls = {0, 0, 0};
    entries.P_el = 10;
    entries.P_mech = 10;
    entries.cos_phi = 0.8L;
    entries.eta = 0.9L;
}

} // namespace

void reset_consumer_values(CircuitState &state, const ConsumerMembers &consumer)
{
    for (int k = 0; k < 3; ++k) {
        // The index binds tighter than .*, so this picks the k-th member pointer first and then
        // applies it to the state.
        state.*consumer.star_Z[k] = one_kilo_ohm;
        state.*consumer.delta_Z[k] = one_kilo_ohm;
    }
    for (ConsumerEntries &entries : state.*consumer.entries)
        reset_entries(entries);
}

void assign_start_values(CircuitState &state)
{
    state.sources_free = false;
    state.sources_230 = true;
    state.sources_230_94 = false;
    state.three_wire = false;
    state.ideal_line = true;
    state.consumer_a_star = true;
    state.consumer_b_star = true;
    state.display_polar = true;
    state.consumer_a_converted = false;
    state.consumer_b_converted = false;
    state.show_potentials = false;

    state.frequency = 50;
    // Must follow the frequency it is computed from: 2 * pi * 50 gives about 314.16 per second. A
    // later change of frequency does not carry over by itself.
    state.omega = 2 * std::numbers::pi_v<Real> * state.frequency;

    state.consumer_a_entered = true;
    state.consumer_b_entered = true;
    state.consumer_a_kind = 0;
    state.consumer_b_kind = 0;
    state.report_columns = {1, 322, 650, 1024};

    // Rows: input kinds 1 ... 6; slots: row 1 left, row 1 right, row 2 left, ...
    state.entry_start_values = {{
        {1000, 0, 1000, 0, 1000, 0},
        {1000, 0, 1000, 0, 1000, 0},
        {1000, 0, 1000, 0, 1000, 0},
        {1e-6L, 0, 1e-6L, 0, 1e-6L, 0},
        {10, 0, 0.9L, 0, 0, 0},
        {10, 0, 0.9L, 0, 0.8L, 0},
    }};

    // Sources get magnitude and angle only, and the line impedances below get re and im only; the
    // other form of each keeps what the state held before.
    state.U_q1.abs = 230;
    state.U_q1.deg = 0;
    state.U_q2.abs = 230;
    state.U_q2.deg = -120;
    state.U_q3.abs = 230;
    state.U_q3.deg = -240; // the 230 V preset rewrites it as +120
    for (Phasor *z : {&state.Z_L1, &state.Z_L2, &state.Z_L3, &state.Z_N}) {
        z->re = 0;
        z->im = 0;
    }
    reset_consumer_values(state, consumer_a_members);
    reset_consumer_values(state, consumer_b_members);
}

} // namespace kallistor
