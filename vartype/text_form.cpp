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

enum { PART_TEXT = 32 };

// One "%g" on every build. In the DLL it is mingw's own C99 printf, which
// rounds the exact binary value as glibc does (1.015625 -> 1.01562); msvcrt's
// rounds some such ties the other way and writes 1e+006 and 1.#INF.
#if defined(_WIN32)
#define FORMAT_G __mingw_snprintf
#else
#define FORMAT_G snprintf
#endif

static void FormatReal(char* out, double x)
{
    if (isnan(x)) {
        strcpy(out, "nan");
        return;
    }
    if (isinf(x)) {
        strcpy(out, x < 0 ? "-inf" : "inf");
        return;
    }
    char g[PART_TEXT];
    FORMAT_G(g, sizeof g, "%g", x);
    char* e = strchr(g, 'e');
    if (e == nullptr) {
        strcpy(out, g);
        return;
    }
    const char* digits = e + 2;  // past the exponent's sign
    size_t width = strlen(digits);
    size_t head = (size_t)(digits - g);
    memcpy(out, g, head);
    for (; width < 3; width++)
        out[head++] = '0';
    strcpy(out + head, digits);
}

void FormatComplex(char* text, Complex z)
{
    if (z.re == 0.0 && z.im == 0.0) {
        FormatReal(text, 0.0);
        return;
    }
    char real[PART_TEXT] = {0};
    char number[PART_TEXT] = {0};
    char imaginary[PART_TEXT] = {0};
    if (z.re != 0.0)
        FormatReal(real, z.re);
    if (z.im != 0.0) {
        FormatReal(number, z.im);
        char* e = strchr(number, 'e');
        const char* exponent = "";
        if (e != nullptr) {
            *e = '\0';
            exponent = e + 1;
        }
        snprintf(imaginary, sizeof imaginary, "%s%si%s%s", z.re != 0.0 && z.im > 0 ? "+" : "",
                 number, *exponent ? "e" : "", exponent);
    }
    snprintf(text, COMPLEX_TEXT_MAX + 1, "%s%s", real, imaginary);
}
