#pragma once

#include "circuit/complex.h"

#include <array>
#include <numbers>
#include <string_view>

namespace kallistor {

// Number of network nodes: 0 generator N (reference), 1-3 generator terminals,
// 4-6 consumer A terminals, 7 neutral at A (A's star point), 8-10 consumer B
// terminals, 11 neutral at B (B's star point).
inline constexpr int node_count = 12;

// The network runs at 50 Hz for the whole program.
inline constexpr Real network_frequency = 50;                                               // Hz
inline constexpr Real angular_frequency = 2 * std::numbers::pi_v<Real> * network_frequency; // rad/s

// Substitute admittances, S: an ideal (closed) connection and an absent or opened one.
inline constexpr Complex closed_connection{1e10L, 0};
inline constexpr Complex open_connection{1e-10L, 0};
// The neutral conductor's impedance magnitude as the report shows it when the
// conductor is absent or ideal, ohm.
inline constexpr Real absent_conductor_ohm = 1e10L;
inline constexpr Real ideal_conductor_ohm = 1e-10L;

// Branch k of a consumer: in star between terminal k and the star point, in delta
// between terminals k and k+1 (3 wraps to 1).
inline constexpr std::array<std::string_view, 3> star_branch_names{"1", "2", "3"};
inline constexpr std::array<std::string_view, 3> delta_branch_names{"12", "23", "31"};

[[nodiscard]] inline std::string_view branch_name(bool star, int k)
{
    return star ? star_branch_names[k] : delta_branch_names[k];
}

} // namespace kallistor
