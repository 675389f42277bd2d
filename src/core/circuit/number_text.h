#pragma once

#include "circuit/complex.h"

#include <string>
#include <string_view>

namespace kallistor {

// All texts use the full stop as decimal separator, whatever the process locale.

// The edit fields' number text: "     0.0000" for zero, "%11.4f" for magnitudes from
// 0.1 to 1000, "%.4e" (e.g. "1.235E+003") otherwise.
std::string format_number(Real x);

// printf-style "%<width>.<decimals>f": right-aligned, widened when longer; no minus
// on a text that is all zeros.
std::string format_fixed(Real x, int width, int decimals);

// x, or 0 where x rounds to zero with `decimals` places. A value that prints as zero
// shows no sign: not a minus ("-0.0000" would show rounding noise as a negative
// result), and where a text picks "+ j" or "- j", "+j" or "-j" by a value's sign, the
// pick is that of 0. format_fixed and format_exponent already drop the minus.
[[nodiscard]] Real printed_value(Real x, int decimals);

// printf-style "%.<digits>e" as the window shows it: one digit, the point, `digits`
// digits, upper-case E, the exponent's sign and at least three exponent digits:
// format_exponent(1234.56, 3) == "1.235E+003".
std::string format_exponent(Real x, int digits);

enum class ParseStatus { ok, invalid, too_large };

struct ParsedNumber {
    ParseStatus status = ParseStatus::invalid;
    Real value = 0; // valid when status is ok; a number too small for Real is 0
};

// Reads a number typed by the user: any number of leading blanks (' ' only), an
// optional sign, digits with at most one point (digits on either side may be
// missing: "5.", ".5", and "." alone is 0), then optionally 'E' or 'e', an optional
// sign and at least one digit. Nothing may follow: hex floats, "inf", "nan",
// trailing blanks, a lone sign, an empty text and everything else are invalid.
// A comma is not a decimal separator here: the entry field replaces commas by
// points before it calls this (its refusal message quotes the replaced text).
// Never depends on the process locale.
ParsedNumber parse_number(std::string_view text);

} // namespace kallistor
