// results.h: what a bench program keeps of Google Benchmark's runs, the
// nanoseconds per call by benchmark name, and the reporter that collects
// them instead of printing a line per run.
//
//   Results results;
//   TableReporter reporter(&results);
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//   double ns = results.Get("math/cx_log/cx");
//
// A benchmark that makes several calls per iteration sets the counter
// "calls"; the times are CPU time per call.
#ifndef CXNUM_BENCH_RESULTS_H
#define CXNUM_BENCH_RESULTS_H

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// The median aggregate if there is one, else the median of the single runs;
// NaN for a benchmark that did not run.
struct Results {
    std::map<std::string, std::vector<double>> runs;
    std::map<std::string, double> medians;

    double Get(const std::string& name) const;
};

// Takes --instructions=FILE out of argv, before Google Benchmark reads the
// rest; the file's name, or null when the flag is not given.
const char* TakeInstructionsFlag(int* argc, char** argv);

// Prints the machine context and a dot per benchmark.
class TableReporter : public benchmark::BenchmarkReporter {
public:
    explicit TableReporter(Results* results) : results_(results) {}

    bool ReportContext(const Context& context) override;
    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    bool failed = false;

private:
    Results* results_;
};

// Google Benchmark's flags read; false for one it does not know.
bool ReadBenchmarkFlags(int* argc, char** argv);

// Every registered benchmark run into results; false when a run failed.
bool RunBenchmarks(Results* results);

#endif
