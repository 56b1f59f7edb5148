// fuzz_text_form: any 16 bytes as a Complex through the text form.
//
//   build/fuzz/fuzz/fuzz_text_form fuzz/corpus/text_form -max_total_time=60
//
// Properties: a NUL-terminated text of at most 27 characters; read back
// (split at the imaginary unit, the exponent put back behind the digits),
// each non-zero finite part is its six-digit rounding; the zero rules and
// the "+" rule hold.
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "fuzz_host.h"

// The six-digit rounding of x, as "%g" makes it.
static double SixDigits(double x)
{
    char text[40];
    snprintf(text, sizeof text, "%.6g", x);
    return strtod(text, nullptr);
}

static bool ThreeDigitExponents(const char* text)
{
    for (const char* e = strchr(text, 'e'); e != nullptr; e = strchr(e + 1, 'e')) {
        const char* digits = e + 2;
        REQUIRE(e[1] == '+' || e[1] == '-');
        size_t n = strspn(digits, "0123456789");
        if (n < 3)
            return false;
    }
    return true;
}

// A part's text read back: finite, infinite or NaN as written.
static void CheckPart(const char* text, double part)
{
    char* end;
    double got = strtod(text, &end);
    REQUIRE(*end == '\0');
    if (isnan(part))
        REQUIRE(isnan(got));
    else if (isinf(part))
        REQUIRE(got == part);
    else
        REQUIRE(got == SixDigits(part));
}

// The imaginary unit: the "i" that is not the start of "inf".
static const char* Unit(const char* text)
{
    for (const char* p = strchr(text, 'i'); p != nullptr; p = strchr(p + 1, 'i'))
        if (strncmp(p, "inf", 3) != 0)
            return p;
    return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    unsigned char bytes[16] = {0};
    memcpy(bytes, data, size < 16 ? size : 16);
    Complex z;
    memcpy(&z, bytes, sizeof z);

    char text[64];
    memset(text, 0x55, sizeof text);
    FormatComplex(text, z);
    size_t length = strnlen(text, sizeof text);
    REQUIRE(length <= COMPLEX_TEXT_MAX);
    REQUIRE(ThreeDigitExponents(text));

    if (z.re == 0 && z.im == 0) {
        REQUIRE(strcmp(text, "0") == 0);
        return 0;
    }
    const char* unit = Unit(text);
    REQUIRE((unit != nullptr) == (z.im != 0));
    if (unit == nullptr) {
        CheckPart(text, z.re);
        return 0;
    }
    // Back from the unit over the imaginary digits (or inf, nan) to its sign.
    const char* start = unit;
    if (unit - text >= 3 && (strncmp(unit - 3, "nan", 3) == 0 || strncmp(unit - 3, "inf", 3) == 0))
        start = unit - 3;
    else
        while (start > text && strchr("0123456789.", start[-1]) != nullptr)
            start--;
    if (start > text && (start[-1] == '+' || start[-1] == '-'))
        start--;
    REQUIRE((start == text) == (z.re == 0));
    REQUIRE((*start == '+') == (z.re != 0 && z.im > 0));

    char real[64] = {0}, imaginary[64] = {0};
    memcpy(real, text, (size_t)(start - text));
    const char* number = *start == '+' ? start + 1 : start;
    memcpy(imaginary, number, (size_t)(unit - number));
    REQUIRE(unit[1] == '\0' || unit[1] == 'e');
    strcat(imaginary, unit + 1);  // the exponent goes back behind the digits
    if (z.re != 0)
        CheckPart(real, z.re);
    CheckPart(imaginary, z.im);
    return 0;
}
