#include "study/sweep.h"

// Placeholder definitions: the sweep is being built.

namespace kallistor {

std::string range_problem(const SweepRange &) { return {}; }
std::vector<double> sweep_values(const SweepRange &) { return {}; }
std::optional<SweepSpec> parse_sweep_spec(std::string_view, bool, std::string &) { return std::nullopt; }
nlohmann::json *number_at(nlohmann::json &, std::string_view) { return nullptr; }
const nlohmann::json *number_at(const nlohmann::json &, std::string_view) { return nullptr; }
std::vector<std::string> number_paths(const nlohmann::json &) { return {}; }
Calculator calculator_at(const nlohmann::json &, std::string_view, double, const Calculator &start_up)
{
    return start_up;
}
SweepTable run_sweep(const nlohmann::json &, const SweepSpec &spec, const Selection &selection,
                     const Calculator &)
{
    return {spec, selection, {}};
}
void append_sweep_csv(std::string &, const SweepTable &) {}

} // namespace kallistor
