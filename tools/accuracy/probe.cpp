// probe.cpp: accuracy_probe, the cx_ functions and their C library
// counterparts evaluated on the same exact inputs, for accuracy.py.
//
//   printf 'sqrt -0x1p+2 0x0p+0\npow -0x1p+3 0x0p+0 0x1.5555555555555p-2 0x0p+0\n' |
//       build/native/tools/accuracy/accuracy_probe
//
// Reads one case a line, "FUNCTION A B [C D]", the numbers as hex floats
// (%a) so that every input bit arrives: z = A + Bi, and for pow the exponent
// w = C + Di, for mul and div (the script operators * and /) the second
// operand w = C + Di; polar takes the modulus A and the angle B. Prints a line
// "LRE LIM CRE CIM" a case: this library's result and the C library's, as
// hex floats, with "- -" where the C library has no counterpart (polar;
// gamma off the real axis). Real-valued functions (abs, arg) print 0 as
// their imaginary part. An unknown function name ends the run with status 2.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "complexmath/complexmath.h"

extern "C" int clib_call(const char* fn, double a, double b, double c, double d, double out[2]);

namespace {

struct Unary {
    const char* name;
    Complex (*fn)(Complex);
};

const Unary kUnary[] = {
    {"log", cx_log},     {"log10", cx_log10}, {"exp", cx_exp},     {"sqrt", cx_sqrt},
    {"sin", cx_sin},     {"cos", cx_cos},     {"tan", cx_tan},     {"asin", cx_asin},
    {"acos", cx_acos},   {"atan", cx_atan},   {"sinh", cx_sinh},   {"cosh", cx_cosh},
    {"tanh", cx_tanh},   {"asinh", cx_asinh}, {"acosh", cx_acosh}, {"atanh", cx_atanh},
    {"proj", cx_proj},   {"gamma", cx_gamma},
};

// This library's result; false for an unknown function name.
bool library_call(const char* fn, double a, double b, double c, double d, Complex* out)
{
    Complex z = {a, b};
    for (const Unary& u : kUnary) {
        if (std::strcmp(fn, u.name) == 0) {
            *out = u.fn(z);
            return true;
        }
    }
    if (std::strcmp(fn, "pow") == 0)
        *out = cx_pow(z, Complex{c, d});
    else if (std::strcmp(fn, "mul") == 0)
        *out = cx_mul(z, Complex{c, d});
    else if (std::strcmp(fn, "div") == 0)
        *out = cx_div(z, Complex{c, d});
    else if (std::strcmp(fn, "abs") == 0)
        *out = {cx_abs(z), 0};
    else if (std::strcmp(fn, "arg") == 0)
        *out = {cx_arg(z), 0};
    else if (std::strcmp(fn, "polar") == 0)
        *out = cx_polar(a, b);
    else
        return false;
    return true;
}

}  // namespace

int main()
{
    char line[512];
    long number = 0;
    while (std::fgets(line, sizeof line, stdin)) {
        ++number;
        char fn[32];
        char x[4][64] = {"0", "0", "0", "0"};
        int n = std::sscanf(line, "%31s %63s %63s %63s %63s", fn, x[0], x[1], x[2], x[3]);
        if (n < 1)
            continue;  // blank line
        if (n < 3) {
            std::fprintf(stderr, "accuracy_probe: line %ld: need FUNCTION A B [C D]\n", number);
            return 2;
        }
        // strtod reads hex floats, inf and nan, and keeps the sign of a zero.
        double v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = std::strtod(x[i], nullptr);

        Complex lib;
        if (!library_call(fn, v[0], v[1], v[2], v[3], &lib)) {
            std::fprintf(stderr, "accuracy_probe: line %ld: unknown function '%s'\n", number, fn);
            return 2;
        }
        double c[2];
        if (clib_call(fn, v[0], v[1], v[2], v[3], c))
            std::printf("%a %a %a %a\n", lib.re, lib.im, c[0], c[1]);
        else
            std::printf("%a %a - -\n", lib.re, lib.im);
    }
    return 0;
}
