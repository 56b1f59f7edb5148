// bench_main.cpp: the bench program. One run times, side by side on the same
// inputs, each cx_ function against the C library, std::complex and its
// floor (the real-function calls its formula makes); script calls through
// FunctionDispatch against direct calls; AllocStorage growing a large array
// against memcpy plus memset; ConvertOut to text against two snprintf("%g").
// It ends with one table of per-call times and ratios.
//
//   bash bench/run.sh                   # the full measurement, with instruction counts
//   build/native/bench/bench --benchmark_repetitions=5   # timings only
//   build/native/bench/bench --instructions=FILE         # FILE from run.sh's callgrind step
//
// Every Google Benchmark flag works (--benchmark_filter=math/cx_log, ...).
// Times are CPU time per call: the median over repetitions when there are
// several.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "cases.h"
#include "dispatch_calls.h"
#include "minimal_host.h"
#include "results.h"
#include "vartype/vartype.h"

namespace {

// ---- script calls ---------------------------------------------------------

void RegisterDispatch()
{
    for (const DispatchCase& c : DispatchCases()) {
        const std::string base = "dispatch/" + std::to_string(c.id) + "/";
        benchmark::RegisterBenchmark((base + "direct").c_str(), [&c](benchmark::State& st) {
            std::vector<Complex> args = DispatchArguments(c);
            for (auto _ : st)
                c.direct(args.data(), INPUT_COUNT);
            st.counters["calls"] = INPUT_COUNT;
        });
        benchmark::RegisterBenchmark((base + "dispatch").c_str(), [&c](benchmark::State& st) {
            std::vector<Complex> args = DispatchArguments(c);
            FeedArguments(args.data(), args.size());
            for (auto _ : st)
                c.dispatched(args.data(), INPUT_COUNT);
            st.counters["calls"] = INPUT_COUNT;
        });
    }
}

// ---- storage growth -------------------------------------------------------

// A grown array: the old contents kept, the new elements 0 + 0i.
struct Growth {
    const char* key;
    int64_t oldBytes, newBytes;
};

const int64_t MiB = 1 << 20;
const Growth growths[] = {
    {"1MiB.double", MiB / 2, MiB},     {"4MiB.double", 2 * MiB, 4 * MiB},
    {"16MiB.double", 8 * MiB, 16 * MiB}, {"1MiB.one", MiB - 16, MiB},
    {"4MiB.one", 4 * MiB - 16, 4 * MiB}, {"16MiB.one", 16 * MiB - 16, 16 * MiB},
};

// The old block is written untimed before every growth: an array in use,
// the same for both sides.
void* OldBlock(int64_t bytes)
{
    void* block = pluginState.services->AllocMemory((int)bytes);
    memset(block, 0x3c, (size_t)bytes);
    return block;
}

void GrowWithAllocStorage(benchmark::State& st, const Growth& g)
{
    VarRecord var{};
    for (auto _ : st) {
        st.PauseTiming();
        FreeStorage(&var);
        var.storageMode = STORAGE_OWNED;
        var.data = OldBlock(g.oldBytes);
        var.byteSize = (int32_t)g.oldBytes;
        var.dimLength1 = (int32_t)(g.newBytes / (int64_t)sizeof(Complex));
        st.ResumeTiming();
        AllocStorage(&var, &var);
    }
    FreeStorage(&var);
    st.counters["calls"] = 1;
}

// What growing must do at least: copy the kept bytes once, zero the rest.
void GrowWithMemcpyMemset(benchmark::State& st, const Growth& g)
{
    HostServices* host = pluginState.services;
    void* data = nullptr;
    for (auto _ : st) {
        st.PauseTiming();
        if (data != nullptr)
            host->FreeMemory(data);
        void* old = OldBlock(g.oldBytes);
        st.ResumeTiming();
        char* block = (char*)host->AllocMemory((int)g.newBytes);
        memcpy(block, old, (size_t)g.oldBytes);
        memset(block + g.oldBytes, 0, (size_t)(g.newBytes - g.oldBytes));
        host->FreeMemory(old);
        data = block;
        benchmark::DoNotOptimize(data);
    }
    host->FreeMemory(data);
    st.counters["calls"] = 1;
}

void RegisterStorage()
{
    for (const Growth& g : growths) {
        const std::string base = std::string("storage/") + g.key + "/";
        benchmark::RegisterBenchmark((base + "AllocStorage").c_str(), GrowWithAllocStorage, g)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((base + "memcpy+memset").c_str(), GrowWithMemcpyMemset, g)
            ->Unit(benchmark::kMicrosecond);
    }
}

// ---- text form ------------------------------------------------------------

void TextConvertOut(benchmark::State& st)
{
    const InputSet& in = Inputs(InputKind::Text);
    for (auto _ : st) {
        for (const Complex& z : in.z) {
            const char* text = (const char*)ConvertOut(&z, HSPVAR_STR);
            benchmark::DoNotOptimize(text);
            benchmark::ClobberMemory();
        }
    }
    st.counters["calls"] = (double)in.z.size();
}

void TextTwoSnprintf(benchmark::State& st)
{
    const InputSet& in = Inputs(InputKind::Text);
    char re[32], im[32];
    for (auto _ : st) {
        for (const Complex& z : in.z) {
            snprintf(re, sizeof re, "%g", z.re);
            snprintf(im, sizeof im, "%g", z.im);
            benchmark::ClobberMemory();
        }
    }
    st.counters["calls"] = (double)in.z.size();
}

// ---- instruction counts (callgrind totals, from run.sh) -------------------

struct Instructions {
    double direct, added;  // per call: the direct call, and what dispatch adds
};

// Lines "id calls empty direct dispatch": whole-program instruction totals of
// count_calls runs that differ only in the loop body.
std::map<int, Instructions> ReadInstructions(const char* path)
{
    std::map<int, Instructions> counts;
    FILE* f = fopen(path, "r");
    if (f == nullptr) {
        fprintf(stderr, "bench: cannot read %s\n", path);
        exit(1);
    }
    int id;
    double calls, empty, direct, dispatch;
    while (fscanf(f, "%d %lf %lf %lf %lf", &id, &calls, &empty, &direct, &dispatch) == 5)
        counts[id] = {(direct - empty) / calls, (dispatch - direct) / calls};
    fclose(f);
    return counts;
}

// ---- the table ------------------------------------------------------------

std::string Cell(double x, const char* format = "%.1f")
{
    if (std::isnan(x))
        return "-";
    char s[32];
    snprintf(s, sizeof s, format, x);
    return s;
}

std::string Ratio(double a, double b) { return Cell(a / b, "%.2f"); }

void PrintTable(const Results& r, const std::map<int, Instructions>& instructions)
{
    printf("\nLibrary functions: ns per call (median); ratios of cx_ to each column.\n");
    printf("floor = the real-function calls the formula makes (same count, kind, arguments), free to\n"
           "overlap; chain = the same calls, each waiting for the previous one's result.\n\n");
    printf("%-13s %-23s %-7s %-18s %5s %7s %7s %7s %7s %7s %5s %6s %8s %8s\n", "function",
           "inputs", "C", "std", "calls", "cx_", "C", "std", "floor", "chain", "cx/C", "cx/std",
           "cx/floor", "cx/chain");
    for (const MathCase& row : MathCases()) {
        const std::string base = std::string("math/") + row.key + "/";
        double cx = r.Get(base + "cx"), c = r.Get(base + "c"), cxx = r.Get(base + "std"),
               fl = r.Get(base + "floor"), chain = r.Get(base + "chain");
        printf("%-13s %-23s %-7s %-18s %5zu %7s %7s %7s %7s %7s %5s %6s %8s %8s\n", row.function,
               Inputs(row.inputs).label, row.c ? row.cName : "-", row.cxx ? row.cxxName : "-",
               row.floor.size(), Cell(cx).c_str(), Cell(c).c_str(), Cell(cxx).c_str(),
               Cell(fl).c_str(), Cell(chain).c_str(), Ratio(cx, c).c_str(),
               Ratio(cx, cxx).c_str(), Ratio(cx, fl).c_str(), Ratio(cx, chain).c_str());
    }

    printf("\nScript calls through FunctionDispatch (minimal host) against direct calls.\n");
    printf("Ir = instructions under callgrind: direct = per call of the function, +Ir = what dispatch adds.\n\n");
    printf("%-14s %4s %10s %12s %6s %8s %10s %8s\n", "call", "id", "direct ns", "dispatch ns",
           "ratio", "+ns", "direct Ir", "+Ir");
    for (const DispatchCase& c : DispatchCases()) {
        const std::string base = "dispatch/" + std::to_string(c.id) + "/";
        double direct = r.Get(base + "direct"), dispatch = r.Get(base + "dispatch");
        auto ir = instructions.find(c.id);
        bool counted = ir != instructions.end();
        printf("%-14s %4d %10s %12s %6s %8s %10s %8s\n", c.call, c.id, Cell(direct).c_str(),
               Cell(dispatch).c_str(), Ratio(dispatch, direct).c_str(),
               Cell(dispatch - direct).c_str(), counted ? Cell(ir->second.direct).c_str() : "-",
               counted ? Cell(ir->second.added).c_str() : "-");
    }

    printf("\nAllocStorage growing an array with keep against memcpy + memset of the same bytes\n");
    printf("(same allocator; microseconds per growth).\n\n");
    printf("%-26s %14s %14s %6s\n", "growth", "AllocStorage", "memcpy+memset", "ratio");
    for (const Growth& g : growths) {
        const std::string base = std::string("storage/") + g.key + "/";
        double alloc = r.Get(base + "AllocStorage") / 1e3, copy = r.Get(base + "memcpy+memset") / 1e3;
        char label[64];
        if (g.newBytes - g.oldBytes == 16)
            snprintf(label, sizeof label, "%g MiB - 16 B -> %g MiB", (double)g.newBytes / MiB,
                     (double)g.newBytes / MiB);
        else
            snprintf(label, sizeof label, "%g MiB -> %g MiB", (double)g.oldBytes / MiB,
                     (double)g.newBytes / MiB);
        printf("%-26s %14s %14s %6s\n", label, Cell(alloc).c_str(), Cell(copy).c_str(),
               Ratio(alloc, copy).c_str());
    }

    double text = r.Get("text/ConvertOut"), two = r.Get("text/2xsnprintf");
    printf("\nConvertOut to text against two snprintf(\"%%g\") of the parts (ns per value).\n\n");
    printf("%-24s %14s %20s %6s\n", "inputs", "ConvertOut", "2 x snprintf(%g)", "ratio");
    printf("%-24s %14s %20s %6s\n", Inputs(InputKind::Text).label, Cell(text).c_str(),
           Cell(two).c_str(), Ratio(text, two).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const char* instructionsFile = TakeInstructionsFlag(&argc, argv);
    std::map<int, Instructions> instructions;
    if (instructionsFile != nullptr)
        instructions = ReadInstructions(instructionsFile);

    // The growth benchmarks' blocks (up to 24 MiB live) come from the heap,
    // never from fresh mmap pages: both sides then measure memory writes,
    // not page faults, from the first iteration on.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);

    InstallMinimalHost();
    for (const MathCase& row : MathCases())
        row.registerBenchmarks(row);
    RegisterDispatch();
    RegisterStorage();
    benchmark::RegisterBenchmark("text/ConvertOut", TextConvertOut);
    benchmark::RegisterBenchmark("text/2xsnprintf", TextTwoSnprintf);

    if (!ReadBenchmarkFlags(&argc, argv))
        return 1;
    Results results;
    bool ran = RunBenchmarks(&results);
    PrintTable(results, instructions);
    return ran ? 0 : 1;
}
