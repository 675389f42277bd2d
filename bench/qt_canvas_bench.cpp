#ifdef KALLISTOR_BENCH_QT

#include "calculator.h"
#include "toolkit/qt_canvas.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kallistor;

// A complete recalculation of the start-up circuit painted on the window's canvas:
// the diagram, the report cells and every report text.
void BM_RecalculateStartUpOnQtCanvas(benchmark::State &bench)
{
    Calculator calculator;
    calculator.set_up_sources();
    QtCanvas canvas(window_width, window_height, 1.0);
    for (auto _ : bench) {
        RecalculationResult result = calculator.recalculate(&canvas);
        benchmark::DoNotOptimize(result);
        // The window shows the picture after each recalculation.
        benchmark::DoNotOptimize(canvas.image());
    }
}
BENCHMARK(BM_RecalculateStartUpOnQtCanvas)->Unit(benchmark::kMicrosecond);

} // namespace

#endif
