// versus_main.cpp: the versus program. One run times every cx_ function as
// the library is now against the library at an earlier commit, side by side
// on the same inputs, with the repetitions of both interleaved at random;
// then the wide and careful paths, on inputs that take them, against the
// same function on its ordinary inputs.
//
//   cmake --preset native -DCXNUM_BENCH_BASELINE=c938caa && cmake --build --preset native --target versus
//   build/native/bench/versus --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true
//
// bench/run.sh does both when BASELINE is set. Times are CPU time per call,
// the median over repetitions. Instructions, exact and free of the machine's
// noise, come from callgrind on the counting mode, which makes CALLS calls of
// row ROW on its inputs, and from nothing else:
//
//   valgrind --tool=callgrind build/native/bench/versus count ROW now|before CALLS
#include <benchmark/benchmark.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <string>
#include <vector>

#include "inputs.h"
#include "results.h"
#include "versus.h"

namespace {

using F = VersusFunction;

// Two constant tables drive the program: ordinary inputs by function, then ranges chosen to reach
// the wide and careful paths. The main function turns each entry into one argument set and
// registers it twice, once per build, so both sides time identical numbers. The entry's index goes
// into the benchmark name, and that name is the only link between a registered run and the cell
// later printed for it. Instruction counts arrive separately, from a file read before anything is
// timed. The counting mode bypasses the benchmark library and calls one row directly.
struct Row {
    const char* function;
    F fn;
    InputKind inputs;
};

// The benchmark's ordinary inputs, as bench uses them.
const Row kRows[] = {
    {"cx_log", F::Log, InputKind::Plane},          {"cx_log10", F::Log10, InputKind::Plane},
    {"cx_exp", F::Exp, InputKind::Plane},          {"cx_pow", F::Pow, InputKind::PowComplex},
    {"cx_pow", F::Pow, InputKind::PowReal},        {"cx_sqrt", F::Sqrt, InputKind::Plane},
    {"cx_sin", F::Sin, InputKind::Plane},          {"cx_cos", F::Cos, InputKind::Plane},
    {"cx_tan", F::Tan, InputKind::Plane},          {"cx_asin", F::Asin, InputKind::Plane},
    {"cx_acos", F::Acos, InputKind::Plane},        {"cx_atan", F::Atan, InputKind::Plane},
    {"cx_sinh", F::Sinh, InputKind::Plane},        {"cx_cosh", F::Cosh, InputKind::Plane},
    {"cx_tanh", F::Tanh, InputKind::Plane},        {"cx_asinh", F::Asinh, InputKind::Plane},
    {"cx_acosh", F::Acosh, InputKind::Plane},      {"cx_atanh", F::Atanh, InputKind::Plane},
    {"cx_proj", F::Proj, InputKind::Plane},        {"cx_gamma", F::Gamma, InputKind::GammaRight},
    {"cx_gamma", F::Gamma, InputKind::GammaLeft},  {"cx_gamma", F::Gamma, InputKind::GammaRealRight},
    {"cx_gamma", F::Gamma, InputKind::GammaRealLeft}, {"cx_abs", F::Abs, InputKind::Plane},
    {"cx_mul", F::Mul, InputKind::PowComplex},     {"cx_div", F::Div, InputKind::PowComplex},
};

// Inputs that take a wide or careful path: z = centre + size e^(i theta),
// size log-uniform over [lo, hi) (or the parts' magnitudes, for Parts), the
// angle within [from, to) half turns.
enum class Shape { Ring, Parts };

// One input range for one function. The path and label texts are only printed: they select
// nothing, so a change of range needs the matching change of label.
struct Path {
    const char* function;
    F fn;
    const char* path;
    const char* label;
    Shape shape;
    // Ring reads all five numbers. Parts reads only lo and hi, which is why its entries leave the
    // others at 0.
    double centre, lo, hi, from, to;
};

// Squares of these leave the double range: 1e200 squared would be 1e400, past the largest double
// of about 1.8e308, and 1e-200 squared underflows to 0.
constexpr double kBig = 1e200, kTiny = 1e-200;

// An entry's position gives both its benchmark name and its seed, so inserting one in the middle
// renames the entries after it and changes their inputs.
const Path kPaths[] = {
    {"cx_abs", F::Abs, "wide", "|z| 1e200..1e201", Shape::Ring, 0, kBig, 10 * kBig, -1, 1},
    {"cx_abs", F::Abs, "wide", "|z| 1e-200..1e-199", Shape::Ring, 0, kTiny, 10 * kTiny, -1, 1},
    {"cx_log", F::Log, "wide", "|z| 1e200..1e201", Shape::Ring, 0, kBig, 10 * kBig, -1, 1},
    {"cx_log", F::Log, "careful", "|z - 1| 1e-6..1e-4", Shape::Ring, 1, 1e-6, 1e-4, -1, 1},
    {"cx_log10", F::Log10, "careful", "|z - 1| 1e-6..1e-4", Shape::Ring, 1, 1e-6, 1e-4, -1, 1},
    {"cx_sqrt", F::Sqrt, "wide", "|z| 1e-200..1e-199", Shape::Ring, 0, kTiny, 10 * kTiny, -1, 1},
    {"cx_pow", F::Pow, "wide", "|z| 1e200..1e201, w 0.5+0.5i", Shape::Ring, 0, kBig, 10 * kBig, -1, 1},
    {"cx_tan", F::Tan, "wide", "|Im z| 400..700", Shape::Parts, 0, 400, 700, 0, 0},
    {"cx_sinh", F::Sinh, "wide", "|Re z| 709.1..709.7", Shape::Parts, 0, 709.1, 709.7, 0, 0},
    {"cx_sinh", F::Sinh, "careful", "|Re z| 1e-6..1e-3", Shape::Parts, 0, 1e-6, 1e-3, 0, 0},
    {"cx_cosh", F::Cosh, "careful", "|Re z| 1e-6..1e-3", Shape::Parts, 0, 1e-6, 1e-3, 0, 0},
    {"cx_tanh", F::Tanh, "wide", "|Re z| 400..700", Shape::Parts, 0, 400, 700, 0, 0},
    {"cx_tanh", F::Tanh, "careful", "|Re z| 1e-6..1e-3", Shape::Parts, 0, 1e-6, 1e-3, 0, 0},
    {"cx_asin", F::Asin, "wide", "|z| 1e200..1e201", Shape::Ring, 0, kBig, 10 * kBig, -1, 1},
    {"cx_asin", F::Asin, "careful", "|z| 1e-6..1e-3", Shape::Ring, 0, 1e-6, 1e-3, -1, 1},
    {"cx_asin", F::Asin, "careful", "|z - 1| 1e-12..1e-7", Shape::Ring, 1, 1e-12, 1e-7, -1, 1},
    {"cx_asin", F::Asin, "careful", "Im z > 0, |z| 1e3..1e6", Shape::Ring, 0, 1e3, 1e6, 0.05, 0.95},
    {"cx_acos", F::Acos, "careful", "|z - 1| 1e-8..1e-4", Shape::Ring, 1, 1e-8, 1e-4, -1, 1},
    {"cx_atan", F::Atan, "careful", "|z| 1e-6..1e-3", Shape::Ring, 0, 1e-6, 1e-3, -1, 1},
    {"cx_atan", F::Atan, "careful", "|z| 1e17..1e18", Shape::Ring, 0, 1e17, 1e18, -1, 1},
    {"cx_asinh", F::Asinh, "careful", "Re z < 0, |z| 1e3..1e6", Shape::Ring, 0, 1e3, 1e6, 0.55, 1.45},
    {"cx_acosh", F::Acosh, "careful", "|z - 1| 1e-10..1e-6", Shape::Ring, 1, 1e-10, 1e-6, -1, 1},
    {"cx_atanh", F::Atanh, "careful", "|z| 1e-6..1e-3", Shape::Ring, 0, 1e-6, 1e-3, -1, 1},
    {"cx_gamma", F::Gamma, "wide", "re 0.5..3, |Im z| 100..200", Shape::Parts, 0, 100, 200, 0, 0},
    {"cx_mul", F::Mul, "wide", "|z|, |w| 1e200..1e201", Shape::Ring, 0, kBig, 10 * kBig, -1, 1},
    {"cx_div", F::Div, "wide", "|z|, |w| 1e200..1e201", Shape::Ring, 0, kBig, 10 * kBig, -1, 1},
};

// splitmix64, as in inputs.cpp: the same values on every run.
struct Generator {
    uint64_t state;
    double Unit()
    {
        // The unsigned addition wraps modulo 2^64, which the generator relies on. The state moves
        // on at each draw, so the order of draws is part of what fixes the inputs.
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // The top 53 bits fill a double's significand exactly, so the result runs from 0 to 1 -
        // 2^-53 and never reaches 1.
        return (double)(z >> 11) * 0x1p-53;
    }
    // Needs lo and hi positive. Equal draws cover equal ratios: with 1e-6 and 1e-4, a draw of 0.5
    // gives 1e-6 * 100^0.5 = 1e-5.
    double LogUniform(double lo, double hi) { return lo * std::pow(hi / lo, Unit()); }
    double Sign() { return Unit() < 0.5 ? -1 : 1; }
};

// Parallel lists: z[i] goes with w[i], and both have the same length. A w is stored for functions
// of one argument too, because the table's signature passes two.
struct Arguments {
    std::vector<VersusParts> z, w;
};

Arguments PathArguments(const Path& p, uint64_t seed)
{
    Generator g{seed};
    Arguments a;
    for (int i = 0; i < INPUT_COUNT; i++) {
        VersusParts z;
        if (p.shape == Shape::Ring) {
            // The radius is drawn before the angle. For from 0.55 and to 1.45 the angle runs from
            // 99 to 261 degrees, where the cosine is negative, hence a negative real part.
            double r = g.LogUniform(p.lo, p.hi), t = M_PI * (p.from + (p.to - p.from) * g.Unit());
            z = {p.centre + r * std::cos(t), r * std::sin(t)};
        } else if (p.fn == F::Tan) {
            // For the tangent the imaginary part carries the range under test; the real part stays
            // within [-2, 2).
            z = {4 * g.Unit() - 2, g.Sign() * g.LogUniform(p.lo, p.hi)};
        } else if (p.fn == F::Gamma) {
            z = {0.5 + 2.5 * g.Unit(), g.Sign() * g.LogUniform(p.lo, p.hi)};
        } else {
            // The hyperbolic functions have the roles swapped: the real part takes the range, the
            // imaginary part stays within [-2, 2).
            z = {g.Sign() * g.LogUniform(p.lo, p.hi), 4 * g.Unit() - 2};
        }
        VersusParts w = {0.5, 0.5};
        // Both operands need the extreme size here, so w is drawn from the same radii over the
        // full circle, in place of the fixed 0.5 + 0.5i.
        if (p.fn == F::Mul || p.fn == F::Div) {
            double r = g.LogUniform(p.lo, p.hi), t = M_PI * (2 * g.Unit() - 1);
            w = {r * std::cos(t), r * std::sin(t)};
        }
        a.z.push_back(z);
        a.w.push_back(w);
    }
    return a;
}

// Converts the shared inputs to the table's argument type. The loop runs over z and indexes w
// alongside, so an input set must hold at least as many w as z.
Arguments RowArguments(const Row& r)
{
    const InputSet& in = Inputs(r.inputs);
    Arguments a;
    for (size_t i = 0; i < in.z.size(); i++) {
        a.z.push_back({in.z[i].re, in.z[i].im});
        a.w.push_back({in.w[i].re, in.w[i].im});
    }
    return a;
}

void Register(const std::string& name, const VersusFn* table, F fn, const Arguments& args)
{
    // The closure copies args, because the benchmark runs after the caller's loop variable is
    // gone.
    benchmark::RegisterBenchmark(name.c_str(), [table, fn, args](benchmark::State& st) {
        // Looked up once, outside the timed loop, so that the table access is not part of the
        // measurement.
        VersusFn f = table[(int)fn];
        for (auto _ : st) {
            for (size_t i = 0; i < args.z.size(); i++) {
                VersusParts r = f(args.z[i], args.w[i]);
                benchmark::DoNotOptimize(r);
            }
        }
        // One iteration is a pass over the whole input set, so its time covers this many calls,
        // not one.
        st.counters["calls"] = (double)args.z.size();
    });
}

// The index keeps names distinct where a function has several rows: cx_pow is both row 3 and row
// 4.
std::string RowName(size_t i) { return "row/" + std::to_string(i) + "/"; }
std::string PathName(size_t i) { return "path/" + std::to_string(i) + "/"; }

std::string Cell(double x, const char* format = "%.1f")
{
    // NaN stands for a value that was not measured. A ratio with such a value is NaN as well, so
    // it prints as a dash without a test of its own.
    if (std::isnan(x))
        return "-";
    char s[32];
    snprintf(s, sizeof s, format, x);
    return s;
}

// Instructions per call by row, before and now: lines "row before now" (run.sh).
struct Instructions {
    double before = NAN, now = NAN;
};

// A null path leaves every count NaN. A file that cannot be opened ends the program here, before
// time is spent on benchmarks.
std::vector<Instructions> ReadInstructions(const char* path)
{
    std::vector<Instructions> counts(sizeof kRows / sizeof kRows[0]);
    FILE* f = path ? fopen(path, "r") : nullptr;
    if (path && !f) {
        fprintf(stderr, "versus: cannot read %s\n", path);
        exit(1);
    }
    unsigned row;
    double before, now;
    // Reading stops at the first text that is not three numbers. Rows outside the table are
    // skipped, and a repeated row keeps its last counts.
    while (f && fscanf(f, "%u %lf %lf", &row, &before, &now) == 3)
        if (row < counts.size())
            counts[row] = {before, now};
    if (f)
        fclose(f);
    return counts;
}

void PrintTables(const Results& r, const std::vector<Instructions>& ir)
{
    printf("\nThe library now against the library at %s, side by side on the same inputs:\n"
           "ns per call (median), the ratio now / before, and the instructions per call\n"
           "under callgrind (Ir), which the machine's noise does not move.\n\n", VersusBaseline());
    printf("%-10s %-26s %8s %8s %10s %9s %9s %8s\n", "function", "inputs", "before", "now", "now/before",
           "Ir before", "Ir now", "Ir ratio");
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; i++) {
        double before = r.Get(RowName(i) + "before"), now = r.Get(RowName(i) + "now");
        // The temporary strings from Cell live until the end of this full expression, so their
        // c_str() pointers stay valid throughout the printf call.
        printf("%-10s %-26s %8s %8s %10s %9s %9s %8s\n", kRows[i].function, Inputs(kRows[i].inputs).label,
               Cell(before).c_str(), Cell(now).c_str(), Cell(now / before, "%.3f").c_str(),
               Cell(ir[i].before, "%.0f").c_str(), Cell(ir[i].now, "%.0f").c_str(),
               Cell(ir[i].now / ir[i].before, "%.3f").c_str());
    }
    printf("\nThe wide and careful paths, on inputs that take them: ns per call now (before, on\n"
           "the same inputs, for scale), and now against the same function on its first\n"
           "ordinary inputs above.\n\n");
    printf("%-10s %-8s %-30s %8s %8s %12s\n", "function", "path", "inputs", "before", "now",
           "now/ordinary");
    for (size_t i = 0; i < sizeof kPaths / sizeof kPaths[0]; i++) {
        double before = r.Get(PathName(i) + "before"), now = r.Get(PathName(i) + "now");
        double ordinary = NAN;
        // The first match is the yardstick: cx_pow is compared with its PowComplex row and
        // cx_gamma with its GammaRight row. Without a match the ratio stays NaN.
        for (size_t k = 0; k < sizeof kRows / sizeof kRows[0]; k++) {
            if (kRows[k].fn == kPaths[i].fn) {
                ordinary = r.Get(RowName(k) + "now");
                break;
            }
        }
        printf("%-10s %-8s %-30s %8s %8s %12s\n", kPaths[i].function, kPaths[i].path,
               kPaths[i].label, Cell(before).c_str(), Cell(now).c_str(),
               Cell(now / ordinary, "%.2f").c_str());
    }
}

}  // namespace

