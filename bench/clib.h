// clib.h: the C library's C99 complex functions, called from C++ (where
// <complex.h> means std::complex) under names of their own. Each name is
// bound to the C library's symbol itself, with Complex in place of double
// complex: on x86-64 both are two doubles passed and returned in xmm0 and
// xmm1, so the call is the C library's own, with no wrapper in between.
//
//   Complex r = c_clog(z);   // calls clog
#ifndef CXNUM_BENCH_CLIB_H
#define CXNUM_BENCH_CLIB_H

#if !defined(__x86_64__)
#error "the C library's complex functions are bound by their x86-64 calling convention"
#endif

#include "complexmath/complexmath.h"

#define CXNUM_C(name) Complex c_##name(Complex z) __asm__(#name);

extern "C" {
CXNUM_C(clog)
#ifdef CXNUM_HAVE_CLOG10
CXNUM_C(clog10)
#endif
CXNUM_C(cexp)
CXNUM_C(csqrt)
CXNUM_C(csin)
CXNUM_C(ccos)
CXNUM_C(ctan)
CXNUM_C(casin)
CXNUM_C(cacos)
CXNUM_C(catan)
CXNUM_C(csinh)
CXNUM_C(ccosh)
CXNUM_C(ctanh)
CXNUM_C(casinh)
CXNUM_C(cacosh)
CXNUM_C(catanh)
CXNUM_C(cproj)
Complex c_cpow(Complex z, Complex w) __asm__("cpow");
double c_tgamma(double x) __asm__("tgamma");
}

#undef CXNUM_C

#endif
