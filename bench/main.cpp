#include <benchmark/benchmark.h>

#ifdef KALLISTOR_BENCH_QT
#include <QGuiApplication>
#endif

int main(int argc, char **argv)
{
#ifdef KALLISTOR_BENCH_QT
    // The Qt canvas needs an application for its fonts; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
