#pragma once

#include "circuit/circuit.h"
#include "results/solution.h"

#include <array>
#include <optional>
#include <string_view>

namespace kallistor {

// Which way a power's reactive part goes: inductive for Q > 0 (the current lags the
// voltage), capacitive for Q < 0; none where Q is 0 within rounding or there is no
// power at all.
enum class PowerSense { none, inductive, capacitive };

// The figures an engineer reads off a complex power S = U · conj(I).
//
// Invariants: P and Q are S's real and imaginary part, S its magnitude as the report
// shows it. cos_phi is P / S, exactly 0 where P is 0 within rounding; none where there
// is no power. sense is none wherever cos_phi is.
struct PowerFigure {
    Real P = 0; // active power, W
    Real Q = 0; // reactive power, var
    Real S = 0; // apparent power |S|, VA
    std::optional<Real> cos_phi;
    PowerSense sense = PowerSense::none;
};

// A consumer's branches, in the report's order: Z1, Z2, Z3 in star, Z12, Z23, Z31 in
// delta; and the consumer as a whole (S_Ages, S_Bges).
struct LoadPowers {
    bool star = true;
    std::array<PowerFigure, 3> branches;
    PowerFigure total;
};

// Each source (S_q1, S_q2, S_q3) and the three together (S_ges).
struct SourcePowers {
    std::array<PowerFigure, 3> sources;
    PowerFigure total;
};

// What the line's impedances take up: each conductor (S_L1, S_L2, S_L3, and S_LN with
// four conductors) and the losses, the sum of their P in W. An ideal conductor takes
// up nothing. A neutral conductor's power below 1e-10 VA has the angle 0, as the report
// shows it: all of it counts as P.
struct LinePowers {
    std::array<PowerFigure, 3> conductors;
    std::optional<PowerFigure> N;
    Real losses = 0; // W
};

// Every power figure of a solved circuit. The sources deliver what the loads and the
// line take up: sources.total = loads' totals + line (P and Q alike), to the rounding
// of the node solution.
struct PowerFigures {
    std::array<LoadPowers, 2> loads; // indexed by ConsumerId
    SourcePowers sources;
    LinePowers line;

    [[nodiscard]] const LoadPowers &operator[](ConsumerId id) const
    {
        return loads[static_cast<std::size_t>(id)];
    }
};

// The figures of one complex power. `scale` is the largest power it was summed from
// (VA; for a power of its own, its magnitude): a part below 1e-12 of it is rounding of
// the sum. P within rounding gives cos φ 0, Q within rounding no sense, and a
// magnitude within rounding no cos φ and no sense.
[[nodiscard]] PowerFigure power_figure(Complex S, Real magnitude, Real scale);

// The power figures of `solution`, a solution of `circuit`, from the complex powers it
// holds (whichever forms it made, see DerivedForms); none while a consumer stands
// refused.
[[nodiscard]] std::optional<PowerFigures> power_figures(const Circuit &circuit,
                                                        const Solution &solution);

// "inductive", "capacitive": the sense as kallistor-calc --json writes it; empty for
// none.
[[nodiscard]] std::string_view power_sense_name(PowerSense sense);

} // namespace kallistor
