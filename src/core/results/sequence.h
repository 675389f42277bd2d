#pragma once

#include "circuit/complex.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kallistor {

// Symmetrical components of three phasors x1, x2, x3 in phase order L1, L2, L3, with
// a = exp(j 120°): zero = (x1 + x2 + x3) / 3, pos = (x1 + a x2 + a² x3) / 3,
// neg = (x1 + a² x2 + a x3) / 3. Same unit as the phasors.
struct SequenceComponents {
    Complex zero;
    Complex pos;
    Complex neg;
};

[[nodiscard]] SequenceComponents sequence_components(Complex x1, Complex x2, Complex x3);

// The components with their polar forms as they are shown. A component below 1e-12
// of the largest of the three phasors is rounding, not part of the phasors: it is
// exactly 0, angle included.
struct SequencePhasors {
    Phasor zero;
    Phasor pos;
    Phasor neg;
};

// The unbalance of a consumer's terminal voltages V1, V2, V3 (against the
// generator's N, node 0), V.
struct UnbalanceFigures {
    SequencePhasors components;
    // |neg| / |pos| in %; none where the positive sequence is 0 (negligible in the
    // sense of SequencePhasors).
    std::optional<Real> unbalance_percent;
    // The largest deviation of |U_12|, |U_23|, |U_31| from their mean, divided by the
    // mean, in %; none where the positive sequence is 0.
    std::optional<Real> line_voltage_deviation_percent;
    // U_12 = V1 - V2, U_23 = V2 - V3, U_31 = V3 - V1.
    std::array<Phasor, 3> line_voltages{};
};

// The unbalance of the generator currents I_1, I_2, I_3, A.
struct CurrentUnbalance {
    SequencePhasors components;
    std::optional<Real> unbalance_percent; // |neg| / |pos| in %, as UnbalanceFigures
};

// The unbalance of a consumer's own branch voltages, V: U_Z1, U_Z2, U_Z3 from its star
// point, or the line-to-line voltages U_12, U_23, U_31 across its delta branches. What
// the devices of the consumer feel: with an ideal line the terminals carry the
// balanced sources while a star point that moves unbalances the branches all the same.
//
// The star point's shift is common to the three star branches, U_Zk = V_k - U_SP: it
// is the whole of their zero sequence (zero = V's zero - U_SP) and leaves positive and
// negative sequence, and so |neg| / |pos|, those of the terminals. Line-to-line
// voltages turn each sequence by 30° and lengthen it by sqrt 3, with no zero sequence:
// |neg| / |pos| is again the terminals'. What the moving star point does to a star
// consumer shows in the zero-sequence factor |zero| / |pos|.
struct LoadUnbalance {
    SequencePhasors components;
    std::optional<Real> unbalance_percent;      // |neg| / |pos| in %, as UnbalanceFigures
    std::optional<Real> zero_unbalance_percent; // |zero| / |pos| in %; none where pos is 0
};

[[nodiscard]] UnbalanceFigures voltage_unbalance(Complex v1, Complex v2, Complex v3);
[[nodiscard]] CurrentUnbalance current_unbalance(Complex i1, Complex i2, Complex i3);
[[nodiscard]] LoadUnbalance load_unbalance(Complex u1, Complex u2, Complex u3);

// Where a branch voltage lies against the band EN 50160 allows a 230/400 V network:
// 230 V +-10 % across a star branch, 400 V +-10 % across a delta branch; both limits
// belong to the band.
enum class BandVerdict { low, ok, high };

inline constexpr Real star_band_low = 207;   // V
inline constexpr Real star_band_high = 253;  // V
inline constexpr Real delta_band_low = 360;  // V
inline constexpr Real delta_band_high = 440; // V

// `magnitude` in V across a star branch (`star`) or a delta branch.
[[nodiscard]] BandVerdict band_verdict(Real magnitude, bool star);

// "low", "ok", "high": the verdict as files and kallistor-calc --json write it.
[[nodiscard]] std::string_view band_verdict_name(BandVerdict verdict);

// The note on a branch voltage outside the band, in the language in use: "über dem
// Band 207–253 V (EN 50160)", "unter dem Band 360–440 V (EN 50160)"; empty when the
// voltage lies in it.
[[nodiscard]] std::string band_note(BandVerdict verdict, bool star);

} // namespace kallistor
