// results.cpp: the results of a bench program's runs (see results.h).
#include "results.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <cmath>

// Reduces Google Benchmark's runs to nanoseconds per call. RunBenchmarks passes a TableReporter to
// the library, which calls ReportRuns back to file each time under its function name. Get prefers
// a reported median, else sorts a copy of the runs: 1, 2, 3, 10 gives 2.5. TakeInstructionsFlag
// must precede ReadBenchmarkFlags, which would reject that flag as unknown.
double Results::Get(const std::string& name) const
{
    if (auto m = medians.find(name); m != medians.end())
        return m->second;
    auto r = runs.find(name);
    if (r == runs.end() || r->second.empty())
        return NAN;
    std::vector<double> v = r->second;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The adjusted time is per iteration in the run's own unit: 2 microseconds with calls = 1000 gives
// 2 * 1e3 / 1000 = 2 ns.
static double NanosecondsPerCall(const benchmark::BenchmarkReporter::Run& run)
{
    double unit = 1;
    switch (run.time_unit) {
    case benchmark::kNanosecond: unit = 1; break;
    case benchmark::kMicrosecond: unit = 1e3; break;
    case benchmark::kMillisecond: unit = 1e6; break;
    case benchmark::kSecond: unit = 1e9; break;
    }
    auto calls = run.counters.find("calls");
    double n = calls == run.counters.end() ? 1 : calls->second.value;
    return run.GetAdjustedCPUTime() * unit / n;
}

bool TableReporter::ReportContext(const Context& context)
{
    PrintBasicContext(&GetOutputStream(), context);
    return true;
}

void TableReporter::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.error_occurred) {
            fprintf(stderr, "\nbench: %s failed: %s\n", run.benchmark_name().c_str(),
                    run.error_message.c_str());
            // Stays set, so RunBenchmarks returns false although later runs are still collected.
            failed = true;
            continue;
        }
        const std::string name = run.run_name.function_name;
        // Repetitions append to one list; aggregates other than the median are dropped.
        if (run.run_type == Run::RT_Iteration)
            results_->runs[name].push_back(NanosecondsPerCall(run));
        else if (run.aggregate_name == "median")
            results_->medians[name] = NanosecondsPerCall(run);
    }
    fputc('.', stderr);
}

void TableReporter::Finalize() { fputc('\n', stderr); }

// Compacts argv in place: kept never passes i, so no unread argument is overwritten. The result
// points into argv, and the last of several flags wins.
const char* TakeInstructionsFlag(int* argc, char** argv)
{
    const char* file = nullptr;
    int kept = 1;
    for (int i = 1; i < *argc; i++) {
        if (strncmp(argv[i], "--instructions=", 15) == 0)
            file = argv[i] + 15;
        else
            argv[kept++] = argv[i];
    }
    *argc = kept;
    return file;
}

bool ReadBenchmarkFlags(int* argc, char** argv)
{
    // Removes the flags it recognises, so whatever remains is unknown.
    benchmark::Initialize(argc, argv);
    return !benchmark::ReportUnrecognizedArguments(*argc, argv);
}

bool RunBenchmarks(Results* results)
{
    TableReporter reporter(results);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return !reporter.failed;
}
