// cases.cpp: the math rows of the benchmark (see cases.h) and the loops that
// time them. Every loop calls its function directly, not through a pointer,
// so the four columns of a row differ only in the function called.
#include "cases.h"

#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>

#include <complex>
#include <string>
#include <type_traits>

#include "clib.h"
#include "complexmath/libm.h"

namespace {

using StdComplex = std::complex<double>;
// S and P convert between the two complex types by copying the parts, so a std:: column's time
// includes whatever this conversion costs on the way in and out.
StdComplex S(Complex z) { return {z.re, z.im}; }
Complex P(StdComplex z) { return {z.real(), z.imag()}; }

// Each loop iteration calls once per input; the table divides by "calls".
template <class Call>
void Loop(benchmark::State& state, size_t count, Call call)
{
    // The framework's iteration is one whole pass over the inputs, so the time it measures covers
    // count calls. With 1000 inputs, a pass of 20000 ns means 20 ns per call.
    for (auto _ : state) {
        for (size_t i = 0; i < count; i++) {
            auto r = call(i);
            // Marks the result as used. Without it the compiler could drop a call whose result
            // nobody reads, and the loop would time nothing.
            benchmark::DoNotOptimize(r);
        }
    }
    state.counters["calls"] = (double)count;
}

// One real-function call of a floor, on its recorded arguments, through
// the same libm as the library.
template <Real K>
inline double Call(double x, double y)
{
    // K is a template argument, so the choice falls at compile time and the timed loop holds just
    // the chosen call, with no branch or function pointer. Pow, Atan2 and Fmod read y; the other
    // kinds ignore it.
    if constexpr (K == Real::Sqrt) return libm::sqrt(x);
    if constexpr (K == Real::Log) return libm::log(x);
    if constexpr (K == Real::Exp) return libm::exp(x);
    if constexpr (K == Real::Pow) return libm::pow(x, y);
    if constexpr (K == Real::Atan2) return libm::atan2(x, y);
    if constexpr (K == Real::Sin) return libm::sin(x);
    if constexpr (K == Real::Cos) return libm::cos(x);
    if constexpr (K == Real::Tan) return libm::tan(x);
    if constexpr (K == Real::Sinh) return libm::sinh(x);
    if constexpr (K == Real::Cosh) return libm::cosh(x);
    if constexpr (K == Real::Tanh) return libm::tanh(x);
    if constexpr (K == Real::Floor) return libm::floor(x);
    if constexpr (K == Real::Fmod) return libm::fmod(x, y);
}

// x, made to wait for prev without changing it: x | (prev & 0), two
// one-cycle instructions the processor cannot skip or foresee.
inline double After(double x, double prev)
{
    // ANDing with the all-zero bits of 0.0 clears prev whatever it holds, and ORing that into x
    // leaves x bit for bit the same. Adding prev * 0 would not do: an infinite or NaN prev would
    // turn x into NaN. The asm overwrites prev, which is why it is an in-out operand; the caller's
    // variable is untouched because it was passed by value.
    double zero = 0;
    asm("andpd %[zero], %[prev]\n\torpd %[prev], %[x]"
        : [x] "+x"(x), [prev] "+x"(prev)
        : [zero] "x"(zero));
    return x;
}

// A floor: the calls K..., in order, unrolled. Their results are summed so
// that none can be dropped; the sum costs one addition per call.
//   Run: every call on its recorded arguments, free to overlap the others:
//        what the calls cost when nothing makes them wait.
//   RunChained: each call's first argument waits for the previous call's
//        result: what they cost one after the other, as in a formula whose
//        calls feed each other.
template <Real... K>
struct RealCalls {
    // How many doubles one input takes up in the flattened argument array. PolarPowCalls needs 2 +
    // 1 + 2 + 1 + 1 = 7. A fold over + with no operands does not compile, so a formula without
    // calls needs NoCalls instead of an empty RealCalls.
    static constexpr size_t arity = (Arity(K) + ...);
    static std::vector<Real> Kinds() { return {K...}; }
    static double Run(const double* a)
    {
        double sum = 0;
        // o is the offset of the next call's first argument. The comma fold runs left to right, so
        // it steps in the order of K: for LogCalls, Sqrt reads a[0], Log a[1] and Atan2 a[2] and
        // a[3].
        size_t o = 0;
        ((sum += Call<K>(a[o], Arity(K) == 2 ? a[o + 1] : 0), o += Arity(K)), ...);
        return sum;
    }
    static double RunChained(const double* a)
    {
        // prev starts at 0 for each input, so the chain links the calls of one input and does not
        // reach from one input to the next. Within a call just the first argument waits; the
        // second of a two-argument call is read as recorded.
        double sum = 0, prev = 0;
        size_t o = 0;
        ((prev = Call<K>(After(a[o], prev), Arity(K) == 2 ? a[o + 1] : 0), sum += prev,
          o += Arity(K)),
         ...);
        return sum;
    }
};

// Marks a row whose formula makes no real-function calls. It has no Run, RunChained or arity, so
// Register must leave out the floor and chain benchmarks at compile time.
struct NoCalls {
    static std::vector<Real> Kinds() { return {}; }
};

// Ends the program with status 1. Register calls it while benchmarks are still being registered,
// so a wrong floor stops the run before anything is timed.
void Fail(const std::string& why)
{
    fprintf(stderr, "bench: %s\n", why.c_str());
    exit(1);
}

// The compared functions are template arguments, not read from row, which lets each lambda below
// name its function directly. The benchmark names end in cx, c, std, floor and chain; PrintTable
// looks the results up by those same names.
template <CxFn Cx, CxFn C, CxFn Cxx, class Fl>
void Register(const MathCase& row)
{
    const InputSet& in = Inputs(row.inputs);
    const size_t n = in.z.size();
    const std::string base = std::string("math/") + row.key + "/";
    // The lambda runs long after Register has returned. It keeps a reference to the input set
    // itself, so the object that Inputs returns must outlive the benchmark run.
    benchmark::RegisterBenchmark((base + "cx").c_str(), [&in, n](benchmark::State& st) {
        Loop(st, n, [&in](size_t i) { return Cx(in.z[i], in.w[i]); });
    });
    // A null counterpart registers no benchmark, and its lambda, which would call a null pointer,
    // is not even instantiated.
    if constexpr (C != nullptr)
        benchmark::RegisterBenchmark((base + "c").c_str(), [&in, n](benchmark::State& st) {
            Loop(st, n, [&in](size_t i) { return C(in.z[i], in.w[i]); });
        });
    if constexpr (Cxx != nullptr)
        benchmark::RegisterBenchmark((base + "std").c_str(), [&in, n](benchmark::State& st) {
            Loop(st, n, [&in](size_t i) { return Cxx(in.z[i], in.w[i]); });
        });
    if constexpr (!std::is_same_v<Fl, NoCalls>) {
        std::string why;
        std::vector<double> args;
        if (!FloorArguments(row, &args, &why))
            Fail(why);
        // args is local to Register, so both this lambda and the chain one capture their own copy.
        // A reference would dangle by the time the benchmark runs.
        benchmark::RegisterBenchmark((base + "floor").c_str(), [args, n](benchmark::State& st) {
            const double* a = args.data();
            // Input i starts at i * arity: with LogCalls, which takes 4 doubles per input, input 3
            // starts at a[12]. This holds because FloorArguments stores the same number of doubles
            // for every input.
            Loop(st, n, [a](size_t i) { return Fl::Run(a + i * Fl::arity); });
        });
        benchmark::RegisterBenchmark((base + "chain").c_str(), [args, n](benchmark::State& st) {
            const double* a = args.data();
            Loop(st, n, [a](size_t i) { return Fl::RunChained(a + i * Fl::arity); });
        });
    }
}

// Fills the row's floor list from the same type Fl that Register times, so the list that gets
// checked and the calls that get timed cannot drift apart. Register's address carries the template
// arguments, so callers can start any row through one plain function pointer.
template <CxFn Cx, CxFn C, CxFn Cxx, class Fl>
MathCase Row(const char* key, const char* function, InputKind inputs, Formula formula,
             const char* cName, const char* cxxName, double tolerance = 1e-6)
{
    return {key, function, inputs, formula, Cx, C, cName, Cxx, cxxName,
            Fl::Kinds(), tolerance, Register<Cx, C, Cxx, Fl>};
}

// The compared functions, each as (z, w).
#define CX1(name) Complex Cx_##name(Complex z, Complex) { return cx_##name(z); }
#define C1(name) Complex C_##name(Complex z, Complex) { return c_##name(z); }
// The unnamed second parameter gives one-argument functions the CxFn signature, so that they fit
// the same template parameters and loops as pow.
#define STD1(name) Complex Std_##name(Complex z, Complex) { return P(std::name(S(z))); }
CX1(log) CX1(log10) CX1(exp) CX1(sqrt) CX1(sin) CX1(cos) CX1(tan) CX1(asin) CX1(atan)
CX1(sinh) CX1(cosh) CX1(tanh) CX1(asinh) CX1(acosh) CX1(atanh) CX1(proj) CX1(gamma)
C1(clog) C1(cexp) C1(csqrt) C1(csin) C1(ccos) C1(ctan) C1(casin) C1(cacos) C1(catan)
C1(csinh) C1(ccosh) C1(ctanh) C1(casinh) C1(cacosh) C1(catanh) C1(cproj)
STD1(log) STD1(log10) STD1(exp) STD1(sqrt) STD1(sin) STD1(cos) STD1(tan) STD1(asin)
STD1(acos) STD1(atan) STD1(sinh) STD1(cosh) STD1(tanh) STD1(asinh) STD1(acosh) STD1(atanh)
STD1(proj)
#ifdef CXNUM_HAVE_CLOG10
C1(clog10)
#define CLOG10 C_clog10
#else
#define CLOG10 nullptr
#endif
#undef CX1
#undef C1
#undef STD1

Complex Cx_pow(Complex z, Complex w) { return cx_pow(z, w); }
Complex C_cpow(Complex z, Complex w) { return c_cpow(z, w); }
Complex Std_pow(Complex z, Complex w) { return P(std::pow(S(z), S(w))); }
// Picks the std::pow overload with a double exponent and drops w.im, so it matches cx_pow just
// where w is real. The cx_pow.w_real row uses it.
Complex Std_pow_real(Complex z, Complex w) { return P(std::pow(S(z), w.re)); }

Complex Cx_acos(Complex z, Complex) { return cx_acos(z); }

// The C function is real, so z.im is ignored and the result's imaginary part is 0. It is a fair
// counterpart on real inputs alone, hence its use in the two cx_gamma.real rows.
Complex C_tgamma(Complex z, Complex) { return {c_tgamma(z.re), 0}; }

using enum Real;
using LogCalls = RealCalls<Sqrt, Log, Atan2>;
using ExpCalls = RealCalls<Exp, Cos, Sin>;
using PolarPowCalls = RealCalls<Atan2, Sqrt, Pow, Cos, Sin>;  // cx_pow, real exponent, off the axes
using SinCalls = RealCalls<Sin, Cosh, Cos, Sinh>;
using CosCalls = RealCalls<Cos, Cosh, Sin, Sinh>;
using SinhCalls = RealCalls<Cos, Sin, Exp, Exp>;  // e^z and e^-z from one exp pair and one sin/cos pair
using AsinCalls = RealCalls<Atan2, Sqrt, Pow, Cos, Sin, Sqrt, Log, Atan2>;

}  // namespace

