// The parameter study's window: one step of its slider and the plot of a long sweep.
// Its own program, because widgets need a QApplication where the other benches make do
// with a QGuiApplication.

#include "files/circuit_file.h"
#include "study/sweep.h"
#include "study/sweep_plot.h"
#include "toolkit/message.h"
#include "toolkit/qt_canvas.h"
#include "window/form1.h"
#include "window/main_window.h"
#include "window/phasor_window.h"
#include "window/study_window.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string_view>

namespace {

using namespace kallistor;

// The neutral opened under an unbalanced A: its star point wanders as Z_1A moves.
const char *const opened_neutral = R"({
    "line": {"conductors": 4, "ideal": true, "opened": ["N"]},
    "consumer_a": {"structure": "star", "impedances": [[100, 0], [300, 200], [1000, -500]]}})";

// One step of the slider as a drag makes it: the point's circuit (calculator_at), the
// main window showing it (controls, recalculation, report on its canvas, the undo
// step), the title, the study's notes; then the repaint of the main window and of the
// phasor diagram, as the next frame shows them.
void BM_StudySliderStep(benchmark::State &bench)
{
    const QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    MainWindow window(std::make_unique<TForm1>(nullptr, false), QSize(1600, 1000), &settings);
    window.form().load(read_circuit(opened_neutral, start_up_calculator()));
    window.show();
    window.show_phasors();
    window.show_study();
    StudyWindow &study = *window.study_window();
    study.choose_path("consumer_a.impedances[0][0]"); // 50 ... 200 ohm in 101 points
    QSlider &slider = study.slider();
    QApplication::processEvents();
    int position = slider.value();
    int direction = 1;
    for (auto _ : bench) {
        if (position + direction > slider.maximum() || position + direction < 0)
            direction = -direction;
        position += direction;
        slider.setValue(position);
        window.form().repaint();
        window.phasor_window()->view().repaint();
    }
    bench.counters["refused"] = window.form().solution().refused() ? 1 : 0;
}
BENCHMARK(BM_StudySliderStep)->Unit(benchmark::kMillisecond);

// The same step taken apart, each part's mean time in ms as a counter: the point's
// circuit, the main window showing it, the repaint of the main window, the repaint of
// the phasor diagram.
void BM_StudySliderStepParts(benchmark::State &bench)
{
    const QTemporaryDir folder;
    QSettings settings(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    MainWindow window(std::make_unique<TForm1>(nullptr, false), QSize(1600, 1000), &settings);
    window.form().load(read_circuit(opened_neutral, start_up_calculator()));
    window.show();
    window.show_phasors();
    QApplication::processEvents();
    const nlohmann::json base = circuit_json(window.form().calculator());
    const Calculator start_up = start_up_calculator();
    using Clock = std::chrono::steady_clock;
    std::array<Clock::duration, 4> spent{};
    int step = 0;
    for (auto _ : bench) {
        const double value = 50 + (step++ % 100) * 1.5;
        const Clock::time_point t0 = Clock::now();
        Calculator point = calculator_at(base, "consumer_a.impedances[0][0]", value, start_up);
        const Clock::time_point t1 = Clock::now();
        window.form().show_study_point(std::move(point), step > 1);
        const Clock::time_point t2 = Clock::now();
        window.form().repaint();
        const Clock::time_point t3 = Clock::now();
        window.phasor_window()->view().repaint();
        const Clock::time_point t4 = Clock::now();
        spent[0] += t1 - t0;
        spent[1] += t2 - t1;
        spent[2] += t3 - t2;
        spent[3] += t4 - t3;
    }
    const auto mean_ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() /
               static_cast<double>(std::max<benchmark::IterationCount>(bench.iterations(), 1));
    };
    bench.counters["point_ms"] = mean_ms(spent[0]);
    bench.counters["show_ms"] = mean_ms(spent[1]);
    bench.counters["main_paint_ms"] = mean_ms(spent[2]);
    bench.counters["phasor_paint_ms"] = mean_ms(spent[3]);
}
BENCHMARK(BM_StudySliderStepParts)->Unit(benchmark::kMillisecond);

// The window's plot of a 2,000-point sweep of two quantities, painted at its size on
// screen.
void BM_StudyPlot2000Points(benchmark::State &bench)
{
    const nlohmann::json circuit =
        circuit_json(read_circuit(opened_neutral, start_up_calculator()));
    std::string error;
    const auto selection = parse_selection("U_SPA.abs,I_1A.abs", error);
    const SweepTable table = run_sweep(
        circuit,
        SweepPlan{"consumer_a.impedances[0][0]", SweepRange{10, 1000, max_sweep_points, true}},
        selection.value_or(Selection{}), start_up_calculator());
    QImage image(720, 440, QImage::Format_RGB32);
    for (auto _ : bench) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        QtCanvas canvas(painter);
        PlotOptions options;
        options.width = image.width();
        options.height = image.height();
        options.cursor = 1000;
        benchmark::DoNotOptimize(paint_sweep_plot(table, options, canvas));
    }
}
BENCHMARK(BM_StudyPlot2000Points)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // No message box may stop a measurement.
    kallistor::set_message_hook([](kallistor::MessageKind, std::string_view) {});
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
