// trace.h: the real-function calls a cx_ formula makes, recorded from the
// library's own sources (traced_math.cpp) so that each benchmark "floor"
// replays exactly those calls on exactly those arguments.
//
//   std::vector<RealCall> calls;
//   Parts r = TraceFormula(Formula::Log, {3, 4}, {}, &calls);
//   // calls: sqrt(25), log(5), atan2(4, 3); r is cx_log(3 + 4i) bit for bit
//
// The interface uses its own pair type: the traced copy has a Complex of its
// own, in its own namespace, so that it can sit beside the real library.
#ifndef CXNUM_BENCH_TRACE_H
#define CXNUM_BENCH_TRACE_H

#include <stddef.h>

#include <vector>

// The real functions the formulas are built from (complexmath/libm.h).
// The classifications (isfinite, isnan, isinf) are not calls and are not
// recorded.
enum class Real : unsigned char { Sqrt, Log, Exp, Pow, Atan2, Sin, Cos, Tan, Sinh, Cosh, Tanh, Floor, Fmod };

constexpr size_t Arity(Real fn) { return fn == Real::Pow || fn == Real::Atan2 || fn == Real::Fmod ? 2 : 1; }
const char* RealName(Real fn);

struct RealCall {
    Real fn;
    double x, y;  // y only for the two-argument functions
};

// Every function the benchmarks time; Acos is the script's arccosine,
// pi/2 - cx_asin part by part, as the dispatcher forms it.
enum class Formula {
    Log, Log10, Exp, Pow, Sqrt, Sin, Cos, Tan, Asin, Acos, Atan,
    Sinh, Cosh, Tanh, Asinh, Acosh, Atanh, Proj, Gamma
};

struct Parts {
    double re, im;
};

// Runs the formula from the traced copy of the library on z (and w, the
// exponent of Pow), appending each real-function call to *calls.
Parts TraceFormula(Formula formula, Parts z, Parts w, std::vector<RealCall>* calls);

#endif
