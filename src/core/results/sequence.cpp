#include "results/sequence.h"

#include "circuit/complex_ops.h"
#include "circuit/number_text.h"
#include "language/language.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kallistor {

namespace {

// Relative to the largest phasor of a triple. The phasors carry the rounding of the
// node solution and of the sources' sines and cosines, some 1e-18 of their size, and
// the typed values they come from have 16 digits: a component this far below its
// phasors is no part of them. It is 0, and with a positive sequence of 0 no factor
// relative to it is defined.
constexpr Real negligible_fraction = 1e-12L;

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
    if (magnitude(z) <= negligible_fraction * reference)
        return {};
    const Polar polar = normalized_polar(z);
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
    s.balanced_reference = pos > 0;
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

LoadUnbalance load_unbalance(Complex u1, Complex u2, Complex u3)
{
    const Sequence s = sequence_of(u1, u2, u3);
    LoadUnbalance load{s.components, s.unbalance_percent, std::nullopt};
    if (s.balanced_reference)
        load.zero_unbalance_percent = 100 * s.components.zero.abs / s.components.pos.abs;
    return load;
}

BandVerdict band_verdict(Real magnitude, bool star)
{
    // A voltage that is a limit exactly (sources of 207 V across a star on an ideal
    // line) comes out of sines, cosines and square roots a few units of the last place
    // off it. It lies on the limit, and the limits belong to the band.
    constexpr Real rounding = 1e-13L;
    const Real low = star ? star_band_low : delta_band_low;
    const Real high = star ? star_band_high : delta_band_high;
    if (magnitude < low * (1 - rounding))
        return BandVerdict::low;
    if (magnitude > high * (1 + rounding))
        return BandVerdict::high;
    return BandVerdict::ok;
}

std::string_view band_verdict_name(BandVerdict verdict)
{
    switch (verdict) {
    case BandVerdict::low:
        return "low";
    case BandVerdict::high:
        return "high";
    case BandVerdict::ok:
        break;
    }
    return "ok";
}

std::string band_note(BandVerdict verdict, bool star)
{
    if (verdict == BandVerdict::ok)
        return {};
    const std::string low = format_fixed(star ? star_band_low : delta_band_low, 0, 0);
    const std::string high = format_fixed(star ? star_band_high : delta_band_high, 0, 0);
    return fill_in(verdict == BandVerdict::high ? i18n("über dem Band %1–%2 V (EN 50160)")
                                                : i18n("unter dem Band %1–%2 V (EN 50160)"),
                   {low, high});
}

} // namespace kallistor
