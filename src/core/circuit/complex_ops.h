#pragma once

#include "circuit/complex.h"

namespace kallistor {

// Degrees per radian and radians per degree, at extended precision.
inline constexpr Real degrees_per_radian = 57.295779513082320877L;
inline constexpr Real radians_per_degree = 0.017453292519943295769L;

Complex complex_mul(Complex x, Complex y);
// x / y; the squared magnitude of y is floored at 1e-20, so y = 0 gives 0 + j0.
Complex complex_div(Complex x, Complex y);
// 1 / z; 1e10 + j0 when both parts of z are below 1e-10 in magnitude, and the
// squared magnitude floored at 1e-10 otherwise.
Complex complex_reciprocal(Complex z);
// Shifts the angle (degrees) once by 360 into -180 ... 180: 540 gives 180.
Real normalize_angle(Real degrees);
// Magnitude and angle in degrees (-180 ... 180); atan2(0, 0) gives 0.
Polar to_polar(Complex z);
// As to_polar, with the magnitude floored at 1e-10 (also for NaN).
Polar impedance_polar(Complex z);
Complex to_rect(Real magnitude, Real degrees);
// to_polar with the angle passed once more through normalize_angle, as branch
// voltages and powers are shown and stored.
Polar normalized_polar(Complex z);

} // namespace kallistor
