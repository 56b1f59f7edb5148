/* clib.c: the C library's C99 complex functions for accuracy_probe.
 *
 *   double out[2];
 *   if (clib_call("asin", 2.0, 0.0, 0.0, 0.0, out)) ...   // casin(2 + 0i)
 *
 * Written in C so that the inputs reach the C library as C99 complex values
 * built with CMPLX, signed zeros intact, and the results come back part by
 * part. Returns 0 where the C library has no counterpart for the input.
 */
#define _GNU_SOURCE /* clog10 is a GNU extension */
#include <complex.h>
#include <math.h>
#include <string.h>

int clib_call(const char *fn, double a, double b, double c, double d, double out[2])
{
    double complex z = CMPLX(a, b), r;

    /* Real-valued counterparts and the real-only Gamma. */
    if (strcmp(fn, "abs") == 0) {
        out[0] = cabs(z), out[1] = 0;
        return 1;
    }
    if (strcmp(fn, "arg") == 0) {
        out[0] = carg(z), out[1] = 0;
        return 1;
    }
    if (strcmp(fn, "gamma") == 0) {
        if (b != 0 || isnan(b))
            return 0; /* the C library has no complex Gamma */
        out[0] = tgamma(a), out[1] = 0;
        return 1;
    }

    if (strcmp(fn, "log") == 0) r = clog(z);
#ifdef __GLIBC__
    else if (strcmp(fn, "log10") == 0) r = clog10(z);
#endif
    else if (strcmp(fn, "exp") == 0) r = cexp(z);
    else if (strcmp(fn, "pow") == 0) r = cpow(z, CMPLX(c, d));
    else if (strcmp(fn, "mul") == 0) r = z * CMPLX(c, d); /* with C99's rules for inf and NaN */
    else if (strcmp(fn, "div") == 0) r = z / CMPLX(c, d); /* the compiler's scaled quotient */
    else if (strcmp(fn, "sqrt") == 0) r = csqrt(z);
    else if (strcmp(fn, "sin") == 0) r = csin(z);
    else if (strcmp(fn, "cos") == 0) r = ccos(z);
    else if (strcmp(fn, "tan") == 0) r = ctan(z);
    else if (strcmp(fn, "asin") == 0) r = casin(z);
    else if (strcmp(fn, "acos") == 0) r = cacos(z);
    else if (strcmp(fn, "atan") == 0) r = catan(z);
    else if (strcmp(fn, "sinh") == 0) r = csinh(z);
    else if (strcmp(fn, "cosh") == 0) r = ccosh(z);
    else if (strcmp(fn, "tanh") == 0) r = ctanh(z);
    else if (strcmp(fn, "asinh") == 0) r = casinh(z);
    else if (strcmp(fn, "acosh") == 0) r = cacosh(z);
    else if (strcmp(fn, "atanh") == 0) r = catanh(z);
    else if (strcmp(fn, "proj") == 0) r = cproj(z);
    else return 0; /* polar: no C99 counterpart */

    out[0] = creal(r), out[1] = cimag(r);
    return 1;
}
