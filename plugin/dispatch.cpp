// dispatch.cpp: the function handler. The runtime calls it for every call of
// one of the plug-in's script functions, with the function's id and its
// current token on the one after the name:
//
//   cx_abs(z)        -> FunctionDispatch(&type, 1)   reads "(", z, ")"
//   cx_make(1.5, -2) -> FunctionDispatch(&type, 0)   two doubles, 0.0 if omitted
//
// Arguments may themselves call the plug-in (cx_pow(z, cx_log(w))), so the
// handler nests: every argument is held in this call's own locals and the
// result slots are written only after the last argument has been read.
#include <string.h>

#include "plugin.h"

// How a function takes its arguments and gives its result.
enum Shape { TWO_REALS, REAL_OF_ONE, ONE_COMPLEX, TWO_COMPLEX };

struct Binding {
    int id;
    Shape shape;
    union {
        Complex (*twoReals)(double, double);
        double (*real)(Complex);
        Complex (*unary)(Complex);
        Complex (*binary)(Complex, Complex);
    } fn;
};

// The script's whole surface; the names are the script header's.
static constexpr Binding bindings[] = {
    {0x00, TWO_REALS, {.twoReals = cx_make}},    // cx_make(re, im)
    {0x01, REAL_OF_ONE, {.real = cx_abs}},       // cx_abs(z)
    {0x02, REAL_OF_ONE, {.real = cx_arg}},       // cx_arg(z)
    {0x03, ONE_COMPLEX, {.unary = cx_conj}},     // cx_conj(z)
    {0x04, TWO_REALS, {.twoReals = cx_polar}},   // cx_polar(r, theta)
    {0x05, REAL_OF_ONE, {.real = cx_re}},        // cx_re(z)
    {0x06, REAL_OF_ONE, {.real = cx_im}},        // cx_im(z)
    {0x10, ONE_COMPLEX, {.unary = cx_log}},      // cx_log(z)
    {0x11, ONE_COMPLEX, {.unary = cx_log10}},    // cx_log10(z)
    {0x14, ONE_COMPLEX, {.unary = cx_exp}},      // cx_exp(z)
    {0x15, TWO_COMPLEX, {.binary = cx_pow}},     // cx_pow(z, w): base, then exponent
    {0x16, ONE_COMPLEX, {.unary = cx_sqrt}},     // cx_sqrt(z)
    {0x20, ONE_COMPLEX, {.unary = cx_sin}},      // cx_sin(z)
    {0x21, ONE_COMPLEX, {.unary = cx_cos}},      // cx_cos(z)
    {0x22, ONE_COMPLEX, {.unary = cx_tan}},      // cx_tan(z)
    {0x28, ONE_COMPLEX, {.unary = cx_asin}},     // cx_asin(z)
    {0x29, ONE_COMPLEX, {.unary = cx_acos}},     // cx_acos(z)
    {0x2A, ONE_COMPLEX, {.unary = cx_atan}},     // cx_atan(z)
    {0x30, ONE_COMPLEX, {.unary = cx_sinh}},     // cx_sinh(z)
    {0x31, ONE_COMPLEX, {.unary = cx_cosh}},     // cx_cosh(z)
    {0x32, ONE_COMPLEX, {.unary = cx_tanh}},     // cx_tanh(z)
    {0x38, ONE_COMPLEX, {.unary = cx_asinh}},    // cx_asinh(z)
    {0x39, ONE_COMPLEX, {.unary = cx_acosh}},    // cx_acosh(z)
    {0x3A, ONE_COMPLEX, {.unary = cx_atanh}},    // cx_atanh(z)
    {0x40, ONE_COMPLEX, {.unary = cx_proj}},     // cx_proj(z)
    {0x41, ONE_COMPLEX, {.unary = cx_gamma}},    // cx_gamma(z)
};

enum { ID_LIMIT = 66 };  // ids run from 0 to 65

// Binding position by id, or -1 for an id bound to nothing.
struct BindingIndex {
    signed char position[ID_LIMIT];
};

static constexpr BindingIndex IndexBindings()
{
    BindingIndex index{};
    for (int id = 0; id < ID_LIMIT; id++)
        index.position[id] = -1;
    for (int i = 0; i < (int)(sizeof bindings / sizeof bindings[0]); i++)
        index.position[bindings[i].id] = (signed char)i;
    return index;
}

static constexpr BindingIndex bindingIndex = IndexBindings();

static const Binding* FindBinding(int id)
{
    if (id < 0 || id >= ID_LIMIT || bindingIndex.position[id] < 0)
        return nullptr;
    return &bindings[bindingIndex.position[id]];
}

static void ExpectMark(int value)
{
    if (*pluginState.tokenType != TOKEN_MARK || *pluginState.tokenValue != value)
        RaiseHostError(HSPERR_MISSING_PARENTHESIS);
}

Complex* GetComplexParam(Complex* out)
{
    int status = pluginState.services->GetArg();
    if (status < -1 || status > 0)
        ThrowHspError(HSPERR_BAD_ARGUMENT);
    const VarRecord* value = *pluginState.services->ArgRecordCell;
    if (value->varType != pluginState.complexType)
        ThrowHspError(HSPERR_TYPE_MISMATCH);
    memcpy(out, value->data, sizeof *out);
    return out;
}

static double GetDouble() { return pluginState.services->GetDoubleArg(0.0); }

struct Result {
    bool real;
    Complex z;
    double x;
};

// Arguments are read one statement at a time: their order is the script's.
static Result Call(const Binding* b)
{
    Complex z, w;
    switch (b->shape) {
    case TWO_REALS: {
        double first = GetDouble();
        double second = GetDouble();
        return {false, b->fn.twoReals(first, second), 0.0};
    }
    case REAL_OF_ONE:
        return {true, {}, b->fn.real(*GetComplexParam(&z))};
    case ONE_COMPLEX:
        return {false, b->fn.unary(*GetComplexParam(&z)), 0.0};
    case TWO_COMPLEX:
        GetComplexParam(&z);
        GetComplexParam(&w);
        return {false, b->fn.binary(z, w), 0.0};
    }
    return {};
}

extern "C" void* FunctionDispatch(int* resultType, int id)
{
    ExpectMark(TOKEN_OPEN);
    pluginState.services->NextToken();
    const Binding* binding = FindBinding(id);
    if (binding == nullptr)
        RaiseHostError(HSPERR_UNSUPPORTED_FUNCTION);
    Result result = Call(binding);
    ExpectMark(TOKEN_CLOSE);
    pluginState.services->NextToken();
    if (result.real) {
        pluginState.doubleResultSlot = result.x;
        *resultType = HSPVAR_DOUBLE;
        return &pluginState.doubleResultSlot;
    }
    pluginState.complexResultSlot = result.z;
    *resultType = pluginState.complexType;
    return &pluginState.complexResultSlot;
}