// The counting mode: CALLS calls of one row, its inputs in turn.
int Count(int argc, char** argv)
{
    // A wrong argument count yields SIZE_MAX, which fails the range test below first, so argv[3]
    // is not read when it may be absent.
    size_t row = argc == 5 ? strtoul(argv[2], nullptr, 10) : SIZE_MAX;
    if (row >= sizeof kRows / sizeof kRows[0] || (strcmp(argv[3], "now") && strcmp(argv[3], "before"))) {
        fprintf(stderr, "versus: count ROW now|before CALLS, ROW below %zu\n", sizeof kRows / sizeof kRows[0]);
        return 2;
    }
    const VersusFn* table = strcmp(argv[3], "now") == 0 ? VersusNow() : VersusBefore();
    Arguments args = RowArguments(kRows[row]);
    unsigned long calls = strtoul(argv[4], nullptr, 10);
    // The printed sum uses every result, so the calls have a visible effect.
    double sum = 0;
    for (unsigned long i = 0; i < calls; i++) {
        // The index wraps around the input set: with 3 inputs, 7 calls take 0, 1, 2, 0, 1, 2, 0.
        VersusParts r = table[(int)kRows[row].fn](args.z[i % args.z.size()], args.w[i % args.z.size()]);
        sum += r.re;
    }
    printf("%s %s %g\n", kRows[row].function, Inputs(kRows[row].inputs).label, sum);
    return 0;
}

