/* clib_calls.c: the C library's C99 complex functions in the form of the
   side-by-side benchmark's direct calls (math_calls.h: operands and result
   as two doubles each, by pointer), the peer of each cx_ function on Linux:
   glibc's, built with the build's own flags, so that the 32-bit build
   times glibc's i386 functions.

     clib_csin(z, w, r);   // r = csin(z)

   C, not C++: here double complex is the C library's own type. */
#define _GNU_SOURCE /* clog10 */
#include <complex.h>
#include <math.h>

#define CLIB_ONE(name)                                                    \
    void clib_##name(const double* z, const double* w, double* r)         \
    {                                                                     \
        (void)w;                                                          \
        double complex v = name(CMPLX(z[0], z[1]));                       \
        r[0] = creal(v);                                                  \
        r[1] = cimag(v);                                                  \
    }

CLIB_ONE(clog)
CLIB_ONE(clog10)
CLIB_ONE(cexp)
CLIB_ONE(csqrt)
CLIB_ONE(csin)
CLIB_ONE(ccos)
CLIB_ONE(ctan)
CLIB_ONE(casin)
CLIB_ONE(cacos)
CLIB_ONE(catan)
CLIB_ONE(csinh)
CLIB_ONE(ccosh)
CLIB_ONE(ctanh)
CLIB_ONE(casinh)
CLIB_ONE(cacosh)
CLIB_ONE(catanh)
CLIB_ONE(cproj)

void clib_cpow(const double* z, const double* w, double* r)
{
    double complex v = cpow(CMPLX(z[0], z[1]), CMPLX(w[0], w[1]));
    r[0] = creal(v);
    r[1] = cimag(v);
}

void clib_cabs(const double* z, const double* w, double* r)
{
    (void)w;
    r[0] = cabs(CMPLX(z[0], z[1]));
    r[1] = 0;
}

void clib_carg(const double* z, const double* w, double* r)
{
    (void)w;
    r[0] = carg(CMPLX(z[0], z[1]));
    r[1] = 0;
}

/* Gamma on the real axis only: the real part's Gamma */
void clib_tgamma(const double* z, const double* w, double* r)
{
    (void)w;
    r[0] = tgamma(z[0]);
    r[1] = 0;
}
