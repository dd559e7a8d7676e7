#pragma once
// The entry of a benchmark program whose code needs a Qt application (an
// event loop on the main thread). Use once per program: QUOVAN_BENCHMARK_MAIN()
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#define QUOVAN_BENCHMARK_MAIN()                                                \
    int main(int argc, char** argv)                                            \
    {                                                                          \
        QCoreApplication app(argc, argv);                                      \
        benchmark::Initialize(&argc, argv);                                    \
        benchmark::RunSpecifiedBenchmarks();                                   \
        benchmark::Shutdown();                                                 \
        return 0;                                                              \
    }