const std::vector<MathCase>& MathCases()
{
    using K = InputKind;
    using F = Formula;
    static const std::vector<MathCase> rows = {
        Row<Cx_log, C_clog, Std_log, LogCalls>("cx_log", "cx_log", K::Plane, F::Log, "clog", "std::log"),
        Row<Cx_log10, CLOG10, Std_log10, RealCalls<Sqrt, Log, Atan2, Sqrt, Log, Atan2>>(
            "cx_log10", "cx_log10", K::Plane, F::Log10, "clog10", "std::log10"),
        Row<Cx_exp, C_cexp, Std_exp, ExpCalls>("cx_exp", "cx_exp", K::Plane, F::Exp, "cexp", "std::exp"),
        Row<Cx_pow, C_cpow, Std_pow, RealCalls<Sqrt, Log, Atan2, Exp, Cos, Sin>>(
            "cx_pow.w_complex", "cx_pow", K::PowComplex, F::Pow, "cpow", "std::pow"),
        Row<Cx_pow, C_cpow, Std_pow_real, PolarPowCalls>(
            "cx_pow.w_real", "cx_pow", K::PowReal, F::Pow, "cpow", "std::pow(z,double)"),
        Row<Cx_sqrt, C_csqrt, Std_sqrt, PolarPowCalls>("cx_sqrt", "cx_sqrt", K::Plane, F::Sqrt, "csqrt", "std::sqrt"),
        Row<Cx_sin, C_csin, Std_sin, SinCalls>("cx_sin", "cx_sin", K::Plane, F::Sin, "csin", "std::sin"),
        Row<Cx_cos, C_ccos, Std_cos, CosCalls>("cx_cos", "cx_cos", K::Plane, F::Cos, "ccos", "std::cos"),
        Row<Cx_tan, C_ctan, Std_tan, RealCalls<Sin, Cos, Cosh, Sinh>>(
            "cx_tan", "cx_tan", K::Plane, F::Tan, "ctan", "std::tan"),
        Row<Cx_asin, C_casin, Std_asin, AsinCalls>("cx_asin", "cx_asin", K::Plane, F::Asin, "casin", "std::asin"),
        Row<Cx_acos, C_cacos, Std_acos, AsinCalls>("cx_acos", "cx_acos", K::Plane, F::Acos, "cacos", "std::acos"),
        Row<Cx_atan, C_catan, Std_atan, LogCalls>("cx_atan", "cx_atan", K::Plane, F::Atan, "catan", "std::atan"),
        Row<Cx_sinh, C_csinh, Std_sinh, SinhCalls>("cx_sinh", "cx_sinh", K::Plane, F::Sinh, "csinh", "std::sinh"),
        Row<Cx_cosh, C_ccosh, Std_cosh, SinhCalls>("cx_cosh", "cx_cosh", K::Plane, F::Cosh, "ccosh", "std::cosh"),
        Row<Cx_tanh, C_ctanh, Std_tanh, SinhCalls>(
            "cx_tanh", "cx_tanh", K::Plane, F::Tanh, "ctanh", "std::tanh"),
        Row<Cx_asinh, C_casinh, Std_asinh, RealCalls<Atan2, Sqrt, Pow, Cos, Sin, Sqrt, Log, Atan2>>(
            "cx_asinh", "cx_asinh", K::Plane, F::Asinh, "casinh", "std::asinh"),
        Row<Cx_acosh, C_cacosh, Std_acosh,
            RealCalls<Atan2, Sqrt, Pow, Cos, Sin, Atan2, Sqrt, Pow, Cos, Sin, Sqrt, Log, Atan2>>(
            "cx_acosh", "cx_acosh", K::Plane, F::Acosh, "cacosh", "std::acosh"),
        Row<Cx_atanh, C_catanh, Std_atanh, LogCalls>("cx_atanh", "cx_atanh", K::Plane, F::Atanh, "catanh", "std::atanh"),
        Row<Cx_proj, C_cproj, Std_proj, NoCalls>("cx_proj", "cx_proj", K::Plane, F::Proj, "cproj", "std::proj"),
        // Windschitl's form: z^6, sinh(1/z), three square roots and z-th power, all through cx_pow
        Row<Cx_gamma, nullptr, nullptr,
            RealCalls<Atan2, Sqrt, Pow, Cos, Sin, Cos, Sin, Exp, Exp, Atan2, Sqrt, Pow, Cos, Sin,
                  Sqrt, Log, Atan2, Exp, Cos, Sin, Atan2, Sqrt, Pow, Cos, Sin>>(
            "cx_gamma.right", "cx_gamma", K::GammaRight, F::Gamma, "", ""),
        // reflection: the same through 1 - z, then sin(pi z)
        Row<Cx_gamma, nullptr, nullptr,
            RealCalls<Atan2, Sqrt, Pow, Cos, Sin, Cos, Sin, Exp, Exp, Atan2, Sqrt, Pow, Cos, Sin,
                  Sqrt, Log, Atan2, Exp, Cos, Sin, Atan2, Sqrt, Pow, Cos, Sin, Sin, Cosh, Cos, Sinh>>(
            "cx_gamma.left", "cx_gamma", K::GammaLeft, F::Gamma, "", ""),
        // on the real axis every cx_pow takes its theta = 0 shortcut: one pow each
        Row<Cx_gamma, C_tgamma, nullptr,
            RealCalls<Floor, Atan2, Pow, Cos, Sin, Exp, Exp, Atan2, Pow, Atan2, Pow, Atan2, Pow>>(
            "cx_gamma.real_right", "cx_gamma", K::GammaRealRight, F::Gamma, "tgamma", "", 0.01),
        Row<Cx_gamma, C_tgamma, nullptr,
            RealCalls<Floor, Floor, Atan2, Pow, Cos, Sin, Exp, Exp, Atan2, Pow, Atan2, Pow, Atan2, Pow, Sin,
                  Cosh, Cos, Sinh>>(
            "cx_gamma.real_left", "cx_gamma", K::GammaRealLeft, F::Gamma, "tgamma", "", 0.01),
    };
    return rows;
}

