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

// Copies s to end, and returns the new end.
static char* Append(char* end, const char* s)
{
    size_t n = strlen(s);
    memcpy(end, s, n + 1);
    return end + n;
}

void FormatComplex(char* text, Complex z)
{
    if (z.re == 0.0 && z.im == 0.0) {
        FormatReal(text, 0.0);
        return;
    }
    char* end = text;
    *end = '\0';
    if (z.re != 0.0) {
        FormatReal(text, z.re);
        end += strlen(text);
    }
    if (z.im != 0.0) {
        char number[PART_TEXT];
        FormatReal(number, z.im);
        char* e = strchr(number, 'e');
        if (e != nullptr)
            *e = '\0';
        if (z.re != 0.0 && z.im > 0)
            end = Append(end, "+");
        end = Append(end, number);
        end = Append(end, "i");
        if (e != nullptr) {
            end = Append(end, "e");
            Append(end, e + 1);
        }
    }
}
