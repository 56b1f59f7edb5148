// versus.h: two builds of the math library side by side in one program, so
// that one run times each cx_ function as it is now and as it was at an
// earlier commit, on the same inputs (versus_main.cpp).
//
//   const VersusFn* now = VersusNow(), *before = VersusBefore();
//   VersusParts r = now[(int)VersusFunction::Log]({3, 4}, {});
//
// Each build is the library's sources compiled into one unit inside a
// namespace of its own, with the same flags, and reached through a table of
// plain functions: both sides pay the same call.
#ifndef CXNUM_BENCH_VERSUS_H
#define CXNUM_BENCH_VERSUS_H

struct VersusParts {
    double re, im;
};

typedef VersusParts (*VersusFn)(VersusParts z, VersusParts w);

// The table's order; Mul and Div are the product and quotient behind the
// script operators.
enum class VersusFunction {
    Log, Log10, Exp, Pow, Sqrt, Sin, Cos, Tan, Asin, Acos, Atan, Sinh, Cosh, Tanh,
    Asinh, Acosh, Atanh, Proj, Gamma, Abs, Mul, Div, Count
};

const VersusFn* VersusNow();
const VersusFn* VersusBefore();
const char* VersusBaseline();  // the earlier commit, as it was given to the build

#endif
