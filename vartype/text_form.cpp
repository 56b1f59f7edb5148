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

// The fixed texts of infinities and NaN, which C libraries write each their own way.
[[gnu::noinline]] static size_t FormatSpecial(char* out, double x)
{
    const char* text = isnan(x) ? "nan" : x < 0 ? "-inf" : "inf";
    size_t n = strlen(text);
    memcpy(out, text, n + 1);
    return n;
}

// Where the n characters at s end in a two-digit exponent, e+dd, a third digit
// goes in front of the two, as the runtime's text has it, and the length
// grows by one; the terminator is the caller's to write.
[[gnu::always_inline]] static inline size_t WidenExponent(char* s, size_t n)
{
    if (n < 4 || s[n - 4] != 'e')
        return n;
    s[n] = s[n - 1];
    s[n - 1] = s[n - 2];
    s[n - 2] = '0';
    return n + 1;
}

// Writes the text of x at out, its exponent widened to three digits (the
// most a double's has), and returns its length. Everything is written in
// place: the "%g" call is most of the work, and the text is moved as little
// as it can be.
[[gnu::always_inline]] static inline size_t FormatReal(char* out, double x)
{
    if (!isfinite(x))
        return FormatSpecial(out, x);
    size_t n = WidenExponent(out, (size_t)FORMAT_G(out, PART_TEXT + 1, "%g", x));
    out[n] = '\0';
    return n;
}

// The imaginary part's number at out, n characters, becomes its text: the i
// after the significant digits and before the exponent, which is then the
// last five characters, e+ddd.
static void MarkImaginary(char* out, size_t n)
{
    if (n >= 5 && out[n - 5] == 'e') {
        char* e = out + n - 5;
        e[6] = '\0';
        e[5] = e[4];
        e[4] = e[3];
        e[3] = e[2];
        e[2] = e[1];
        e[1] = e[0];
        e[0] = 'i';
        return;
    }
    out[n] = 'i';
    out[n + 1] = '\0';
}

// Both parts nonzero and finite: one "%g%+g" call writes both numbers, the
// second with its sign, which is the "+" a positive imaginary part gets; then
// each exponent is widened and the i put before the second one's.
static void FormatBoth(char* text, Complex z)
{
    size_t n = (size_t)FORMAT_G(text, COMPLEX_TEXT_MAX + 1, "%g%+g", z.re, z.im);
    size_t p = 1;  // the second number starts at the first sign not an exponent's
    while ((text[p] != '+' && text[p] != '-') || text[p - 1] == 'e')
        p++;
    char im[PART_TEXT + 4];
    size_t m = n - p;
    memcpy(im, text + p, m + 1);
    m = WidenExponent(im, m);
    im[m] = '\0';
    p = WidenExponent(text, p);
    memcpy(text + p, im, m + 1);
    MarkImaginary(text + p, m);
}

void FormatComplex(char* text, Complex z)
{
    if (z.re == 0.0 && z.im == 0.0) {
        memcpy(text, "0", 2);  // "%g" of +0.0, whatever the signs of the zeros
        return;
    }
    if (z.re != 0.0 && z.im != 0.0 && isfinite(z.re) && isfinite(z.im))
        return FormatBoth(text, z);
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
