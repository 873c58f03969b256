#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The entry point of the benchmarks that need an event loop but no screen: queued signals and
// worker results reach the measured code as they do in the program.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
