/*
 * Times the numerical steps behind a recalculation one by one: the consumer admittances, the node
 * equations built and solved, the network's structure, and the physical network solved whole. Each
 * benchmark first gets a solved network from prepared_start_up, outside its timed loop, then
 * repeats one step on that solution's admittances. Where source voltages are needed, sources()
 * converts them inside the loop, so its cost is part of the figure.
 */
#include "calculator.h"
#include "network/admittances.h"
#include "network/node_equations.h"
#include "network/physical_network.h"

#include <benchmark/benchmark.h>

namespace kallistor {
namespace {

// The start-up network (230 V, ideal line, 1 kOhm stars, Z_2A = 300 + j400 ohm) as
// the recalculation has it right before it builds the node equations.
struct Prepared {
    Circuit circuit;
    Solution solution;
};

Prepared prepared_start_up(bool three_wire, bool delta_b)
{
    Circuit circuit = start_up_circuit();
    circuit.U_q3.deg = 120;
    circuit.three_wire = three_wire;
    // The flag is inverted because the circuit stores star, not delta: delta_b true gives star
    // false.
    circuit[ConsumerId::B].star = !delta_b;
    // Index 1 is the second phase, which makes A's star unbalanced.
    circuit[ConsumerId::A].star_Z[1] = {300, 400};
    return {circuit, solve(circuit, empty_solution())};
}

std::array<Complex, 3> sources(const Solution &s)
{
    return {s.U_q1.rect(), s.U_q2.rect(), s.U_q3.rect()};
}

void BM_BuildAndSolveNodeEquations(benchmark::State &bench)
{
    // range(0) and range(1) follow the order of ArgNames, so Args({1, 1}) means three wires with B
    // in delta.
    const Prepared p = prepared_start_up(bench.range(0) != 0, bench.range(1) != 0);
    for (auto _ : bench) {
        NodeEquations equations = build_node_equations(p.solution.admittances, sources(p.solution));
        NodePotentials potentials = solve_node_equations(equations);
        benchmark::DoNotOptimize(potentials);
        // Makes the compiler assume memory has changed, so work on the unchanging p cannot be
        // moved out of the loop.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildAndSolveNodeEquations)
    ->ArgNames({"three_wire", "delta_b"})
    ->Args({0, 0})
    ->Args({1, 1});

// What the program solves: the physical circuit, its groups and parts found anew each
// time. Beside BM_BuildAndSolveNodeEquations (the 11 x 11 system of the substitutes)
// for the same networks.
void BM_SolvePhysicalNetwork(benchmark::State &bench)
{
    const Prepared p = prepared_start_up(bench.range(0) != 0, bench.range(1) != 0);
    for (auto _ : bench) {
        NodePotentials potentials = solve_network(p.solution.admittances, sources(p.solution));
        benchmark::DoNotOptimize(potentials);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SolvePhysicalNetwork)->ArgNames({"three_wire", "delta_b"})->Args({0, 0})->Args({1, 1});

void BM_NetworkStructure(benchmark::State &bench)
{
    const Prepared p = prepared_start_up(true, true);
    for (auto _ : bench) {
        NetworkStructure structure = network_structure(p.solution.admittances);
        benchmark::DoNotOptimize(structure);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_NetworkStructure);

void BM_BuildNodeEquations(benchmark::State &bench)
{
    // The same network as the {0, 0} run of BM_BuildAndSolveNodeEquations, so the difference
    // between the two is roughly the solving.
    const Prepared p = prepared_start_up(false, false);
    for (auto _ : bench) {
        NodeEquations equations = build_node_equations(p.solution.admittances, sources(p.solution));
        benchmark::DoNotOptimize(equations);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildNodeEquations);

void BM_ConsumerAdmittances(benchmark::State &bench)
{
    // Not const, since check_consumer is handed a mutable reference into the solution's
    // admittances.
    Prepared p = prepared_start_up(false, false);
    std::array<Polar, 3> tested{};
    for (auto _ : bench) {
        for (const ConsumerId id : consumer_ids) {
            // The enumerator's value serves as the index into consumers.
            auto &admittances = p.solution.admittances.consumers[static_cast<std::size_t>(id)];
            benchmark::DoNotOptimize(check_consumer(p.circuit, id, admittances, tested));
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConsumerAdmittances);

} // namespace
} // namespace kallistor
