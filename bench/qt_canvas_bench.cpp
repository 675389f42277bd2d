#ifdef KALLISTOR_BENCH_QT

#include "painting/diagram.h"
#include "results/recalculate.h"
#include "toolkit/qt_canvas.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kallistor;

// A complete recalculation of the start-up circuit painted on the window's canvas:
// the diagram, the report cells and every report text.
void BM_RecalculateStartUpOnQtCanvas(benchmark::State &bench)
{
    CircuitState state;
    assign_start_values(state);
    state.U_q3.deg = 120;
    QtCanvas canvas(window_width, window_height, 1.0);
    for (auto _ : bench) {
        RecalculationResult result = recalculate(state, canvas, {});
        benchmark::DoNotOptimize(result);
        // The window shows the picture after each recalculation.
        benchmark::DoNotOptimize(canvas.image());
    }
}
BENCHMARK(BM_RecalculateStartUpOnQtCanvas)->Unit(benchmark::kMicrosecond);

} // namespace

#endif
