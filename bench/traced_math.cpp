// traced_math.cpp: a second copy of the math library, compiled from its own
// sources with a libm that records every real-function call. The benchmark
// floors take their call lists and arguments from here, so they follow the
// formulas as they are, not as someone remembered them.
//
// How: the sources are included inside namespace traced, after a libm of the
// same name has been declared there and the real libm.h has been marked as
// already included. Everything the sources define (Complex, the cx_ functions,
// their helpers) becomes traced::..., so nothing clashes with the real
// library linked into the same program, and no inline function has two
// definitions. Built as part of bench_support; see trace.h for the interface.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>  // before the namespace, where the sources would include it
#endif

#include "trace.h"

static std::vector<RealCall>* traceSink;

static void Record(Real fn, double x, double y = 0)
{
    if (traceSink != nullptr)
        traceSink->push_back({fn, x, y});
}

#define CXNUM_LIBM_H  // the real libm.h must add nothing inside the namespace

namespace traced {
namespace libm {
inline double sqrt(double x) { Record(Real::Sqrt, x); return std::sqrt(x); }
inline double log(double x) { Record(Real::Log, x); return std::log(x); }
inline double exp(double x) { Record(Real::Exp, x); return std::exp(x); }
inline double pow(double x, double y) { Record(Real::Pow, x, y); return std::pow(x, y); }
inline double atan2(double y, double x) { Record(Real::Atan2, y, x); return std::atan2(y, x); }
inline double sin(double x) { Record(Real::Sin, x); return std::sin(x); }
inline double cos(double x) { Record(Real::Cos, x); return std::cos(x); }
inline double tan(double x) { Record(Real::Tan, x); return std::tan(x); }
inline double sinh(double x) { Record(Real::Sinh, x); return std::sinh(x); }
inline double cosh(double x) { Record(Real::Cosh, x); return std::cosh(x); }
inline double tanh(double x) { Record(Real::Tanh, x); return std::tanh(x); }
inline double floor(double x) { Record(Real::Floor, x); return std::floor(x); }
inline double fmod(double x, double y) { Record(Real::Fmod, x, y); return std::fmod(x, y); }
inline double fabs(double x) { return std::fabs(x); }
inline bool isfinite(double x) { return std::isfinite(x); }
inline bool isnan(double x) { return std::isnan(x); }
inline bool isinf(double x) { return std::isinf(x); }
}  // namespace libm

#include "../complexmath/wide.cpp"
#include "../complexmath/arithmetic.cpp"
#include "../complexmath/exp_log.cpp"
#include "../complexmath/circular.cpp"
#include "../complexmath/inverse.cpp"
#include "../complexmath/gamma.cpp"
}  // namespace traced

const char* RealName(Real fn)
{
    static const char* const names[] = {"sqrt", "log", "exp", "pow", "atan2", "sin", "cos",
                                        "tan", "sinh", "cosh", "tanh", "floor", "fmod"};
    return names[static_cast<int>(fn)];
}

static traced::Complex In(Parts p) { return {p.re, p.im}; }

static traced::Complex Evaluate(Formula formula, traced::Complex z, traced::Complex w)
{
    using namespace traced;
    switch (formula) {
    case Formula::Log: return cx_log(z);
    case Formula::Log10: return cx_log10(z);
    case Formula::Exp: return cx_exp(z);
    case Formula::Pow: return cx_pow(z, w);
    case Formula::Sqrt: return cx_sqrt(z);
    case Formula::Sin: return cx_sin(z);
    case Formula::Cos: return cx_cos(z);
    case Formula::Tan: return cx_tan(z);
    case Formula::Asin: return cx_asin(z);
    case Formula::Acos: return cx_acos(z);
    case Formula::Atan: return cx_atan(z);
    case Formula::Sinh: return cx_sinh(z);
    case Formula::Cosh: return cx_cosh(z);
    case Formula::Tanh: return cx_tanh(z);
    case Formula::Asinh: return cx_asinh(z);
    case Formula::Acosh: return cx_acosh(z);
    case Formula::Atanh: return cx_atanh(z);
    case Formula::Proj: return cx_proj(z);
    case Formula::Gamma: return cx_gamma(z);
    }
    return {};
}

Parts TraceFormula(Formula formula, Parts z, Parts w, std::vector<RealCall>* calls)
{
    traceSink = calls;
    traced::Complex r = Evaluate(formula, In(z), In(w));
    traceSink = nullptr;
    return {r.re, r.im};
}
