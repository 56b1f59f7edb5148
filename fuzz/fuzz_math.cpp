// fuzz_math: any two Complex values through every cx_ function.
//
//   build/fuzz/fuzz/fuzz_math fuzz/corpus/math -max_total_time=60
//
// Every function returns (no trap, no undefined behaviour, no hang), and
// the invariants that are cheap to state hold: bit for bit, projection
// keeps all but doubly infinite values and conjugating twice is the
// identity; up to NaN payloads, the square root is the power 0.5, the common logarithm is the full
// quotient by log 10, the real shortcuts of tan and tanh, the operators are
// the library's product and quotient, Gamma's integers are exact.
#include <math.h>
#include <string.h>

#include "fuzz_host.h"

static bool Same(const Complex& a, const Complex& b) { return memcmp(&a, &b, sizeof a) == 0; }

// Equal bits, or NaN in both: the compiler may commute an operation whose
// operands are both NaN, and which payload survives is then not ours to fix.
static bool SamePart(double a, double b) { return memcmp(&a, &b, sizeof a) == 0 || (isnan(a) && isnan(b)); }
static bool Equal(const Complex& a, const Complex& b) { return SamePart(a.re, b.re) && SamePart(a.im, b.im); }

static bool PositiveZero(double x) { return x == 0 && !signbit(x); }

static Complex (*const unary[])(Complex) = {
    cx_conj, cx_log,  cx_log10, cx_exp,  cx_sqrt,  cx_sin,   cx_cos,   cx_tan,  cx_asin,
    cx_atan, cx_sinh, cx_cosh,  cx_tanh, cx_asinh, cx_acosh, cx_atanh, cx_proj, cx_gamma,
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char bytes[32] = {0};
    memcpy(bytes, data, size < 32 ? size : 32);
    Complex z, w;
    memcpy(&z, bytes, sizeof z);
    memcpy(&w, bytes + 16, sizeof w);

    for (auto f : unary) {
        f(z);
        f(w);
    }
    cx_pow(z, w);
    cx_logbase(z, w);
    cx_abs(z);
    cx_arg(z);
    cx_polar(z.re, z.im);

    Complex p = cx_proj(z);
    if (isinf(z.re) && isinf(z.im))
        REQUIRE(p.re == INFINITY && PositiveZero(p.im));
    else
        REQUIRE(Same(p, z));
    REQUIRE(Same(cx_conj(cx_conj(z)), z));
    REQUIRE(Equal(cx_sqrt(z), cx_pow(z, {0.5, 0})));
    REQUIRE(Equal(cx_log10(z), cx_div(cx_log(z), cx_log({10, 0}))));
    if (z.im == 0) {
        Complex t = cx_tan(z), h = cx_tanh(z);
        double tr = tan(z.re), hr = tanh(z.re);
        REQUIRE(PositiveZero(t.im) && SamePart(t.re, tr));
        REQUIRE(PositiveZero(h.im) && SamePart(h.re, hr));
    }
    if (z.im == 0 && z.re == floor(z.re) && z.re > 0 && z.re < 170) {
        double factorial = 1;
        for (int k = 1; k < z.re; k++)
            factorial *= k;
        Complex g = cx_gamma(z);
        REQUIRE(g.re == factorial && PositiveZero(g.im));
    }

    // The operators compute in place with the library's own arithmetic.
    FuzzHost host;
    static const struct {
        OperatorHandler handler;
        Complex (*fn)(Complex, Complex);
    } arithmetic[] = {{AddTo, cx_add}, {SubFrom, cx_sub}, {MulBy, cx_mul}, {DivBy, cx_div}};
    for (const auto& op : arithmetic) {
        Complex left = z;
        op.handler(&left, &w);
        Complex want = op.fn(z, w);
        REQUIRE(Equal(left, want));
        REQUIRE(host.table.resultType == FUZZ_COMPLEX);
    }
    return 0;
}
