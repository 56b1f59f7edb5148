// conversion.cpp: complex values to and from the runtime's other types.
//
//   ConvertIn(&i, HSPVAR_INT)    -> i + 0i
//   ConvertOut(&z, HSPVAR_STR)   -> "3-4i"
//   ConvertOut(&z, HSPVAR_INT)   -> trunc(re), error 3 unless im is zero
//
// Each returns its own slot of PluginState, valid until its next call. An
// error leaves the slot as it was.
#include <math.h>
#include <string.h>

#include "vartype.h"

extern "C" void* ConvertIn(const void* value, int type)
{
    double x;
    if (type == HSPVAR_DOUBLE) {
        memcpy(&x, value, sizeof x);
    } else if (type == HSPVAR_INT) {
        int32_t i;
        memcpy(&i, value, sizeof i);
        x = i;
    } else {
        ThrowHspError(HSPERR_TYPE_MISMATCH);  // a text is never parsed
    }
    pluginState.convertInSlot = Complex{x, 0.0};
    return &pluginState.convertInSlot;
}

// Truncation toward zero; what x86 gives for NaN and values outside the int
// range (-2147483648), by rule rather than by an overflowing cast.
static int32_t TruncateToInt(double x)
{
    if (x > -2147483649.0 && x < 2147483648.0)
        return (int32_t)x;
    return INT32_MIN;
}

extern "C" void* ConvertOut(const void* value, int type)
{
    Complex z;
    memcpy(&z, value, sizeof z);
    unsigned char* slot = pluginState.convertOutSlot;
    if (type == HSPVAR_STR) {
        FormatComplex((char*)slot, z);
    } else if (type == HSPVAR_DOUBLE) {
        double x = z.im == 0.0 ? z.re : sqrt(-1.0);  // a complex value has no real number
        memcpy(slot, &x, sizeof x);
    } else if (type == HSPVAR_INT) {
        if (z.im != 0.0)
            ThrowHspError(HSPERR_ILLEGAL_VALUE);
        int32_t i = TruncateToInt(z.re);
        memcpy(slot, &i, sizeof i);
    } else {
        ThrowHspError(HSPERR_TYPE_MISMATCH);
    }
    return slot;
}
