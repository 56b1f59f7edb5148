// cases.h: what the math benchmarks compare, one row per cx_ function and
// kind of input: the cx_ function, its C library and std::complex
// counterparts, and its floor, the real-function calls its formula makes.
//
//   for (const MathCase& c : MathCases()) c.registerBenchmarks(c);
//
// A floor lists the calls in the order the formula makes them; its
// arguments come from the traced copy of the library (trace.h), and
// FloorArguments refuses a floor that does not match the formula on every
// input of its row.
#ifndef CXNUM_BENCH_CASES_H
#define CXNUM_BENCH_CASES_H

#include <string>
#include <vector>

#include "complexmath/complexmath.h"
#include "inputs.h"
#include "trace.h"

// Every compared function takes (z, w); the one-argument ones ignore w.
typedef Complex (*CxFn)(Complex z, Complex w);

struct MathCase {
    const char* key;        // benchmark name part: "cx_pow.w_complex"
    const char* function;   // "cx_pow"
    InputKind inputs;
    Formula formula;
    CxFn cx;
    CxFn c;                 // null: the C library has no counterpart
    const char* cName;      // "cpow", "tgamma"
    CxFn cxx;               // null: std::complex has no counterpart
    const char* cxxName;    // "std::pow"
    std::vector<Real> floor;  // empty: the formula makes no real-function call
    double tolerance;       // relative agreement expected with the counterparts
    void (*registerBenchmarks)(const MathCase& row);
};

const std::vector<MathCase>& MathCases();

// The floor's arguments for every input of the row, flattened in call
// order into *args. False, with the reason in *why, if the formula makes
// other calls than the floor lists on some input.
bool FloorArguments(const MathCase& row, std::vector<double>* args, std::string* why);

#endif
