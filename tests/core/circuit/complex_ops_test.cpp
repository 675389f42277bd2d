/*
 * Checks complex arithmetic and the conversions between rectangular and polar form, with most
 * weight on the limits that keep results finite near zero. Division, reciprocal and impedance
 * magnitude each have their own floor, and the rows on either side of a limit fix where it takes
 * effect. Angles are in degrees throughout. The closing sweep runs to_rect and to_polar against
 * each other, so an error in one that the other does not share shows up there.
 */
#include "circuit/complex_ops.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kallistor {
namespace {

constexpr Real nan_value = std::numeric_limits<Real>::quiet_NaN();

struct BinaryCase {
    Complex x;
    Complex y;
    Complex expected;
};

TEST(ComplexOps, MulExpandsThePartsExactly)
{
    const BinaryCase cases[] = {
        {{1, 2}, {3, 4}, {-5, 10}},
        {{0, 1}, {0, 1}, {-1, 0}},
        {{2, 0}, {0, -3}, {0, -6}},
        {{1e10L, 0}, {1e-10L, 0}, {1, 0}},
    };
    for (const BinaryCase &c : cases) {
        const Complex r = complex_mul(c.x, c.y);
        EXPECT_EQ(r.re, c.expected.re);
        EXPECT_EQ(r.im, c.expected.im);
    }
}

// The floor applies to re * re + im * im of the divisor, not to the divisor itself. For 1 / 1e-11
// the square 1e-22 becomes 1e-20, so the result is 1e-11 / 1e-20 = 1e9 instead of 1e11. A divisor
// of 1e-10 sits right at the floor and still gives the true 1e10.
TEST(ComplexOps, DivFloorsTheSquaredDivisorAt1eMinus20)
{
    const BinaryCase cases[] = {
        {{-5, 10}, {3, 4}, {1, 2}},
        {{1, 0}, {1e-11L, 0}, {1e9L, 0}}, // 1e-22 floored to 1e-20
        {{1, 0}, {0, 0}, {0, 0}},         // numerators vanish too
        {{1, 0}, {1e-10L, 0}, {1e10L, 0}},
        {{1, 0}, {0, 2}, {0, -0.5L}},
    };
    for (const BinaryCase &c : cases) {
        const Complex r = complex_div(c.x, c.y);
        // The tolerance is relative to the expected value, so a part expected to be 0 has a
        // tolerance of 0 and must match exactly.
        EXPECT_NEAR(static_cast<double>(r.re), static_cast<double>(c.expected.re),
                    std::fabs(static_cast<double>(c.expected.re)) * 1e-15);
        EXPECT_NEAR(static_cast<double>(r.im), static_cast<double>(c.expected.im),
                    std::fabs(static_cast<double>(c.expected.im)) * 1e-15);
    }
}

// Two limits follow each other. Tiny inputs give 1e10 outright, even -9.9e-11 + 9.9e-11j, whose
// magnitude of about 1.4e-10 is above 1e-10. From 1e-10 on the conjugate is divided by the squared
// magnitude, floored at 1e-10: 1e-10 / 1e-10 = 1. Ordinary values are untouched: 3 + 4j gives 3 /
// 25 and -4 / 25.
TEST(ComplexOps, ReciprocalSubstitutesForZeroAndFloorsTheSquaredMagnitude)
{
    const struct {
        Complex z;
        Complex expected;
    } cases[] = {
        {{0, 0}, {1e10L, 0}},
        {{5e-11L, 5e-11L}, {1e10L, 0}},
        {{-9.9e-11L, 9.9e-11L}, {1e10L, 0}},
        {{1e-10L, 0}, {1, 0}}, // 1e-20 floored to 1e-10
        {{0, 1e-10L}, {0, -1}},
        {{2, 0}, {0.5L, 0}},
        {{0, 1}, {0, -1}},
        {{1000, 0}, {1e-3L, 0}},
        {{3, 4}, {0.12L, -0.16L}},
    };
    for (const auto &c : cases) {
        const Complex r = complex_reciprocal(c.z);
        EXPECT_NEAR(static_cast<double>(r.re), static_cast<double>(c.expected.re),
                    std::fabs(static_cast<double>(c.expected.re)) * 1e-15)
            << static_cast<double>(c.z.re) << " " << static_cast<double>(c.z.im);
        EXPECT_NEAR(static_cast<double>(r.im), static_cast<double>(c.expected.im),
                    std::fabs(static_cast<double>(c.expected.im)) * 1e-15);
    }
}

// A single turn is added below -180 or subtracted above 180, so 700 becomes 340 and stays out of
// range. Both limits are kept as they are: 180 and -180 do not turn into each other.
TEST(ComplexOps, NormalizeAngleShiftsOnceOnly)
{
    const struct {
        Real in;
        Real out;
    } cases[] = {
        {180, 180}, {180.5L, -179.5L}, {-180, -180}, {-200, 160},  {700, 340},
        {540, 180}, {600, 240},        {-540, -180}, {-600, -240}, {0, 0},
        {359, -1},  {-359, 1},         {360, 0},     {-360, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalize_angle(c.in), c.out) << static_cast<double>(c.in);
    EXPECT_TRUE(std::isnan(normalize_angle(nan_value)));
}

TEST(ComplexOps, ToPolarGivesMagnitudeAndAngleInDegrees)
{
    const struct {
        Complex z;
        Real abs;
        Real deg;
    } cases[] = {
        {{-1, 0}, 1, 180},
        {{0, -2}, 2, -90},
        {{0, 0}, 0, 0},
        {{3, 4}, 5, 53.130102354155978703L},
        {{1, 1}, std::sqrt(Real{2}), 45},
        {{-1, -1}, std::sqrt(Real{2}), -135},
    };
    for (const auto &c : cases) {
        const Polar p = to_polar(c.z);
        EXPECT_NEAR(static_cast<double>(p.abs), static_cast<double>(c.abs), 1e-15);
        EXPECT_NEAR(static_cast<double>(p.deg), static_cast<double>(c.deg), 1e-13);
    }
}

TEST(ComplexOps, ImpedancePolarFloorsTheMagnitudeAt1eMinus10)
{
    Polar p = impedance_polar({0, 0});
    EXPECT_EQ(p.abs, 1e-10L);
    EXPECT_EQ(p.deg, 0);

    // Only the magnitude is floored. The angle still comes from the original parts, hence -45
    // degrees.
    p = impedance_polar({1e-12L, -1e-12L});
    EXPECT_EQ(p.abs, 1e-10L);
    EXPECT_NEAR(static_cast<double>(p.deg), -45, 1e-12);

    // NaN has to end at the floor too, which depends on how the comparison is written: std::max(x,
    // 1e-10L) with x as NaN would return the NaN.
    p = impedance_polar({nan_value, 0});
    EXPECT_EQ(p.abs, 1e-10L);

    p = impedance_polar({0.0005L, 0});
    EXPECT_EQ(p.abs, 0.0005L);
    p = impedance_polar({0, 1000});
    EXPECT_EQ(p.abs, 1000);
    EXPECT_NEAR(static_cast<double>(p.deg), 90, 1e-13);
}

TEST(ComplexOps, ToRectTakesDegrees)
{
    Complex z = to_rect(10, 90);
    EXPECT_NEAR(static_cast<double>(z.re), 0, 1e-15);
    EXPECT_NEAR(static_cast<double>(z.im), 10, 1e-15);

    z = to_rect(230, -120);
    EXPECT_NEAR(static_cast<double>(z.re), -115, 1e-13);
    EXPECT_NEAR(static_cast<double>(z.im), -199.18584287042089L, 1e-12);

    // +120 and -240 are the same phasor.
    const Complex a = to_rect(230, 120);
    const Complex b = to_rect(230, -240);
    EXPECT_NEAR(static_cast<double>(a.re), static_cast<double>(b.re), 1e-13);
    EXPECT_NEAR(static_cast<double>(a.im), static_cast<double>(b.im), 1e-13);
}

TEST(ComplexOps, PolarAndRectAreInverse)
{
    // The sweep stays inside the range that to_polar returns; -240, say, would come back as 120
    // and fail the comparison. The step 7.25 is exact in binary, so no rounding error builds up
    // over the loop.
    for (Real deg = -179; deg <= 180; deg += 7.25L) {
        const Polar p = to_polar(to_rect(123.5L, deg));
        EXPECT_NEAR(static_cast<double>(p.abs), 123.5, 1e-13);
        EXPECT_NEAR(static_cast<double>(p.deg), static_cast<double>(deg), 1e-12);
    }
}

} // namespace
} // namespace kallistor
