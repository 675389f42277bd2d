// kallistor-calc's batch path, step by step, over the same random circuits: reading a
// line, working out the numbers, and writing the answer in each of its forms.

#include "cli/calc_input.h"
#include "cli/calc_output.h"
#include "random_circuits.h"

#include <benchmark/benchmark.h>

#include <array>
#include <charconv>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kallistor::calc;
using kallistor::parse_selection;
using kallistor::Selection;

constexpr int circuit_count = 256;

// Random input lines, as a batch reads them.
const std::vector<std::string> &input_lines()
{
    static const std::vector<std::string> lines = [] {
        kallistor::test::RandomInputs random(20261216);
        std::vector<std::string> out;
        for (int i = 0; i < circuit_count; ++i)
            out.push_back(random.circuit().dump());
        return out;
    }();
    return lines;
}

// The solved circuits of input_lines() that the plausibility check lets through.
const std::vector<std::unique_ptr<Calculation>> &solved_circuits()
{
    static const std::vector<std::unique_ptr<Calculation>> solved = [] {
        const kallistor::Calculator start_up = start_up_calculator();
        std::vector<std::unique_ptr<Calculation>> out;
        for (const std::string &line : input_lines()) {
            auto calculation = std::make_unique<Calculation>();
            try {
                calculator_from_text(line, start_up, calculation->calculator);
            } catch (const InputError &) {
                continue;
            }
            calculate(*calculation, false);
            if (calculation->result.messages.empty())
                out.push_back(std::move(calculation));
        }
        return out;
    }();
    return solved;
}

void BM_ReadLine(benchmark::State &bench)
{
    const kallistor::Calculator start_up = start_up_calculator();
    kallistor::Calculator calculator;
    std::size_t i = 0;
    for (auto _ : bench) {
        const std::string &line = input_lines()[i++ % input_lines().size()];
        try {
            calculator_from_text(line, start_up, calculator);
        } catch (const InputError &) {
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadLine);

void BM_CalculateNumbers(benchmark::State &bench)
{
    const auto &solved = solved_circuits();
    std::size_t i = 0;
    for (auto _ : bench) {
        calculate(*solved[i++ % solved.size()], false);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CalculateNumbers);

// Writes each solved circuit's answer with `fields`, as --batch --fields does.
void write_json(benchmark::State &bench, JsonFields fields)
{
    const auto &solved = solved_circuits();
    std::string out;
    std::size_t i = 0;
    for (auto _ : bench) {
        out.clear();
        append_result_json(out, *solved[i++ % solved.size()], fields);
        benchmark::DoNotOptimize(out.data());
    }
    bench.counters["bytes"] = static_cast<double>(out.size());
}

void BM_WriteResultsMessages(benchmark::State &bench)
{
    write_json(bench, static_cast<unsigned>(JsonField::results) |
                          static_cast<unsigned>(JsonField::messages));
}
BENCHMARK(BM_WriteResultsMessages);

void BM_WriteWithoutReport(benchmark::State &bench)
{
    write_json(bench, all_json_fields & ~static_cast<unsigned>(JsonField::report));
}
BENCHMARK(BM_WriteWithoutReport);

// A CSV row of five chosen quantities, as --csv --select writes it.
void BM_WriteCsvRow(benchmark::State &bench)
{
    std::string error;
    const Selection selection = *parse_selection(
        "I_N.abs,U_SPA.abs,U_Z1A.deg,S_ges.abs,sequence.A.unbalance_percent", error);
    const auto &solved = solved_circuits();
    std::string out;
    std::size_t i = 0;
    for (auto _ : bench) {
        out.clear();
        append_csv_row(out, *solved[i++ % solved.size()], selection);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_WriteCsvRow);

// The numbers of a CSV row of five chosen quantities and the row, as --csv --select
// works them out: with every form made, or with the forms left to the selection
// (see DerivedForms). On copies, which the forms left out would leave stale for the
// other benchmarks.
void calculate_csv_rows(benchmark::State &bench, bool forms_on_demand)
{
    std::string error;
    const Selection selection =
        *parse_selection("I_N.abs,U_SPA.abs,U_SPB.abs,I_1A.abs,S_Ages.abs", error);
    std::vector<std::unique_ptr<Calculation>> circuits;
    for (const auto &solved : solved_circuits()) {
        circuits.push_back(std::make_unique<Calculation>());
        circuits.back()->calculator = solved->calculator;
    }
    std::string out;
    std::size_t i = 0;
    for (auto _ : bench) {
        Calculation &calculation = *circuits[i++ % circuits.size()];
        calculate(calculation, false, false, forms_on_demand);
        out.clear();
        append_csv_row(out, calculation, selection);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_CalculateCsvRowAllForms(benchmark::State &bench)
{
    calculate_csv_rows(bench, false);
}
BENCHMARK(BM_CalculateCsvRowAllForms);

void BM_CalculateCsvRowFormsOnDemand(benchmark::State &bench)
{
    calculate_csv_rows(bench, true);
}
BENCHMARK(BM_CalculateCsvRowFormsOnDemand);

// The numbers alone: the 192 doubles of a circuit's results in the shortest form.
void BM_ShortestDoubles(benchmark::State &bench)
{
    std::vector<double> values;
    for (const auto &calculation : solved_circuits())
        for (const ShownResult &shown : shown_results(*calculation))
            for (const kallistor::Real x : {shown.value.re, shown.value.im, shown.value.abs,
                                            shown.value.deg})
                values.push_back(static_cast<double>(x));
    std::array<char, 32> buffer{};
    std::size_t i = 0;
    for (auto _ : bench) {
        const auto written =
            std::to_chars(buffer.data(), buffer.data() + buffer.size(), values[i++ % values.size()]);
        benchmark::DoNotOptimize(written.ptr);
    }
}
BENCHMARK(BM_ShortestDoubles);

} // namespace
