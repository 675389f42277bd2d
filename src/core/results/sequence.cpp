#include "results/sequence.h"

#include "circuit/complex_ops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kallistor {

namespace {

// Relative to the largest phasor of a triple. The node solution's rounding error
// grows with the 1e10 S substitutes of ideal connections but stays well below this;
// a component this far below its phasors says nothing about their balance.
constexpr Real negligible_fraction = 1e-6L;

constexpr Real half_sqrt3 = std::numbers::sqrt3_v<Real> / 2;
constexpr Complex a{-0.5L, half_sqrt3};
constexpr Complex a_squared{-0.5L, -half_sqrt3};

Complex operator+(Complex x, Complex y)
{
    return {x.re + y.re, x.im + y.im};
}
Complex operator-(Complex x, Complex y)
{
    return {x.re - y.re, x.im - y.im};
}
Complex third(Complex z)
{
    return {z.re / 3, z.im / 3};
}

Real magnitude(Complex z)
{
    return std::hypot(z.re, z.im);
}

Phasor shown(Complex z, Real reference)
{
    Polar polar = normalized_polar(z);
    if (polar.abs <= negligible_fraction * reference)
        polar.deg = 0;
    return {z.re, z.im, polar.abs, polar.deg};
}

struct Sequence {
    SequencePhasors components;
    std::optional<Real> unbalance_percent;
    bool balanced_reference = false; // the positive sequence is not 0
};

Sequence sequence_of(Complex x1, Complex x2, Complex x3)
{
    const SequenceComponents c = sequence_components(x1, x2, x3);
    const Real reference = std::max({magnitude(x1), magnitude(x2), magnitude(x3)});
    Sequence s;
    s.components = {shown(c.zero, reference), shown(c.pos, reference), shown(c.neg, reference)};
    const Real pos = s.components.pos.abs;
    s.balanced_reference = pos > negligible_fraction * reference;
    if (s.balanced_reference)
        s.unbalance_percent = 100 * s.components.neg.abs / pos;
    return s;
}

} // namespace

SequenceComponents sequence_components(Complex x1, Complex x2, Complex x3)
{
    return {
        third(x1 + x2 + x3),
        third(x1 + complex_mul(a, x2) + complex_mul(a_squared, x3)),
        third(x1 + complex_mul(a_squared, x2) + complex_mul(a, x3)),
    };
}

UnbalanceFigures voltage_unbalance(Complex v1, Complex v2, Complex v3)
{
    const Sequence s = sequence_of(v1, v2, v3);
    UnbalanceFigures figures;
    figures.components = s.components;
    figures.unbalance_percent = s.unbalance_percent;

    const std::array<Complex, 3> v{v1, v2, v3};
    Real mean = 0;
    for (int k = 0; k < 3; ++k) {
        Phasor &line = figures.line_voltages[k];
        line.set_rect(v[k] - v[(k + 1) % 3]);
        line.set_polar(normalized_polar(line.rect()));
        mean += line.abs / 3;
    }
    // A positive sequence makes the line voltages non-zero, so the mean is too.
    if (s.balanced_reference && mean > 0) {
        Real deviation = 0;
        for (const Phasor &line : figures.line_voltages)
            deviation = std::max(deviation, std::fabs(line.abs - mean));
        figures.line_voltage_deviation_percent = 100 * deviation / mean;
    }
    return figures;
}

CurrentUnbalance current_unbalance(Complex i1, Complex i2, Complex i3)
{
    const Sequence s = sequence_of(i1, i2, i3);
    return {s.components, s.unbalance_percent};
}

} // namespace kallistor
