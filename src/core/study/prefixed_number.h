#pragma once

// The ends of a parameter study's range as engineers type them: a plain number, or
// one with an SI prefix after it ("100n", "2.2m", "1.5k") or as its decimal point
// ("4k7", "2M2"). The main window's entry fields do not take these: their grammar is
// parse_number's.

#include <optional>
#include <string_view>

namespace kallistor {

// The SI prefixes read after a number, and the powers of ten they stand for. Case
// matters: m is milli, M mega. The micro sign may be typed as µ (U+00B5), as the
// Greek letter μ (U+03BC) or as u.
struct SiPrefix {
    std::string_view text; // UTF-8
    int exponent;
};
inline constexpr SiPrefix si_prefixes[] = {
    {"p", -12}, {"n", -9}, {"u", -6}, {"\u00b5", -6}, {"\u03bc", -6},
    {"m", -3},  {"k", 3},  {"M", 6},  {"G", 9},
};

// Reads a range end, without blanks and without the locale:
// - a number as parse_number reads it: an optional sign, digits with at most one
//   point ("5.", ".5"; "." alone is 0), then optionally e or E, an optional sign and
//   digits;
// - such a number without its exponent, at least one digit in it, followed by one
//   prefix: "100n", "-2.2m", ".5k";
// - digits, a prefix, digits, with an optional sign before: the prefix stands for the
//   decimal point, "4k7" is 4.7k, "2M2" 2.2M, "1n5" 1.5n.
// The value is the double nearest to the decimal as typed: "4k7" reads the text
// "4.7e3", never 4.7 times 1000 rounded twice. A number too small for a double is 0;
// none for a number too large for one and for every other text (a prefix beside an
// exponent, a prefix alone, two prefixes, "K", "g", "inf", a blank anywhere).
[[nodiscard]] std::optional<double> read_prefixed_number(std::string_view text);

} // namespace kallistor
