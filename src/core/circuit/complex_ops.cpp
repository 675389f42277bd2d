#include "circuit/complex_ops.h"

#include <cmath>

namespace kallistor {

namespace {

// Floors that keep every result finite for finite inputs: the squared magnitude of a
// divisor, the parts of a value that counts as zero, the squared magnitude of a
// value to be inverted, and the smallest impedance magnitude (ohm).
constexpr Real division_floor = 1e-20L;
constexpr Real zero_part = 1e-10L;
constexpr Real reciprocal_floor = 1e-10L;
constexpr Real magnitude_floor = 1e-10L;
// Admittance (S) of a zero impedance, impedance (ohm) of a zero admittance.
constexpr Real ideal_substitute = 1e10L;

} // namespace

Complex complex_mul(Complex x, Complex y)
{
    return {x.re * y.re - x.im * y.im, x.re * y.im + x.im * y.re};
}

Complex complex_div(Complex x, Complex y)
{
    Real d = y.re * y.re + y.im * y.im;
    if (d < division_floor || std::isnan(d))
        d = division_floor;
    return {(x.re * y.re + x.im * y.im) / d, (x.im * y.re - x.re * y.im) / d};
}

Complex complex_reciprocal(Complex z)
{
    if (std::fabs(z.re) < zero_part && std::fabs(z.im) < zero_part)
        return {ideal_substitute, 0};
    Real d = z.re * z.re + z.im * z.im;
    if (d < reciprocal_floor)
        d = reciprocal_floor;
    return {z.re / d, -z.im / d};
}

Real normalize_angle(Real degrees)
{
    if (degrees > 180)
        return degrees - 360;
    if (degrees < -180)
        return degrees + 360;
    return degrees;
}

Polar to_polar(Complex z)
{
    // Zero has no direction: 0 degrees, also for the signed zeros atan2 tells apart.
    if (z.re == 0 && z.im == 0)
        return {0, 0};
    Real angle = std::atan2(z.im, z.re) * degrees_per_radian;
    if (angle > 180)
        angle -= 360;
    if (angle < -180)
        angle += 360;
    return {std::sqrt(z.re * z.re + z.im * z.im), angle};
}

Polar impedance_polar(Complex z)
{
    Real magnitude = std::sqrt(z.re * z.re + z.im * z.im);
    if (magnitude < magnitude_floor || std::isnan(magnitude))
        magnitude = magnitude_floor;
    return {magnitude, normalize_angle(std::atan2(z.im, z.re) * degrees_per_radian)};
}

Complex to_rect(Real magnitude, Real degrees)
{
    const Real radians = degrees * radians_per_degree;
    return {magnitude * std::cos(radians), magnitude * std::sin(radians)};
}

Polar normalized_polar(Complex z)
{
    Polar polar = to_polar(z);
    polar.deg = normalize_angle(polar.deg);
    return polar;
}

} // namespace kallistor
