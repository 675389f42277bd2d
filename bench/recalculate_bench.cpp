#include "calculator.h"
#include "painting/recording_canvas.h"
#include "painting/phasor_diagram.h"
#include "painting/report.h"
#include "painting/svg_canvas.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kallistor;

// The start-up circuit as the window holds it after its first set-up.
Calculator start_up()
{
    Calculator calculator;
    calculator.set_up_sources();
    return calculator;
}

// Delta consumers on a real three-conductor line with L2 opened, in rectangular form.
Calculator deltas_on_a_real_line()
{
    Circuit circuit = start_up_circuit();
    circuit.U_q3.deg = 120;
    circuit[ConsumerId::A].star = false;
    circuit[ConsumerId::B].star = false;
    circuit.three_wire = true;
    circuit.ideal_line = false;
    circuit.Z_L1 = circuit.Z_L2 = circuit.Z_L3 = {0.5L, 0.2L};
    circuit.opened.L2 = true;
    circuit.display_polar = false;
    return Calculator(circuit);
}

// A complete recalculation of the start-up circuit, diagram and report included,
// on a recording canvas that is emptied each time.
void BM_RecalculateStartUp(benchmark::State &bench)
{
    Calculator calculator = start_up();
    calculator.set_show_potentials(true);
    RecordingCanvas canvas;
    for (auto _ : bench) {
        canvas.clear();
        RecalculationResult result = calculator.recalculate(&canvas);
        benchmark::DoNotOptimize(result);
    }
    bench.counters["ops"] = static_cast<double>(canvas.ops().size());
}
BENCHMARK(BM_RecalculateStartUp);

void BM_RecalculateDeltasRealLine(benchmark::State &bench)
{
    Calculator calculator = deltas_on_a_real_line();
    RecordingCanvas canvas;
    for (auto _ : bench) {
        canvas.clear();
        RecalculationResult result = calculator.recalculate(&canvas);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_RecalculateDeltasRealLine);

// The numbers alone: what a sweep without painting costs.
void BM_SolveOnly(benchmark::State &bench)
{
    Calculator calculator = deltas_on_a_real_line();
    for (auto _ : bench) {
        RecalculationResult result = calculator.recalculate(nullptr);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SolveOnly);

// The report's texts from a solution, without a canvas.
void BM_MakeReport(benchmark::State &bench)
{
    Calculator calculator = deltas_on_a_real_line();
    calculator.recalculate(nullptr);
    for (auto _ : bench) {
        Report report = make_report(calculator.circuit(), calculator.solution());
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_MakeReport);

// The phasor diagram the window repaints after each recalculation, every set shown.
void BM_PhasorDiagram(benchmark::State &bench)
{
    Calculator calculator = deltas_on_a_real_line();
    calculator.recalculate(nullptr);
    const PhasorOptions options;
    RecordingCanvas canvas;
    for (auto _ : bench) {
        canvas.clear();
        std::vector<DrawnPhasor> drawn =
            paint_phasor_diagram(calculator.circuit(), calculator.solution(), options, canvas);
        benchmark::DoNotOptimize(drawn);
    }
    bench.counters["ops"] = static_cast<double>(canvas.ops().size());
}
BENCHMARK(BM_PhasorDiagram);

// The window's picture as an SVG document, as kallistor-calc --svg writes it.
void BM_WindowPictureAsSvg(benchmark::State &bench)
{
    Calculator calculator = deltas_on_a_real_line();
    calculator.recalculate(nullptr);
    for (auto _ : bench) {
        SvgCanvas canvas(window_width, window_height);
        paint_recalculation(calculator.circuit(), calculator.solution(), canvas);
        std::string document = canvas.document();
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_WindowPictureAsSvg);

} // namespace
