#include "circuit/number_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace kallistor {

namespace {

// std::to_chars never consults the locale, unlike printf, so the point stays a point
// under any LC_NUMERIC. The digits of the largest long double (about 1.2e4932) in
// fixed notation do not fit a small buffer; those few cases retry on the heap.
template <typename... Format> std::string to_chars_text(Real x, Format... format)
{
    std::array<char, 128> small;
    if (const auto [end, ec] =
            std::to_chars(small.data(), small.data() + small.size(), x, format...);
        ec == std::errc{})
        return std::string(small.data(), end);
    std::string large(8192, '\0');
    for (;;) {
        const auto [end, ec] =
            std::to_chars(large.data(), large.data() + large.size(), x, format...);
        if (ec == std::errc{}) {
            large.resize(static_cast<std::size_t>(end - large.data()));
            return large;
        }
        large.resize(large.size() * 2);
    }
}

std::string pad_left(std::string text, int width)
{
    if (width > 0 && text.size() < static_cast<std::size_t>(width))
        text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
    return text;
}

// Long enough for any sensible precision; guards against absurd arguments.
constexpr int max_decimals = 200;

// The fixed-point text of x with `decimals` places, when its rounding is certain
// without the exact conversion (which costs a quarter of a microsecond per number in
// this standard library, more than the rest of a report line). |x|·10^decimals is
// formed in extended precision: below 1e12 its error stays under 6e-8, so the
// rounding can only go wrong within that distance of a half. Those rare numbers,
// and larger ones, take the exact route.
std::optional<std::string> quick_fixed_text(Real x, int decimals, int width)
{
    static constexpr std::array<Real, 9> powers_of_ten{1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    if (decimals >= static_cast<int>(powers_of_ten.size()))
        return std::nullopt;
    const Real scaled = std::fabs(x) * powers_of_ten[static_cast<std::size_t>(decimals)];
    if (!(scaled < 1e12L))
        return std::nullopt;
    const Real whole = std::floor(scaled);
    const Real fraction = scaled - whole;
    if (std::fabs(fraction - 0.5L) < 1e-6L)
        return std::nullopt;
    auto units = static_cast<unsigned long long>(whole) + (fraction > 0.5L ? 1U : 0U);
    const bool negative = std::signbit(x) && units > 0;

    // Digits from the right: the decimals, the point, at least one whole digit.
    std::array<char, 32> buffer;
    char *begin = buffer.data() + buffer.size();
    for (int place = 0; place < decimals || units > 0 || place == decimals; ++place) {
        if (place == decimals && decimals > 0)
            *--begin = '.';
        *--begin = static_cast<char>('0' + units % 10);
        units /= 10;
    }
    if (negative)
        *--begin = '-';
    const auto length = static_cast<int>(buffer.data() + buffer.size() - begin);
    std::string text(static_cast<std::size_t>(std::max(width - length, 0)), ' ');
    text.append(begin, static_cast<std::size_t>(length));
    return text;
}

// A minus before nothing but zeros (to_chars writes "-0.0000" for -0.00001) goes.
std::string without_negative_zero(std::string text)
{
    if (!text.empty() && text[0] == '-' &&
        text.find_first_of("123456789", 1) >= text.find_first_of("eE", 1))
        text.erase(0, 1);
    return text;
}

} // namespace

Real printed_value(Real x, int decimals)
{
    decimals = std::clamp(decimals, 0, max_decimals);
    const Real last_place = std::pow(Real{10}, static_cast<Real>(-decimals));
    const Real magnitude = std::fabs(x);
    if (!(magnitude < last_place))
        return x;
    if (magnitude < 0.4L * last_place)
        return 0;
    // Near half a unit of the last place only the exact conversion knows.
    const std::string text = to_chars_text(magnitude, std::chars_format::fixed, decimals);
    return text.find_first_of("123456789") == std::string::npos ? 0 : x;
}

std::string format_number(Real x)
{
    if (x == 0)
        return "     0.0000";
    const Real magnitude = std::fabs(x);
    if (magnitude >= 0.1L && magnitude <= 1000)
        return format_fixed(x, 11, 4);
    return format_exponent(x, 3);
}

std::string format_fixed(Real x, int width, int decimals)
{
    decimals = std::clamp(decimals, 0, max_decimals);
    if (!std::isfinite(x))
        return pad_left(to_chars_text(x), width);
    if (std::optional<std::string> quick = quick_fixed_text(x, decimals, width))
        return std::move(*quick);
    return pad_left(without_negative_zero(to_chars_text(x, std::chars_format::fixed, decimals)),
                    width);
}

std::string format_exponent(Real x, int digits)
{
    digits = std::clamp(digits, 0, max_decimals);
    if (!std::isfinite(x))
        return to_chars_text(x);
    // to_chars gives "1.235e+03" (at least two exponent digits); the window shows
    // "1.235E+003".
    const std::string raw =
        without_negative_zero(to_chars_text(x, std::chars_format::scientific, digits));
    const std::size_t e = raw.find('e');
    std::string text = raw.substr(0, e);
    text += 'E';
    text += raw[e + 1];
    const std::string exponent_digits = raw.substr(e + 2);
    if (exponent_digits.size() < 3)
        text.append(3 - exponent_digits.size(), '0');
    text += exponent_digits;
    return text;
}

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Decimal exponents beyond this are far outside long double (about 1e-4951 to
// 1e4932); clamping keeps the order estimate below free of integer overflow.
constexpr long long exponent_clamp = 1'000'000'000'000'000;

// The value of the digits `integer` and `fraction` times 10^exponent where one
// multiplication or division gives it correctly rounded: up to 19 significant digits
// are an integer below 2^64, which long double holds exactly, and so is every power
// of ten up to 10^27 (5^27 < 2^64); one operation on two exact operands rounds
// correctly. That covers what people type. None otherwise: from_chars decides, at
// twenty times the cost (it goes through strtold and the C locale).
std::optional<Real> quick_decimal(std::string_view integer, std::string_view fraction,
                                  long long exponent, bool negative)
{
    static constexpr std::array<Real, 28> powers_of_ten{
        1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,
        1e10L, 1e11L, 1e12L, 1e13L, 1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L,
        1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
    constexpr int max_digits = 19;
    unsigned long long mantissa = 0;
    int digits = 0;
    long long scale = exponent - static_cast<long long>(fraction.size());
    for (const std::string_view part : {integer, fraction}) {
        for (const char c : part) {
            if (digits == 0 && c == '0')
                continue; // leading zeros
            if (++digits > max_digits)
                return std::nullopt;
            mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        }
    }
    // Trailing zeros of the digits move into the scale (1000 is 1e3), which keeps
    // long integers of few significant digits in reach.
    while (mantissa != 0 && mantissa % 10 == 0) {
        mantissa /= 10;
        ++scale;
    }
    const auto last_power = static_cast<long long>(powers_of_ten.size()) - 1;
    if (scale < -last_power || scale > last_power)
        return std::nullopt;
    const auto m = static_cast<Real>(mantissa);
    const Real power = powers_of_ten[static_cast<std::size_t>(scale < 0 ? -scale : scale)];
    const Real value = scale < 0 ? m / power : m * power;
    return negative ? -value : value;
}

} // namespace

ParsedNumber parse_number(std::string_view text)
{
    const ParsedNumber invalid{ParseStatus::invalid, 0};
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == ' ')
        ++i;

    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }

