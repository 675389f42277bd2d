#pragma once

#include "circuit/complex.h"

#include <array>

namespace kallistor {

// Number of network nodes: 0 generator N (reference), 1-3 generator terminals,
// 4-6 consumer A terminals, 7 neutral at A (A's star point), 8-10 consumer B
// terminals, 11 neutral at B (B's star point).
inline constexpr int node_count = 12;

// Typed entry values of the input kinds 3 to 6 for one consumer and one structure.
struct ConsumerEntries {
    std::array<Real, 3> Rs{}; // ohm, series resistance of branch 1, 2, 3
    std::array<Real, 3> Ls{}; // henry, series inductance of branch 1, 2, 3
    std::array<Real, 3> C{};  // farad, capacitance of branch 1, 2, 3
    Real P_el = 0;            // kW, electrical power of a symmetric motor
    Real P_mech = 0;          // kW, mechanical power of a symmetric motor
    Real cos_phi = 0;         // power factor (inductive), shared by kinds 5 and 6
    Real eta = 0;             // efficiency
};

// Index into a consumer's pair of ConsumerEntries records.
enum Structure : int { star_structure = 0, delta_structure = 1 };

// The one record of everything the calculator knows: inputs, mode flags, derived
// quantities, node equations, potentials and report results. A freshly constructed
// state is zeroed (only the two `entered` flags start true); `FormCreate` or
// `assign_start_values` give it the start-up values.
//
// Invariants, after every recalculation:
// - node_potential[0] is 0 + j0 at all times.
// - The polar forms of Z_L1 ... Z_L3 agree with their rectangular forms; Z_N's polar
//   form carries 1e10 / 0 (absent conductor) or 1e-10 / 0 (ideal conductor) instead.
// - consumer_x_star decides which of the consumer's two impedance sets enters the
//   network; the branch admittances of the other set are 0 (B's star set is 1e-10
//   in delta on three conductors).
// - frequency is 50 Hz for the whole run and omega is always 2*pi*frequency.
struct CircuitState {
    // Source voltages, V and degrees; re/im derived by every recalculation.
    Phasor U_q1, U_q2, U_q3;
    Real frequency = 0; // Hz
    Real omega = 0;     // rad/s

    // Line between the generator and consumer A, ohm; abs/deg derived by every
    // recalculation.
    Phasor Z_L1, Z_L2, Z_L3, Z_N;
    bool three_wire = false; // three conductors, no neutral conductor
    bool ideal_line = false; // line impedances are zero

    // Consumers. Star branch k lies between terminal k and the star point, delta
    // branch kl between terminals k and l.
    bool consumer_a_star = false;
    bool consumer_b_star = false;
    bool consumer_a_entered = true; // input complete and converted
    bool consumer_b_entered = true;
    int consumer_a_kind = 0; // 0 none chosen yet, 1 ... 6 input kind
    int consumer_b_kind = 0;
    bool consumer_a_converted = false; // converted at least once since start
    bool consumer_b_converted = false;
    Phasor Z_1A, Z_2A, Z_3A, Z_12A, Z_23A, Z_31A;
    Phasor Z_1B, Z_2B, Z_3B, Z_12B, Z_23B, Z_31B;
    std::array<ConsumerEntries, 2> consumer_a_entries{}; // indexed by Structure
    std::array<ConsumerEntries, 2> consumer_b_entries{};
    // Start values written into the entry fields when an entry starts:
    // [input kind - 1][slot - 1].
    std::array<std::array<Real, 6>, 6> entry_start_values{};

    // Branch admittances, S.
    Complex Y_L1, Y_L2, Y_L3, Y_N;
    Complex Y_AB1, Y_AB2, Y_AB3, Y_ABN;
    Complex Y_1A, Y_2A, Y_3A, Y_12A, Y_23A, Y_31A;
    Complex Y_1B, Y_2B, Y_3B, Y_12B, Y_23B, Y_31B;

    // Node equations, rebuilt and reduced to upper-triangular form by every solve;
    // indices are node numbers. node_potential is in V against node 0.
    std::array<std::array<Complex, node_count>, node_count> node_matrix{};
    std::array<Complex, node_count> node_rhs{};
    std::array<Complex, node_count> node_potential{};

    // Display state.
    bool display_polar = false;   // results as magnitude and angle, else re and im
    bool show_potentials = false; // the node-potential table is requested
    bool sources_230 = false;     // source presets of the supply radio group
    bool sources_230_94 = false;
    bool sources_free = false;
    std::array<int, 4> report_columns{}; // left edges of the report columns, px
    std::array<int, 6> report_rows{};    // row lines of the report grid, px
    int cursor_x = 0;                    // report cursor, px
    int cursor_y = 0;
    int cursor_row = 0;
    int drawn_consumer = 0; // consumer whose symbol is being drawn: 1 A, 2 B

