#pragma once
// The entry of a benchmark program whose code needs a Qt application (an
// event loop on the main thread). Use once per program: QUOVAN_BENCHMARK_MAIN()
#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstdio>
#include <vector>
#include <unistd.h>

namespace quovan {
// The resident set of this process in KiB (0 when /proc cannot be read).
inline long residentKiB()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}
// Statistics for ComputeStatistics: the fastest and slowest repetition.
inline double minimumOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
inline double maximumOf(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
} // namespace quovan

#define QUOVAN_BENCHMARK_MAIN()                                                \
    int main(int argc, char** argv)                                            \
    {                                                                          \
        QCoreApplication app(argc, argv);                                      \
        benchmark::Initialize(&argc, argv);                                    \
        benchmark::RunSpecifiedBenchmarks();                                   \
        benchmark::Shutdown();                                                 \
        return 0;                                                              \
    }

// The same for benchmarks of screens: a widgets application on the offscreen
// platform (unless one is chosen) with temporary XDG folders, so that no cache
// or setting of the user's is read or written.
#define QUOVAN_WIDGETS_BENCHMARK_MAIN()                                        \
    int main(int argc, char** argv)                                            \
    {                                                                          \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                    \
            qputenv("QT_QPA_PLATFORM", "offscreen");                           \
        QTemporaryDir home;                                                    \
        qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());                      \
        qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());        \
        qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());            \
        qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toUtf8());          \
        QApplication app(argc, argv);                                          \
        benchmark::Initialize(&argc, argv);                                    \
        benchmark::RunSpecifiedBenchmarks();                                   \
        benchmark::Shutdown();                                                 \
        return 0;                                                              \
    }
