// parse_number on any bytes, checked against an independent reading of the same
// grammar and against the C library's strtold (the fuzzer runs in the "C" locale):
// what parses must be the correctly rounded value, what is refused must be outside
// the grammar or beyond the range of Real, and every accepted value must survive
// format_number and come back from its text.

#include "fuzz_check.h"
#include "circuit/number_text.h"

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using kallistor::ParseStatus;
using kallistor::Real;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

struct Grammar {
    bool valid = false;
    bool mantissa_digits = false; // false for ".", "-.", ".e5" ...: the value is 0
};

// Blanks, sign, digits with at most one point, then E or e, a sign and digits.
Grammar read_grammar(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    Grammar grammar;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (is_digit(text[i]))
            grammar.mantissa_digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (!grammar.mantissa_digits && !point)
        return grammar; // empty, blanks, a lone sign
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t first_digit = i;
        while (i < text.size() && is_digit(text[i]))
            ++i;
        if (i == first_digit)
            return grammar;
    }
    grammar.valid = i == text.size();
    return grammar;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    const kallistor::ParsedNumber parsed = kallistor::parse_number(text);
    const Grammar grammar = read_grammar(text);

    if (!grammar.valid) {
        FUZZ_CHECK(parsed.status == ParseStatus::invalid);
        return 0;
    }
    FUZZ_CHECK(parsed.status != ParseStatus::invalid);

    Real expected = 0;
    bool out_of_range = false;
    if (grammar.mantissa_digits) {
        errno = 0;
        char *end = nullptr;
        expected = std::strtold(text.c_str(), &end);
        FUZZ_CHECK(end == text.c_str() + text.size());
        out_of_range = errno == ERANGE;
    }

    if (out_of_range && std::isinf(expected)) {
        FUZZ_CHECK(parsed.status == ParseStatus::too_large);
        return 0;
    }
    FUZZ_CHECK(parsed.status == ParseStatus::ok);
    FUZZ_CHECK(std::isfinite(parsed.value));
    if (out_of_range) // too small for Real: 0, or the C library's subnormal
        FUZZ_CHECK(parsed.value == 0 || parsed.value == expected);
    else
        FUZZ_CHECK(parsed.value == expected);

    // The edit fields write every stored value back with format_number; that text
    // must read back as the same value, to four decimals ("%11.4f") or four
    // significant digits ("%.3e"). Near the top of Real's range the four-digit
    // rounding itself lies beyond it (1.18973e4932 is shown as 1.190E+4932, as printf
    // shows it), far above any bound a field accepts.
    const Real magnitude = std::fabs(parsed.value);
    if (magnitude < 1e4931L) {
        const std::string shown = kallistor::format_number(parsed.value);
        const kallistor::ParsedNumber again = kallistor::parse_number(shown);
        FUZZ_CHECK(again.status == ParseStatus::ok);
        FUZZ_CHECK(std::fabs(again.value - parsed.value) <= 5.1e-5L + magnitude * 5.1e-4L);
    }
    return 0;
}
