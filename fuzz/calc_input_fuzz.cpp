// kallistor-calc's input on any bytes: a text is either refused with InputError or
// becomes a circuit that the recalculation, the report, the table and the JSON
// output all take without fault. Any other exception escapes and counts as a crash,
// as it would end the program with "internal error". The JSON output must read
// back as one JSON object.

#include "fuzz_check.h"

#include "cli/calc_input.h"
#include "cli/calc_output.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace kallistor::calc;
    static const kallistor::Calculator start_up = start_up_calculator();

    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const auto calculation = std::make_unique<Calculation>();
    try {
        calculator_from_text(text, start_up, calculation->calculator);
    } catch (const InputError &) {
        return 0;
    }
    calculate(*calculation);

    std::string out;
    append_result_json(out, *calculation);
    const nlohmann::json answer = nlohmann::json::parse(out, nullptr, false);
    FUZZ_CHECK(answer.is_object());
    FUZZ_CHECK(!report_text(*calculation).empty());
    FUZZ_CHECK(!table_text(*calculation).empty());
    FUZZ_CHECK(!netlist_text(*calculation).empty());
    return 0;
}
