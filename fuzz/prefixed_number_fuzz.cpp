// read_prefixed_number on any bytes: a text is read exactly when it has one of the
// three shapes (a plain number, a number without exponent and a prefix after it,
// digits with a prefix as their point), each recognised here by a regular expression
// of its own; and its value is what strtod, in the C locale the fuzzer runs in, makes
// of the same decimal with the prefix written as a power of ten: a number too small
// for a double is 0, one too large is refused.

#include "fuzz_check.h"

#include "study/prefixed_number.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <string_view>

namespace {

using namespace kallistor;

// The prefixes and their powers of ten, written out independently of the reader's
// table; the micro sign as U+00B5, the Greek letter mu and u.
constexpr std::string_view prefix_pattern = "(p|n|u|\xc2\xb5|\xce\xbc|m|k|M|G)";

int exponent_of(const std::string &prefix)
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

// The decimal a text stands for, as strtod's input ("[-]digits.digitsE..."), or none
// for a text of no shape.
std::optional<std::string> decimal_of(const std::string &text)
{
    static const std::regex plain(R"(([+-]?)([0-9]*)(\.?)([0-9]*)([eE][+-]?[0-9]+)?)");
    static const std::regex after("([+-]?)([0-9]*)(\\.?)([0-9]*)" + std::string(prefix_pattern));
    static const std::regex point("([+-]?)([0-9]+)" + std::string(prefix_pattern) + "([0-9]+)");
    std::smatch m;
    const auto digits = [](const std::string &integer, const std::string &fraction) {
        return (integer.empty() ? std::string("0") : integer) + '.' +
               (fraction.empty() ? std::string("0") : fraction);
    };
    if (std::regex_match(text, m, plain)) {
        // A mantissa needs a digit or the point.
        if (m[2].length() == 0 && m[3].length() == 0 && m[4].length() == 0)
            return std::nullopt;
        return m[1].str() + digits(m[2], m[4]) + (m[5].matched ? m[5].str() : std::string());
    }
    if (std::regex_match(text, m, after)) {
        if (m[2].length() == 0 && m[4].length() == 0)
            return std::nullopt;
        return m[1].str() + digits(m[2], m[4]) + 'e' + std::to_string(exponent_of(m[5]));
    }
    if (std::regex_match(text, m, point))
        return m[1].str() + digits(m[2], m[4]) + 'e' + std::to_string(exponent_of(m[3]));
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // Longer texts only repeat digits, at the regular expressions' pace.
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
