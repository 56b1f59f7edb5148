// math_calls.cpp: the table of math_calls.h for the math library whose
// complexmath.h is first on the include path. CXNUM_MATH_DERIVED_ACOS
// marks a library without cx_acos, whose arccosine the dispatcher derived
// from cx_asin; the table derives it the same way.
#include "math_calls.h"

#include <string.h>

#include "complexmath/complexmath.h"

namespace {

static_assert(sizeof(Complex) == sizeof(MathParts), "a complex value is two doubles");

// One 16-byte copy, as the plug-in's handlers copy a value in.
Complex In(const MathParts* p)
{
    Complex z;
    memcpy(&z, p, sizeof z);
    return z;
}

void Out(Complex z, MathParts* r)
{
    r->re = z.re;
    r->im = z.im;
}

#define CXNUM_MATH_ONE(name) \
    void M_##name(const MathParts* z, const MathParts*, MathParts* r) { Out(cx_##name(In(z)), r); }
#define CXNUM_MATH_TWO(name) \
    void M_##name(const MathParts* z, const MathParts* w, MathParts* r) { Out(cx_##name(In(z), In(w)), r); }
#define CXNUM_MATH_REAL(name) \
    void M_##name(const MathParts* z, const MathParts*, MathParts* r) { *r = {cx_##name(In(z)), 0}; }
#define CXNUM_MATH_REALS(name) \
    void M_##name(const MathParts* z, const MathParts*, MathParts* r) { Out(cx_##name(z->re, z->im), r); }

CXNUM_MATH_TWO(add) CXNUM_MATH_TWO(sub) CXNUM_MATH_TWO(mul) CXNUM_MATH_TWO(div)
CXNUM_MATH_REALS(make) CXNUM_MATH_REALS(polar)
CXNUM_MATH_REAL(abs) CXNUM_MATH_REAL(arg) CXNUM_MATH_ONE(conj) CXNUM_MATH_REAL(re) CXNUM_MATH_REAL(im)
CXNUM_MATH_ONE(log) CXNUM_MATH_TWO(logbase) CXNUM_MATH_ONE(log10) CXNUM_MATH_ONE(exp)
CXNUM_MATH_TWO(pow) CXNUM_MATH_ONE(sqrt)
CXNUM_MATH_ONE(sin) CXNUM_MATH_ONE(cos) CXNUM_MATH_ONE(tan) CXNUM_MATH_ONE(asin)
CXNUM_MATH_ONE(atan) CXNUM_MATH_ONE(sinh) CXNUM_MATH_ONE(cosh) CXNUM_MATH_ONE(tanh)
CXNUM_MATH_ONE(asinh) CXNUM_MATH_ONE(acosh) CXNUM_MATH_ONE(atanh)
CXNUM_MATH_ONE(proj) CXNUM_MATH_ONE(gamma)

void M_acos(const MathParts* z, const MathParts*, MathParts* r)
{
#ifdef CXNUM_MATH_DERIVED_ACOS
    Complex a = cx_asin(In(z));
    *r = {1.5707963267948966 - a.re, 0.0 - a.im};
#else
    Out(cx_acos(In(z)), r);
#endif
}

const MathCall calls[] = {
    M_add,  M_sub,   M_mul,   M_div,     M_make,  M_polar, M_abs,   M_arg,
    M_conj, M_re,    M_im,    M_log,     M_logbase, M_log10, M_exp, M_pow,
    M_sqrt, M_sin,   M_cos,   M_tan,     M_asin,  M_acos,  M_atan,  M_sinh,
    M_cosh, M_tanh,  M_asinh, M_acosh,   M_atanh, M_proj,  M_gamma,
};
static_assert(sizeof calls / sizeof calls[0] == MATH_FUNCTIONS, "one call per function of the table");

}  // namespace

extern "C" __attribute__((visibility("default"))) const MathCall* cxnum_math_calls(int* count)
{
    *count = MATH_FUNCTIONS;
    return calls;
}