    // Report results (A, V, VA), recomputed by every recalculation in the order of
    // the report blocks; those of a structure not in use keep their last values.
    Phasor I_1A, I_2A, I_3A, I_12A, I_23A, I_31A;
    Phasor I_1B, I_2B, I_3B, I_12B, I_23B, I_31B;
    Phasor S_Z1A, S_Z2A, S_Z3A, S_Z12A, S_Z23A, S_Z31A;
    Phasor S_Z1B, S_Z2B, S_Z3B, S_Z12B, S_Z23B, S_Z31B;
    Phasor U_SPA, U_SPB;
    Phasor I_1, I_2, I_3, I_N;
    Phasor U_ZL1, U_ZL2, U_ZL3, U_ZN;
    Phasor S_L1, S_L2, S_L3, S_LN;
    Phasor S_q1, S_q2, S_q3, S_ges;
};

enum class ConsumerId : int { A = 0, B = 1 };

// What differs between consumer A and consumer B, as members of CircuitState.
// Routines that treat both consumers are written once against this table:
// `state.*m.star_Z[0]` is Z_1A for consumer A and Z_1B for consumer B.
struct ConsumerMembers {
    ConsumerId id;
    char letter;         // 'A' or 'B'
    int first_terminal;  // node of terminal 1 (4 or 8); 2 and 3 follow
    int star_point;      // node of the star point (7 or 11)
    int origin_x;        // left edge of the consumer's column, px
    bool CircuitState::*star;
    bool CircuitState::*entered;
    int CircuitState::*kind;
    bool CircuitState::*converted;
    std::array<Phasor CircuitState::*, 3> star_Z;  // Z_1, Z_2, Z_3
    std::array<Phasor CircuitState::*, 3> delta_Z; // Z_12, Z_23, Z_31
    std::array<ConsumerEntries, 2> CircuitState::*entries;
    std::array<Complex CircuitState::*, 3> star_Y;
    std::array<Complex CircuitState::*, 3> delta_Y;
    std::array<Phasor CircuitState::*, 3> I_conductor; // I_1, I_2, I_3 into the consumer
    std::array<Phasor CircuitState::*, 3> I_delta;     // I_12, I_23, I_31
    std::array<Phasor CircuitState::*, 3> S_star;      // S_Z1, S_Z2, S_Z3
    std::array<Phasor CircuitState::*, 3> S_delta;     // S_Z12, S_Z23, S_Z31
    Phasor CircuitState::*U_SP;                        // star-point voltage
};

inline constexpr ConsumerMembers consumer_a_members{
    ConsumerId::A,
    'A',
    4,
    7,
    650,
    &CircuitState::consumer_a_star,
    &CircuitState::consumer_a_entered,
    &CircuitState::consumer_a_kind,
    &CircuitState::consumer_a_converted,
    {&CircuitState::Z_1A, &CircuitState::Z_2A, &CircuitState::Z_3A},
    {&CircuitState::Z_12A, &CircuitState::Z_23A, &CircuitState::Z_31A},
    &CircuitState::consumer_a_entries,
    {&CircuitState::Y_1A, &CircuitState::Y_2A, &CircuitState::Y_3A},
    {&CircuitState::Y_12A, &CircuitState::Y_23A, &CircuitState::Y_31A},
    {&CircuitState::I_1A, &CircuitState::I_2A, &CircuitState::I_3A},
    {&CircuitState::I_12A, &CircuitState::I_23A, &CircuitState::I_31A},
    {&CircuitState::S_Z1A, &CircuitState::S_Z2A, &CircuitState::S_Z3A},
    {&CircuitState::S_Z12A, &CircuitState::S_Z23A, &CircuitState::S_Z31A},
    &CircuitState::U_SPA,
};

inline constexpr ConsumerMembers consumer_b_members{
    ConsumerId::B,
    'B',
    8,
    11,
    1024,
    &CircuitState::consumer_b_star,
    &CircuitState::consumer_b_entered,
    &CircuitState::consumer_b_kind,
    &CircuitState::consumer_b_converted,
    {&CircuitState::Z_1B, &CircuitState::Z_2B, &CircuitState::Z_3B},
    {&CircuitState::Z_12B, &CircuitState::Z_23B, &CircuitState::Z_31B},
    &CircuitState::consumer_b_entries,
    {&CircuitState::Y_1B, &CircuitState::Y_2B, &CircuitState::Y_3B},
    {&CircuitState::Y_12B, &CircuitState::Y_23B, &CircuitState::Y_31B},
    {&CircuitState::I_1B, &CircuitState::I_2B, &CircuitState::I_3B},
    {&CircuitState::I_12B, &CircuitState::I_23B, &CircuitState::I_31B},
    {&CircuitState::S_Z1B, &CircuitState::S_Z2B, &CircuitState::S_Z3B},
    {&CircuitState::S_Z12B, &CircuitState::S_Z23B, &CircuitState::S_Z31B},
    &CircuitState::U_SPB,
};

inline const ConsumerMembers &consumer_members(ConsumerId id)
{
    return id == ConsumerId::A ? consumer_a_members : consumer_b_members;
}

// Gives `state` the start-up values of every input member and mode flag: 230 V
// sources at 0, -120, -240 degrees, ideal four-conductor line, both consumers three
// 1 kOhm resistors in star, entry records at their reset values, the table of entry
// start values, 50 Hz. Derived members stay as they are until the first
// recalculation.
void assign_start_values(CircuitState &state);

// Resets both impedance sets of a consumer to 1000 + j0 ohm (abs 1000, deg 0) and
// its two entry records to Rs 1000, Ls 0, P_el 10, P_mech 10, cos_phi 0.8, eta 0.9
// (C is left as it is).
void reset_consumer_values(CircuitState &state, const ConsumerMembers &consumer);

} // namespace kallistor