static std::string Describe(const std::vector<RealCall>& calls)
{
    // An empty list gives an empty string, which shows as [] in the message of FloorArguments.
    std::string s;
    for (const RealCall& c : calls)
        s += std::string(s.empty() ? "" : " ") + RealName(c.fn);
    return s;
}

bool FloorArguments(const MathCase& row, std::vector<double>* args, std::string* why)
{
    const InputSet& in = Inputs(row.inputs);
    // Earlier contents are dropped. After a failure *args still holds the arguments of the inputs
    // before the mismatch, so callers must not use it when the result is false.
    args->clear();
    std::vector<RealCall> calls;
    for (size_t i = 0; i < in.z.size(); i++) {
        calls.clear();
        TraceFormula(row.formula, {in.z[i].re, in.z[i].im}, {in.w[i].re, in.w[i].im}, &calls);
        // The lengths are compared first; the loop then runs only if they agree, which keeps
        // row.floor[k] in range.
        bool same = calls.size() == row.floor.size();
        for (size_t k = 0; same && k < calls.size(); k++)
            same = calls[k].fn == row.floor[k];
        if (!same) {
            // The floor holds bare kinds, so they are wrapped as calls with zero arguments to let
            // Describe print both lists alike.
            std::vector<RealCall> listed;
            for (Real fn : row.floor)
                listed.push_back({fn, 0, 0});
            *why = std::string(row.key) + ": input " + std::to_string(i) + " makes the calls [" +
                   Describe(calls) + "], the floor lists [" + Describe(listed) + "]";
            return false;
        }
        // The layout must match the way RealCalls steps through it: x for each call, and y only
        // after a two-argument one. A LogCalls row with n inputs yields 4n doubles.
        for (const RealCall& c : calls) {
            args->push_back(c.x);
            if (Arity(c.fn) == 2)
                args->push_back(c.y);
        }
    }
    return true;
}
