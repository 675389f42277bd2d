#pragma once

#include "circuit/complex.h"

#include <array>
#include <optional>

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

// The components with their polar forms as they are shown. A component below a
// millionth of the largest of the three phasors is numerical noise of the node
// solution: its angle is shown as 0 (its magnitude as computed).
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

[[nodiscard]] UnbalanceFigures voltage_unbalance(Complex v1, Complex v2, Complex v3);
[[nodiscard]] CurrentUnbalance current_unbalance(Complex i1, Complex i2, Complex i3);

} // namespace kallistor
