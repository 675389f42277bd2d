// parse_selection (kallistor-calc --select, --sweep) on any bytes, against a reading
// of its own: a list is taken exactly when it is not empty, each of its comma-separated
// names is one of quantity_names (a result or phasor with .re, .im, .abs or .deg, or a
// plain number) and none comes twice; otherwise it is refused with a reason. A taken
// list keeps its names in their order, each with a unit, and its values in a solved
// circuit are finite where present and the same whether the solution figured its sequence
// components or, where the list needs none, skipped them.

#include "fuzz_check.h"

#include "files/circuit_file.h"
#include "study/quantities.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace kallistor;

const std::set<std::string, std::less<>> &valid_names()
{
    static const std::set<std::string, std::less<>> names = [] {
        std::set<std::string, std::less<>> out;
        const QuantityNames &all = quantity_names();
        for (const auto *list : {&all.results, &all.phasors})
            for (const std::string &name : *list)
                for (const char *part : {".re", ".im", ".abs", ".deg"})
                    out.insert(name + part);
        out.insert(all.numbers.begin(), all.numbers.end());
        return out;
    }();
    return names;
}

std::vector<std::string_view> split_commas(std::string_view list)
{
    std::vector<std::string_view> names;
    while (true) {
        const std::size_t comma = list.find(',');
        names.push_back(list.substr(0, comma));
        if (comma == std::string_view::npos)
            return names;
        list.remove_prefix(comma + 1);
    }
}

// Both consumers in star on a real line with its neutral: the star points and the
// neutral's quantities have values (a delta consumer's branch names do not).
constexpr std::string_view circuit_text = R"({
  "line": {"conductors": 4, "ideal": false, "Z_L1": [0.5, 0.1], "Z_L2": [0.5, 0.1],
           "Z_L3": [0.5, 0.1], "Z_N": [1, 0.2]},
  "consumer_a": {"structure": "star", "impedances": [[20, 0], [200, 0], [200, 0]]},
  "consumer_b": {"structure": "star", "polar": [[40, 30], [60, -10], [80, 0]]}
})";

struct Solved {
    Calculator figured;
    Calculator skipped;
};

const Solved &solved()
{
    static const Solved circuits = [] {
        const Calculator start_up = start_up_calculator();
        Solved out{read_circuit(circuit_text, start_up), read_circuit(circuit_text, start_up)};
        (void)out.figured.recalculate(nullptr, SequenceFigures::figured);
        (void)out.skipped.recalculate(nullptr, SequenceFigures::skipped);
        return out;
    }();
    return circuits;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view list(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string_view> names = split_commas(list);
    bool expected = !list.empty();
    for (std::size_t i = 0; i < names.size() && expected; ++i)
        expected = valid_names().contains(names[i]) &&
                   std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(i),
                             names[i]) == names.begin() + static_cast<std::ptrdiff_t>(i);

    std::string error;
    const std::optional<Selection> selection = parse_selection(list, error);
    FUZZ_CHECK(selection.has_value() == expected);
    if (!selection) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(selection->size() == names.size());
    static constexpr std::array<std::string_view, 8> units{"A", "V", "VA",  "°",
                                                           "%", "W", "var", "1"};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const SelectedQuantity &quantity = (*selection)[i];
        FUZZ_CHECK(quantity.name == names[i]);
        FUZZ_CHECK(std::ranges::find(units, quantity_unit(quantity)) != units.end());
        const std::optional<SelectedQuantity> alone = quantity_named(names[i]);
        FUZZ_CHECK(alone && alone->result == quantity.result && alone->other == quantity.other &&
                   alone->part == quantity.part);
    }

    const Solved &circuits = solved();
    std::vector<std::optional<Real>> figured;
    selected_values(circuits.figured.circuit(), circuits.figured.solution(), *selection, figured);
    FUZZ_CHECK(figured.size() == selection->size());
    for (const std::optional<Real> &value : figured)
        FUZZ_CHECK(!value || std::isfinite(static_cast<double>(*value)));
    if (!needs_sequences(*selection)) {
        std::vector<std::optional<Real>> skipped;
        selected_values(circuits.skipped.circuit(), circuits.skipped.solution(), *selection,
                        skipped);
        FUZZ_CHECK(skipped == figured);
    }
    return 0;
}