int main(int argc, char** argv)
{
    // Tested before any flag handling, so the counting mode's words never reach the benchmark
    // library's parser.
    if (argc > 1 && strcmp(argv[1], "count") == 0)
        return Count(argc, argv);
    const char* instructionsFile = TakeInstructionsFlag(&argc, argv);
    std::vector<Instructions> instructions = ReadInstructions(instructionsFile);
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; i++) {
        Arguments args = RowArguments(kRows[i]);
        Register(RowName(i) + "before", VersusBefore(), kRows[i].fn, args);
        Register(RowName(i) + "now", VersusNow(), kRows[i].fn, args);
    }
    for (size_t i = 0; i < sizeof kPaths / sizeof kPaths[0]; i++) {
        // Each entry has its own seed, so entries with equal ranges, such as the first and third,
        // still get different points.
        Arguments args = PathArguments(kPaths[i], 0x9a7b0000u + i);
        Register(PathName(i) + "before", VersusBefore(), kPaths[i].fn, args);
        Register(PathName(i) + "now", VersusNow(), kPaths[i].fn, args);
    }
    if (!ReadBenchmarkFlags(&argc, argv))
        return 1;
    Results results;
    bool ran = RunBenchmarks(&results);
    // The tables are printed even when the run reports failure; the exit status alone carries that
    // result.
    PrintTables(results, instructions);
    return ran ? 0 : 1;
}
