#pragma once

namespace kallistor {

// Every quantity of the calculation is computed in 80-bit extended precision:
// with the 1e10 S substitutes, double would lose up to 1e-4 of relative accuracy
// in the node potentials.
using Real = long double;

// A complex value in rectangular form.
struct Complex {
    Real re = 0;
    Real im = 0;
};

// Polar form of a complex value: magnitude and angle in degrees.
struct Polar {
    Real abs = 0;
    Real deg = 0;
};

// A complex quantity that also keeps its polar form: magnitude `abs` and angle `deg`
// in degrees (normally within -180 ... +180). Which form is authoritative depends on
// the member; its owner keeps the two consistent.
struct Phasor {
    Real re = 0;
    Real im = 0;
    Real abs = 0;
    Real deg = 0;

    [[nodiscard]] Complex rect() const { return {re, im}; }
    void set_rect(Complex z)
    {
        re = z.re;
        im = z.im;
    }
    void set_polar(Polar z)
    {
        abs = z.abs;
        deg = z.deg;
    }
};

} // namespace kallistor