    const std::size_t integer_begin = i;
    while (i < n && is_digit(text[i]))
        ++i;
    const std::string_view integer_digits = text.substr(integer_begin, i - integer_begin);

    bool has_point = false;
    std::string_view fraction_digits;
    if (i < n && text[i] == '.') {
        has_point = true;
        const std::size_t fraction_begin = ++i;
        while (i < n && is_digit(text[i]))
            ++i;
        fraction_digits = text.substr(fraction_begin, i - fraction_begin);
    }
    // A mantissa needs a digit or the point: "." alone is 0, a lone sign is nothing.
    if (integer_digits.empty() && fraction_digits.empty() && !has_point)
        return invalid;

    long long exponent = 0;
    std::string_view exponent_text;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        const std::size_t exponent_begin = ++i;
        bool exponent_negative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            exponent_negative = text[i] == '-';
            ++i;
        }
        const std::size_t digits_begin = i;
        while (i < n && is_digit(text[i])) {
            exponent = std::min(exponent * 10 + (text[i] - '0'), exponent_clamp);
            ++i;
        }
        if (i == digits_begin)
            return invalid;
        if (exponent_negative)
            exponent = -exponent;
        exponent_text = text.substr(exponent_begin, i - exponent_begin);
    }
    if (i != n)
        return invalid;

    if (const std::optional<Real> quick =
            quick_decimal(integer_digits, fraction_digits, exponent, negative))
        return {ParseStatus::ok, *quick};

    // The grammar is settled; from_chars reads the number itself. It rejects a
    // leading '+' and a mantissa without digits, so it gets a normalised copy.
    const std::size_t first_nonzero_integer = integer_digits.find_first_not_of('0');
    const std::size_t first_nonzero_fraction = fraction_digits.find_first_not_of('0');
    if (first_nonzero_integer == std::string_view::npos &&
        first_nonzero_fraction == std::string_view::npos)
        return {ParseStatus::ok, negative ? -Real{0} : Real{0}};

    std::string normalised;
    normalised.reserve(text.size() + 4);
    if (negative)
        normalised += '-';
    normalised += integer_digits.empty() ? std::string_view{"0"} : integer_digits;
    normalised += '.';
    normalised += fraction_digits.empty() ? std::string_view{"0"} : fraction_digits;
    if (!exponent_text.empty()) {
        normalised += 'e';
        normalised += exponent_text;
    }

    Real value = 0;
    const char *const end = normalised.data() + normalised.size();
    const auto [stop, ec] =
        std::from_chars(normalised.data(), end, value, std::chars_format::general);
    if (ec == std::errc{} && stop == end)
        return {ParseStatus::ok, value};
    if (ec != std::errc::result_out_of_range)
        return invalid;

    // Out of range is either overflow or underflow; the decimal order of the leading
    // significant digit tells which.
    long long order = exponent;
    if (first_nonzero_integer != std::string_view::npos)
        order += static_cast<long long>(integer_digits.size() - first_nonzero_integer) - 1;
    else
        order -= static_cast<long long>(first_nonzero_fraction) + 1;
    if (order >= 0)
        return {ParseStatus::too_large, 0};
    return {ParseStatus::ok, negative ? -Real{0} : Real{0}};
}

} // namespace kallistor
