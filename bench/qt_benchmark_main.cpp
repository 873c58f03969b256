#include "run_benchmarks.h"

#include <QCoreApplication>

// The entry point of the benchmarks that need an event loop but no screen: queued signals and
// worker results reach the measured code as they do in the program.
int main(int argc, char** argv)
{
    return vellora::bench::runBenchmarks<QCoreApplication>(argc, argv);
}
