// math_calls.h: one build's math library reached through a table of plain
// functions, so that the side-by-side benchmark calls the cx_ functions of
// two commits directly, at the same cost on both sides. math_calls.cpp is
// compiled against each commit's complexmath.h and linked with that build's
// libcxmath.a into a shared library of its own (bench/CMakeLists.txt):
//
//   int count;
//   const MathCall* calls = cxnum_math_calls(&count);   // dlsym'd from the library
//   MathParts z = {3, 4}, r;
//   calls[MATH_LOG](&z, &z, &r);                         // r = cx_log(3 + 4i)
//
// Real arguments and results travel as a real part: cx_abs gives {|z|, 0},
// cx_make(re, im) and cx_polar(r, theta) take z's two parts. Operands go
// by pointer and are copied whole, the result part by part, so that no
// 16-byte load of the table's own meets two 8-byte stores: on a 32-bit
// build such a load waits some ten cycles for the stores, a cost of the
// table and not of the library.
#ifndef CXNUM_BENCH_MATH_CALLS_H
#define CXNUM_BENCH_MATH_CALLS_H

struct MathParts {
    double re, im;
};

typedef void (*MathCall)(const MathParts* z, const MathParts* w, MathParts* result);

// The table's order.
enum MathFunction {
    MATH_ADD, MATH_SUB, MATH_MUL, MATH_DIV, MATH_MAKE, MATH_POLAR, MATH_ABS, MATH_ARG,
    MATH_CONJ, MATH_RE, MATH_IM, MATH_LOG, MATH_LOGBASE, MATH_LOG10, MATH_EXP, MATH_POW,
    MATH_SQRT, MATH_SIN, MATH_COS, MATH_TAN, MATH_ASIN, MATH_ACOS, MATH_ATAN, MATH_SINH,
    MATH_COSH, MATH_TANH, MATH_ASINH, MATH_ACOSH, MATH_ATANH, MATH_PROJ, MATH_GAMMA,
    MATH_FUNCTIONS
};

// The entry's name in the library.
#define CXNUM_MATH_CALLS "cxnum_math_calls"
typedef const MathCall* (*MathCallsFn)(int* count);

#endif
