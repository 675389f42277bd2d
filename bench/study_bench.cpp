// The parameter study: a sweep of the largest size the window and kallistor-calc
// allow, and the painting of its plot.

#include "files/circuit_file.h"
#include "painting/recording_canvas.h"
#include "painting/svg_canvas.h"
#include "study/sweep.h"
#include "study/sweep_plot.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <string>

namespace {

using namespace kallistor;

// An unbalanced star consumer A and a motor B on a real line: a circuit whose every
// point is converted and checked as a typed file is.
constexpr const char *circuit_text = R"({
  "line": {"conductors": 4, "ideal": false, "Z_L1": [0.4, 0.1], "Z_L2": [0.4, 0.1],
           "Z_L3": [0.4, 0.1], "Z_N": [2, 0.5]},
  "consumer_a": {"structure": "star", "impedances": [[20, 0], [200, 0], [200, 0]]},
  "consumer_b": {"structure": "star", "motor": {"P_el": 3, "cos_phi": 0.8}}
})";

Selection chosen(const char *list)
{
    std::string error;
    return parse_selection(list, error).value_or(Selection{});
}

struct Study {
    Calculator start_up = start_up_calculator();
    nlohmann::json circuit = nlohmann::json::parse(circuit_text);
    SweepPlan plan{"consumer_a.impedances[0][0]", {1, 1000, max_sweep_points, true}};
};

// 2,000 points of three magnitudes; the sequence figures are skipped, as nothing
// chosen needs them.
void BM_Sweep2000Points(benchmark::State &bench)
{
    const Study study;
    const Selection selection = chosen("I_N.abs,U_Z1A.abs,S_Ages.abs");
    for (auto _ : bench) {
        SweepTable table = run_sweep(study.circuit, study.plan, selection, study.start_up);
        benchmark::DoNotOptimize(table);
    }
    bench.counters["points/s"] = benchmark::Counter(
        static_cast<double>(max_sweep_points), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Sweep2000Points)->Unit(benchmark::kMillisecond);

// The same with an unbalance factor chosen, which needs the sequence figures.
void BM_Sweep2000PointsWithSequences(benchmark::State &bench)
{
    const Study study;
    const Selection selection = chosen("I_N.abs,U_Z1A.abs,sequence.A.unbalance_percent");
    for (auto _ : bench) {
        SweepTable table = run_sweep(study.circuit, study.plan, selection, study.start_up);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_Sweep2000PointsWithSequences)->Unit(benchmark::kMillisecond);

// The plot of 2,000 points with three curves and the cursor, on a recording canvas
// (what the window's canvas is given) and as an SVG document (kallistor-calc --plot).
void BM_PlotRecorded(benchmark::State &bench)
{
    const Study study;
    const SweepTable table = run_sweep(study.circuit, study.plan,
                                       chosen("I_N.abs,U_Z1A.abs,S_Ages.abs"), study.start_up);
    PlotOptions options;
    options.cursor = 1000;
    RecordingCanvas canvas;
    for (auto _ : bench) {
        canvas.clear();
        DrawnPlot drawn = paint_sweep_plot(table, options, canvas);
        benchmark::DoNotOptimize(drawn);
    }
    bench.counters["ops"] = static_cast<double>(canvas.ops().size());
}
BENCHMARK(BM_PlotRecorded)->Unit(benchmark::kMicrosecond);

void BM_PlotSvg(benchmark::State &bench)
{
    const Study study;
    const SweepTable table = run_sweep(study.circuit, study.plan,
                                       chosen("I_N.abs,U_Z1A.abs,S_Ages.abs"), study.start_up);
    const PlotOptions options;
    for (auto _ : bench) {
        SvgCanvas canvas(options.width, options.height);
        (void)paint_sweep_plot(table, options, canvas);
        std::string document = canvas.document();
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(BM_PlotSvg)->Unit(benchmark::kMicrosecond);

} // namespace
