#include "circuit/circuit_state.h"
#include "circuit/complex_ops.h"
#include "network/consumer_admittances.h"
#include "network/node_equations.h"

#include <benchmark/benchmark.h>

namespace kallistor {
namespace {

// The start-up network with its derived values set the way the recalculation sets
// them before it solves: 230 V sources, ideal four-conductor line, 1 kOhm stars.
CircuitState prepared_start_up_state(bool three_wire, bool delta_b)
{
    CircuitState state;
    assign_start_values(state);
    state.U_q3.deg = 120;
    state.three_wire = three_wire;
    state.consumer_b_star = !delta_b;
    state.Z_2A.set_rect({300, 400});
    for (Phasor *u : {&state.U_q1, &state.U_q2, &state.U_q3})
        u->set_rect(to_rect(u->abs, u->deg));
    constexpr Complex ideal{1e10L, 0};
    constexpr Complex open{1e-10L, 0};
    state.Y_N = three_wire ? open : ideal;
    state.Y_L1 = state.Y_L2 = state.Y_L3 = ideal;
    state.Y_AB1 = state.Y_AB2 = state.Y_AB3 = ideal;
    state.Y_ABN = delta_b ? open : ideal;
    compute_consumer_admittances(state, consumer_a_members);
    compute_consumer_admittances(state, consumer_b_members);
    return state;
}

void BM_BuildAndSolveNodeEquations(benchmark::State &bench)
{
    CircuitState state = prepared_start_up_state(bench.range(0) != 0, bench.range(1) != 0);
    for (auto _ : bench) {
        build_node_equations(state);
        solve_node_equations(state);
        benchmark::DoNotOptimize(state.node_potential);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildAndSolveNodeEquations)
    ->ArgNames({"three_wire", "delta_b"})
    ->Args({0, 0})
    ->Args({1, 1});

void BM_BuildNodeEquations(benchmark::State &bench)
{
    CircuitState state = prepared_start_up_state(false, false);
    for (auto _ : bench) {
        build_node_equations(state);
        benchmark::DoNotOptimize(state.node_matrix);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildNodeEquations);

void BM_ConsumerAdmittances(benchmark::State &bench)
{
    CircuitState state = prepared_start_up_state(false, false);
    for (auto _ : bench) {
        benchmark::DoNotOptimize(compute_consumer_admittances(state, consumer_a_members));
        benchmark::DoNotOptimize(compute_consumer_admittances(state, consumer_b_members));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ConsumerAdmittances);

} // namespace
} // namespace kallistor
