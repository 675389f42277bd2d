#include "results/recalculate.h"

#include "painting/recording_canvas.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kallistor;

// A complete recalculation of the start-up circuit, diagram and report included,
// on a recording canvas that is emptied each time.
void BM_RecalculateStartUp(benchmark::State &bench)
{
    CircuitState state;
    assign_start_values(state);
    state.U_q3.deg = 120;
    state.show_potentials = true;
    RecordingCanvas canvas;
    for (auto _ : bench) {
        canvas.clear();
        RecalculationResult result = recalculate(state, canvas, {});
        benchmark::DoNotOptimize(result);
    }
    bench.counters["ops"] = static_cast<double>(canvas.ops().size());
}
BENCHMARK(BM_RecalculateStartUp);

// Delta consumers on a real three-conductor line with an opened conductor.
void BM_RecalculateDeltasRealLine(benchmark::State &bench)
{
    CircuitState state;
    assign_start_values(state);
    state.U_q3.deg = 120;
    state.consumer_a_star = false;
    state.consumer_b_star = false;
    state.three_wire = true;
    state.ideal_line = false;
    state.Z_L1 = {0.5L, 0.2L, 0, 0};
    state.Z_L2 = {0.5L, 0.2L, 0, 0};
    state.Z_L3 = {0.5L, 0.2L, 0, 0};
    state.display_polar = false;
    RecordingCanvas canvas;
    for (auto _ : bench) {
        canvas.clear();
        RecalculationResult result = recalculate(state, canvas, {.L2 = true});
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_RecalculateDeltasRealLine);

} // namespace
