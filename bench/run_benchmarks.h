#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>
#include <type_traits>

namespace vellora::bench {

// Runs the registered benchmarks inside an `App` (widget benchmarks draw offscreen unless a
// platform is chosen), then lets the program print its ratios and goals.
template<typename App>
int runBenchmarks(int& argc, char** argv, const std::function<void()>& printGoals = {})
{
    if constexpr (!std::is_same_v<App, QCoreApplication>) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    App application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (printGoals)
        printGoals();
    return 0;
}

} // namespace vellora::bench
