#include "study/prefixed_number.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

namespace kallistor {

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// The digits at the start of `text`, taken off it.
std::string_view take_digits(std::string_view &text)
{
    std::size_t n = 0;
    while (n < text.size() && is_digit(text[n]))
        ++n;
    const std::string_view digits = text.substr(0, n);
    text.remove_prefix(n);
    return digits;
}

// The prefix at the start of `text`, taken off it; none where no prefix starts it.
const SiPrefix *take_prefix(std::string_view &text)
{
    for (const SiPrefix &prefix : si_prefixes)
        if (text.starts_with(prefix.text)) {
            text.remove_prefix(prefix.text.size());
            return &prefix;
        }
    return nullptr;
}

// The number as it was typed, split: a decimal integer.fraction times ten to the
// exponent (its text as typed, "+05", or made from a prefix).
struct Decimal {
    bool negative = false;
    std::string_view integer;
    std::string_view fraction;
    std::string exponent; // empty: none
};

// Where the decimal's first significant digit lies: 0 for the units, 1 for the tens,
// -1 for the tenths ... Only its sign matters, so the exponent saturates.
long long magnitude(const Decimal &number)
{
    constexpr long long saturated = 1'000'000'000;
    long long exponent = 0;
    bool negative = false;
    std::string_view digits = number.exponent;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    for (const char c : digits)
        exponent = std::min(exponent * 10 + (c - '0'), saturated);
    if (negative)
        exponent = -exponent;
    const std::size_t first = number.integer.find_first_not_of('0');
    if (first != std::string_view::npos)
        return exponent + static_cast<long long>(number.integer.size() - first) - 1;
    const std::size_t first_fraction = number.fraction.find_first_not_of('0');
    if (first_fraction == std::string_view::npos) // zero, which no double misses
        return 0;
    return exponent - static_cast<long long>(first_fraction) - 1;
}

// The double nearest to the decimal: from_chars reads its text in one go, so that it
// is rounded once.
std::optional<double> value_of(const Decimal &number)
{
    std::string text;
    text.reserve(number.integer.size() + number.fraction.size() + number.exponent.size() + 4);
    text += number.integer.empty() ? std::string_view("0") : number.integer;
    text += '.';
    text += number.fraction.empty() ? std::string_view("0") : number.fraction;
    if (!number.exponent.empty()) {
        text += 'e';
        text += number.exponent;
    }
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (end != text.data() + text.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too small for a double is 0, too large is no number.
        if (magnitude(number) >= 0)
            return std::nullopt;
        value = 0;
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    // Zero without a sign, as every zero the program shows.
    return number.negative && value != 0 ? -value : value;
}

} // namespace

std::optional<double> read_prefixed_number(std::string_view text)
{
    Decimal number;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        number.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    number.integer = take_digits(text);
    bool point = false;
    if (!text.empty() && text.front() == '.') {
        point = true;
        text.remove_prefix(1);
        number.fraction = take_digits(text);
    }
    const bool digits = !number.integer.empty() || !number.fraction.empty();
    // A mantissa needs a digit or the point: "." alone is 0, a lone sign is nothing.
    if (!digits && !point)
        return std::nullopt;
    if (text.empty())
        return value_of(number);
    if (text.front() == 'e' || text.front() == 'E') {
        text.remove_prefix(1);
        std::string_view exponent = text;
        if (!text.empty() && (text.front() == '+' || text.front() == '-'))
            text.remove_prefix(1);
        if (take_digits(text).empty() || !text.empty())
            return std::nullopt;
        number.exponent = std::string(exponent);
        return value_of(number);
    }
    const SiPrefix *prefix = take_prefix(text);
    if (prefix == nullptr || !digits)
        return std::nullopt;
    number.exponent = std::to_string(prefix->exponent);
    if (text.empty()) // "2.2m"
        return value_of(number);
    // "4k7": the prefix is the point of a whole number's digits.
    if (point || number.integer.empty())
        return std::nullopt;
    number.fraction = take_digits(text);
    if (number.fraction.empty() || !text.empty())
        return std::nullopt;
    return value_of(number);
}

} // namespace kallistor
