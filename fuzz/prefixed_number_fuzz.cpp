// read_prefixed_number on any bytes: a text is read exactly when it has one of the
// three shapes (a plain number, a number without exponent and a prefix after it,
// digits with a prefix as their point), each recognised here by a scanner of its
// own; and its value is what strtod, in the C locale the fuzzer runs in, makes of
// the same decimal with the prefix written as a power of ten: a number too small for
// a double is 0, one too large is refused.

#include "fuzz_check.h"

#include "study/prefixed_number.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace kallistor;

// The prefixes, written out independently of the reader's table; the micro sign as
// U+00B5, the Greek letter mu and u.
constexpr std::string_view prefixes[] = {"p", "n", "u", "\xc2\xb5", "\xce\xbc", "m", "k", "M", "G"};

int exponent_of(std::string_view prefix)
{
    if (prefix == "p")
        return -12;
    if (prefix == "n")
        return -9;
    if (prefix == "m")
        return -3;
    if (prefix == "k")
        return 3;
    if (prefix == "M")
        return 6;
    if (prefix == "G")
        return 9;
    return -6; // u, µ, μ
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The leading digits of text, taken off it.
std::string_view take_digits(std::string_view &text)
{
    std::size_t n = 0;
    while (n < text.size() && is_digit(text[n]))
        ++n;
    const std::string_view digits = text.substr(0, n);
    text.remove_prefix(n);
    return digits;
}

// The prefix text starts with, or an empty view.
std::string_view leading_prefix(std::string_view text)
{
    for (const std::string_view prefix : prefixes)
        if (text.starts_with(prefix))
            return prefix;
    return {};
}

// [eE][+-]?[0-9]+ and nothing else.
bool is_exponent(std::string_view text)
{
    if (text.empty() || (text[0] != 'e' && text[0] != 'E'))
        return false;
    text.remove_prefix(1);
    if (!text.empty() && (text[0] == '+' || text[0] == '-'))
        text.remove_prefix(1);
    return !take_digits(text).empty() && text.empty();
}

// The decimal a text stands for, as strtod's input ("[-]digits.digitsE..."), or none
// for a text of no shape. The three shapes, scanned by hand:
//   plain   [+-]? D* .? D* ([eE][+-]?D+)?   with a digit or the point
//   after   [+-]? D* .? D* prefix           with a digit
//   point   [+-]? D+ prefix D+
std::optional<std::string> decimal_of(std::string_view text)
{
    std::string sign;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        sign = text[0];
        text.remove_prefix(1);
    }
    const std::string_view integer = take_digits(text);
    const bool has_point = text.starts_with('.');
    if (has_point)
        text.remove_prefix(1);
    const std::string_view fraction = take_digits(text);
    const auto digits = [&sign](std::string_view whole, std::string_view part) {
        std::string decimal = sign;
        decimal.append(whole.empty() ? std::string_view("0") : whole);
        decimal += '.';
        decimal.append(part.empty() ? std::string_view("0") : part);
        return decimal;
    };
    if (text.empty() || is_exponent(text)) {
        if (integer.empty() && !has_point && fraction.empty())
            return std::nullopt;
        std::string decimal = digits(integer, fraction);
        decimal.append(text);
        return decimal;
    }
    const std::string_view prefix = leading_prefix(text);
    if (prefix.empty())
        return std::nullopt;
    const std::string_view rest = text.substr(prefix.size());
    if (rest.empty()) {
        if (integer.empty() && fraction.empty())
            return std::nullopt;
        std::string decimal = digits(integer, fraction);
        decimal += 'e';
        decimal.append(std::to_string(exponent_of(prefix)));
        return decimal;
    }
    std::string_view tail = rest;
    const std::string_view after_prefix = take_digits(tail);
    if (has_point || integer.empty() || after_prefix.empty() || !tail.empty())
        return std::nullopt;
    std::string decimal = digits(integer, after_prefix);
    decimal += 'e';
    decimal.append(std::to_string(exponent_of(prefix)));
    return decimal;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Longer texts only repeat digits.
    if (size > 200)
        return 0;
    const std::string text(reinterpret_cast<const char *>(data), size);
    const std::optional<double> value = read_prefixed_number(text);
    const std::optional<std::string> decimal = decimal_of(text);
    if (!decimal) {
        FUZZ_CHECK(!value);
        return 0;
    }
    errno = 0;
    char *end = nullptr;
    const double expected = std::strtod(decimal->c_str(), &end);
    FUZZ_CHECK(end == decimal->c_str() + decimal->size());
    if (std::isinf(expected)) {
        FUZZ_CHECK(!value); // too large for a double
        return 0;
    }
    FUZZ_CHECK(value.has_value());
    FUZZ_CHECK(std::isfinite(*value));
    if (errno == ERANGE && std::fabs(expected) < 1e-300) {
        // Below the smallest double: 0 (strtod may give the nearest subnormal).
        FUZZ_CHECK(*value == expected || *value == 0);
        return 0;
    }
    // The same double, and a zero without a sign.
    FUZZ_CHECK(*value == expected);
    FUZZ_CHECK(*value != 0 || !std::signbit(*value));
    return 0;
}
