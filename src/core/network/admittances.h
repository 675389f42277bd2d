#pragma once

#include "circuit/circuit.h"

#include <array>
#include <optional>
#include <string>

namespace kallistor {

// What a branch is in the physical circuit that the admittances describe. An ideal
// connection carries the substitute 1e10 S and an opened or absent one 1e-10 S (or 0,
// a consumer structure not in use); what they stand for is the limit of those values:
// the two ends of an ideal link are one node, an open link carries no current.
enum class Link : unsigned char {
    real,  // its admittance, whatever its size
    ideal, // 1e10 S: its two nodes are one
    open,  // 1e-10 S or 0: no current
};

// A consumer's six branch admittances, S. The set of the structure not in use is 0,
// except consumer B's star set in delta on three conductors (1e-10 S, which keeps
// B's star point attached).
struct ConsumerAdmittances {
    std::array<Complex, 3> star{};  // Y_1, Y_2, Y_3
    std::array<Complex, 3> delta{}; // Y_12, Y_23, Y_31
    bool star_in_use = true;        // its star set is the consumer; the delta set is open
};

// The twenty branch admittances of the network, S, with what each link is.
struct NetworkAdmittances {
    Complex Y_L1, Y_L2, Y_L3, Y_N;                  // line: generator terminal k to consumer A
    Complex Y_AB1, Y_AB2, Y_AB3, Y_ABN;             // connections between consumer A and consumer B
    std::array<ConsumerAdmittances, 2> consumers{}; // indexed by ConsumerId
    std::array<Link, 4> line_links{};               // L1, L2, L3, N
    std::array<Link, 4> connection_links{};         // AB1, AB2, AB3, ABN
};

// The network's twenty branches, each between two nodes. No two join the same pair
// of nodes, so every off-diagonal element of the node equations holds at most one
// admittance.
struct NetworkBranch {
    const char *name; // "N", "L1" ... "AB1" ... "12A" ... "31B"
    int from;
    int to;
};

inline constexpr int network_branch_count = 20;
inline constexpr std::array<NetworkBranch, network_branch_count> network_branches{{
    {"N", 0, 7},   {"L1", 1, 4},   {"L2", 2, 5},   {"L3", 3, 6},   {"12A", 4, 5},
    {"23A", 5, 6}, {"31A", 4, 6},  {"1A", 4, 7},   {"2A", 5, 7},   {"3A", 6, 7},
    {"AB1", 4, 8}, {"AB2", 5, 9},  {"AB3", 6, 10}, {"ABN", 7, 11}, {"1B", 8, 11},
    {"2B", 9, 11}, {"3B", 10, 11}, {"12B", 8, 9},  {"23B", 9, 10}, {"31B", 8, 10},
}};

// The admittances in the order of network_branches.
[[nodiscard]] std::array<Complex, network_branch_count>
branch_admittances(const NetworkAdmittances &admittances);

// What each branch is, in the order of network_branches.
[[nodiscard]] std::array<Link, network_branch_count>
branch_links(const NetworkAdmittances &admittances);

// The line's admittances: 1e10 S for an ideal line, the reciprocals of the line
// impedances for a real one; the neutral conductor is 1e-10 S when absent.
void set_line_admittances(const Circuit &circuit, NetworkAdmittances &admittances);

// The connections between consumer A and consumer B: 1e-10 S when opened, 1e10 S
// when closed. A delta consumer B has no star point to join to consumer A's, so its
// neutral connection is open.
void set_connections_a_to_b(const Circuit &circuit, NetworkAdmittances &admittances);

// A consumer impedance below the plausibility threshold: what the window shows and
// where it puts the focus.
struct PlausibilityMessage {
    std::string branch; // "Z_1A" ... "Z_31B"
    Real magnitude = 0; // ohm
    std::string field;  // edit field to focus: "E_a11", "E_a21", ... "E_b31"
    std::string text;   // the complete message, carriage returns included
};

// The refusal in brief, for the report: "Z_1A zu niederohmig: 0.0005 Ohm".
[[nodiscard]] std::string refusal_reason(const PlausibilityMessage &message);

// Impedance magnitudes below this are implausible, ohm.
inline constexpr Real plausibility_threshold = 0.001L;

// Tests the consumer's three branches in use, in the order 1, 2, 3, writing the
// polar form (magnitude floored at 1e-10 ohm) of all three into `tested_polar`,
// also behind a failing branch (the report echoes them as entered). When all pass,
// it sets the consumer's admittances: the reciprocals for the structure in use and 0
// (or 1e-10 S, see ConsumerAdmittances) for the other. On the first failing branch
// it returns the message, for that branch only, and leaves the admittances as they
// were: those of the last accepted state.
std::optional<PlausibilityMessage> check_consumer(const Circuit &circuit, ConsumerId id,
                                                  ConsumerAdmittances &admittances,
                                                  std::array<Polar, 3> &tested_polar);

} // namespace kallistor
