// text_form.cpp: the text form of a complex value.
//
//   1 + 2i -> "1+2i"      0 - 1i -> "-1i"     1e20i -> "1ie+020"
//   1e6    -> "1e+006"    -0 - 0i -> "0"      2.5 + 1e-5i -> "2.5+1ie-005"
//
// Numbers are "%g" texts with the exponent widened to at least three digits;
// the i stands after the significant digits, before the exponent. Infinities
// and NaN have fixed texts of their own, since C libraries disagree on them.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "vartype.h"

// One "%g" on every build. In the DLL it is mingw's own C99 printf, which
// rounds the exact binary value as glibc does (1.015625 -> 1.01562); msvcrt's
// rounds some such ties the other way and writes 1e+006 and 1.#INF.
#if defined(_WIN32)
#define FORMAT_G __mingw_snprintf
#else
#define FORMAT_G snprintf
#endif

// The longest text of one part: a negative number with six significant
// digits and a three-digit exponent, "-1.23457e+100".
enum { PART_TEXT = 13 };

// Writes the text of x at out, its exponent widened to at least three digits,
// and returns its length. Everything is written in place: the "%g" call is
// most of the work, and the text is moved as little as it can be.
static size_t FormatReal(char* out, double x)
{
    if (isnan(x)) {
        memcpy(out, "nan", 4);
        return 3;
    }
    if (isinf(x)) {
        memcpy(out, x < 0 ? "-inf" : "inf", x < 0 ? 5 : 4);
        return x < 0 ? 4 : 3;
    }
    size_t n = (size_t)FORMAT_G(out, PART_TEXT + 1, "%g", x);
    if (n >= 4 && out[n - 4] == 'e') {  // e+dd: a third digit in front of the two
        out[n + 1] = '\0';
        out[n] = out[n - 1];
        out[n - 1] = out[n - 2];
        out[n - 2] = '0';
        n++;
    }
    return n;
}

// The imaginary part's number at out, n characters, becomes its text: the i
// after the significant digits and before the exponent (e+ddd is the last
// five characters when there is one).
static void MarkImaginary(char* out, size_t n)
{
    char* e = n >= 5 && out[n - 5] == 'e' ? out + n - 5 : nullptr;
    if (e == nullptr) {
        out[n] = 'i';
        out[n + 1] = '\0';
        return;
    }
    size_t exponent = (size_t)(out + n - e);
    memmove(e + 1, e, exponent + 1);
    *e = 'i';
}

void FormatComplex(char* text, Complex z)
{
    if (z.re == 0.0 && z.im == 0.0) {
        memcpy(text, "0", 2);  // "%g" of +0.0, whatever the signs of the zeros
        return;
    }
    char* end = text;
    *end = '\0';
    if (z.re != 0.0)
        end += FormatReal(end, z.re);
    if (z.im != 0.0) {
        if (z.re != 0.0 && z.im > 0)
            *end++ = '+';
        MarkImaginary(end, FormatReal(end, z.im));
    }
}
