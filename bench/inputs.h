// inputs.h: the fixed, varied arguments every benchmark cycles through, so
// that no call sees one constant the compiler could fold and the real
// functions meet realistic arguments, not one fast path.
//
//   const InputSet& in = Inputs(InputKind::Plane);
//   for (size_t i = 0; i < in.z.size(); i++) use(cx_log(in.z[i]));
//
// The values come from a fixed-seed generator: the same on every run and
// machine, so runs compare.
#ifndef CXNUM_BENCH_INPUTS_H
#define CXNUM_BENCH_INPUTS_H

#include <stddef.h>

#include <vector>

#include "complexmath/complexmath.h"

enum { INPUT_COUNT = 256 };  // a power of two: the host's argument cursor wraps with a mask

enum class InputKind {
    Plane,          // |re|, |im| <= 4, off the bands by the axes where atan and atanh are careful
    PowComplex,     // base |re|, |im| <= 4; exponent |re|, |im| <= 2
    PowReal,        // base |re|, |im| <= 4; exponent real, |c| <= 3
    GammaRight,     // 0.5 <= re <= 8, |im| <= 6
    GammaLeft,      // -6 <= re < 0.5, |im| <= 6
    GammaRealRight, // real, 0.5 <= x <= 20, not integral
    GammaRealLeft,  // real, -8 <= x < 0.5, not integral
    Text,           // parts +-[1, 10) x 10^e, e in -6..7: fixed and exponent forms
};

struct InputSet {
    const char* label;     // for the table
    std::vector<Complex> z;
    std::vector<Complex> w;  // the exponents of the Pow kinds, else 0 + 0i
};

const InputSet& Inputs(InputKind kind);

#endif
