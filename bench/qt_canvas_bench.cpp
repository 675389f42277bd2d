#ifdef KALLISTOR_BENCH_QT

#include "calculator.h"
#include "painting/recording_canvas.h"
#include "toolkit/qt_canvas.h"

#include <benchmark/benchmark.h>

#include <vector>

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

// The texts of the start-up picture, each with the brush and font it is drawn in.
std::vector<CanvasOp> start_up_texts()
{
    Calculator calculator;
    calculator.set_up_sources();
    RecordingCanvas recording;
    calculator.recalculate(&recording);
    return recording.texts();
}

// The start-up texts alone, set from the glyph table or, when `plain`, by the plain
// text drawing it is measured against.
void paint_start_up_texts(benchmark::State &bench, bool plain)
{
    const std::vector<CanvasOp> texts = start_up_texts();
    QtCanvas canvas(window_width, window_height, 1.0);
    canvas.set_plain_text(plain);
    for (auto _ : bench) {
        for (const CanvasOp &text : texts) {
            canvas.set_font_name(text.font_name);
            canvas.set_brush_color(text.brush_color);
            canvas.set_brush_style(text.brush_style);
            canvas.text_out(text.x1, text.y1, text.text);
        }
    }
    benchmark::DoNotOptimize(canvas.image());
    bench.counters["texts"] = static_cast<double>(texts.size());
}

void BM_StartUpTextsOnQtCanvas(benchmark::State &bench)
{
    paint_start_up_texts(bench, false);
}
BENCHMARK(BM_StartUpTextsOnQtCanvas)->Unit(benchmark::kMicrosecond);

void BM_StartUpTextsOnQtCanvasPlain(benchmark::State &bench)
{
    paint_start_up_texts(bench, true);
}
BENCHMARK(BM_StartUpTextsOnQtCanvasPlain)->Unit(benchmark::kMicrosecond);

} // namespace

#endif
