// kallistor-calc's command line (parse_arguments, language_option) on any arguments:
// refused with a reason exactly when nothing is returned, and what is returned is a
// combination the help allows: --csv and --sweep with a selection, --fields only with
// --json or --batch and never beside --select, --log and --plot only in a sweep,
// --phasor-table only with --phasors, no picture beside a batch, and at most one
// picture into standard output, then with no text answer beside it. Every file and
// picture named is one of the arguments (or the end of one written --name=VALUE).

#include "fuzz_arguments.h"
#include "fuzz_check.h"

#include "cli/calc_arguments.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kallistor::calc;

bool given_in(const std::vector<std::string_view> &arguments, const std::string &value)
{
    return std::ranges::any_of(arguments, [&](std::string_view argument) {
        return argument == value || argument.ends_with("=" + value);
    });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::vector<std::string_view> arguments = arguments_of(data, size);
    const LanguageOption language = language_option(arguments);
    if (language.asked)
        FUZZ_CHECK(given_in(arguments, *language.asked));

    std::string refusal;
    const std::optional<Arguments> parsed = parse_arguments(arguments, refusal);
    FUZZ_CHECK(parsed.has_value() == refusal.empty());
    if (!parsed)
        return 0;
    const Arguments &a = *parsed;
    const bool many = a.mode == Mode::batch || a.mode == Mode::csv;
    FUZZ_CHECK(a.mode != Mode::csv || a.selection);
    FUZZ_CHECK(!a.sweep || (a.selection && a.mode == Mode::report && !a.svg_file));
    FUZZ_CHECK(!a.plot_file || a.sweep);
    FUZZ_CHECK(!a.fields_given ||
               ((a.mode == Mode::json || a.mode == Mode::batch) && !a.selection));
    FUZZ_CHECK(!a.phasor_table || a.phasors_file);
    FUZZ_CHECK(!many || (!a.svg_file && !a.phasors_file));
    int to_output = 0;
    for (const std::optional<std::string> *file : {&a.svg_file, &a.phasors_file, &a.plot_file}) {
        if (*file) {
            FUZZ_CHECK(given_in(arguments, **file));
            to_output += **file == standard_output_name ? 1 : 0;
        }
    }
    FUZZ_CHECK(to_output <= 1);
    FUZZ_CHECK(a.picture_to_standard_output() == (to_output == 1));
    FUZZ_CHECK(to_output == 0 || a.mode == Mode::report);
    if (a.file)
        FUZZ_CHECK(std::ranges::find(arguments, *a.file) != arguments.end());
    return 0;
}
