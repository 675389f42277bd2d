#include "cli/calc_input.h"

namespace kallistor::calc {

void apply_input(const nlohmann::json &input, Calculator &calculator)
{
    apply_circuit_json(input, calculator);
}

void calculator_from_text(std::string_view text, const Calculator &start_up, Calculator &calculator)
{
    calculator = read_circuit(text, start_up);
}

} // namespace kallistor::calc
