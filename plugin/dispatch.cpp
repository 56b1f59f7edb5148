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
//
// Each id's whole call is one shape instantiated with its function, all of
// them inlined into FunctionDispatch: a call reads its arguments and calls the
// function directly, in one frame, which is most of what a script call costs
// the plug-in.
#include <string.h>

#include "plugin.h"

static void ExpectMark(const PluginState* s, int value)
{
    if (*s->tokenType != TOKEN_MARK || *s->tokenValue != value)
        RaiseHostError(HSPERR_MISSING_PARENTHESIS);
}

// The next argument, which must be a complex value: the runtime's own copy,
// valid until the next argument is read, which the caller copies at once.
static inline const Complex* ReadComplex(const PluginState* s)
{
    int status = s->services->GetArg();
    if (status < -1 || status > 0)
        ThrowHspError(HSPERR_BAD_ARGUMENT);
    const VarRecord* value = *s->services->ArgRecordCell;
    if (value->varType != s->complexType)
        ThrowHspError(HSPERR_TYPE_MISMATCH);
    return static_cast<const Complex*>(value->data);
}

Complex* GetComplexParam(Complex* out)
{
    memcpy(out, ReadComplex(&pluginState), sizeof *out);
    return out;
}

static double ReadDouble(const PluginState* s) { return s->services->GetDoubleArg(0.0); }

// The "(" before the arguments: checked before anything else, even for an id
// bound to nothing.
static void Open(const PluginState* s)
{
    ExpectMark(s, TOKEN_OPEN);
    s->services->NextToken();
}

// The ")" after the arguments: checked once every argument has been read,
// before a result slot is written, so that a call that fails writes none.
static void Close(const PluginState* s)
{
    ExpectMark(s, TOKEN_CLOSE);
    s->services->NextToken();
}

static void* ComplexResult(int* resultType, PluginState* s, Complex z)
{
    s->complexResultSlot = z;
    *resultType = s->complexType;
    return &s->complexResultSlot;
}

static void* RealResult(int* resultType, PluginState* s, double x)
{
    s->doubleResultSlot = x;
    *resultType = HSPVAR_DOUBLE;
    return &s->doubleResultSlot;
}

// The shapes. Arguments are read one at a time, in the script's order, and
// each is held here before the next one is evaluated. The function runs as
// soon as its arguments are read; its result waits for the ")".
#define SHAPE [[gnu::always_inline]] static inline void*

template <Complex (*F)(double, double)>
SHAPE TwoReals(int* resultType, PluginState* s)
{
    Open(s);
    double first = ReadDouble(s);
    double second = ReadDouble(s);
    Close(s);
    return ComplexResult(resultType, s, F(first, second));
}

template <double (*F)(Complex)>
SHAPE RealOfOne(int* resultType, PluginState* s)
{
    Open(s);
    double x = F(*ReadComplex(s));
    Close(s);
    return RealResult(resultType, s, x);
}

template <Complex (*F)(Complex)>
SHAPE OneComplex(int* resultType, PluginState* s)
{
    Open(s);
    Complex z = F(*ReadComplex(s));
    Close(s);
    return ComplexResult(resultType, s, z);
}

template <Complex (*F)(Complex, Complex)>
SHAPE TwoComplex(int* resultType, PluginState* s)
{
    Open(s);
    Complex z = *ReadComplex(s);
    Complex r = F(z, *ReadComplex(s));
    Close(s);
    return ComplexResult(resultType, s, r);
}

// The script's whole surface: id, shape, function; the names are the script
// header's. Every other id, negative ones and those above 65 included, is
// bound to nothing.
#define FUNCTIONS(F)                                                         \
    F(0x00, TwoReals, cx_make)    /* cx_make(re, im), each 0.0 if omitted */ \
    F(0x01, RealOfOne, cx_abs)    /* cx_abs(z) */                            \
    F(0x02, RealOfOne, cx_arg)    /* cx_arg(z) */                            \
    F(0x03, OneComplex, cx_conj)  /* cx_conj(z) */                           \
    F(0x04, TwoReals, cx_polar)   /* cx_polar(r, theta) */                   \
    F(0x05, RealOfOne, cx_re)     /* cx_re(z) */                             \
    F(0x06, RealOfOne, cx_im)     /* cx_im(z) */                             \
    F(0x10, OneComplex, cx_log)   /* cx_log(z) */                            \
    F(0x11, OneComplex, cx_log10) /* cx_log10(z) */                          \
    F(0x14, OneComplex, cx_exp)   /* cx_exp(z) */                            \
    F(0x15, TwoComplex, cx_pow)   /* cx_pow(z, w): base, then exponent */    \
    F(0x16, OneComplex, cx_sqrt)  /* cx_sqrt(z) */                           \
    F(0x20, OneComplex, cx_sin)   /* cx_sin(z) */                            \
    F(0x21, OneComplex, cx_cos)   /* cx_cos(z) */                            \
    F(0x22, OneComplex, cx_tan)   /* cx_tan(z) */                            \
    F(0x28, OneComplex, cx_asin)  /* cx_asin(z) */                           \
    F(0x29, OneComplex, cx_acos)  /* cx_acos(z) */                           \
    F(0x2A, OneComplex, cx_atan)  /* cx_atan(z) */                           \
    F(0x30, OneComplex, cx_sinh)  /* cx_sinh(z) */                           \
    F(0x31, OneComplex, cx_cosh)  /* cx_cosh(z) */                           \
    F(0x32, OneComplex, cx_tanh)  /* cx_tanh(z) */                           \
    F(0x38, OneComplex, cx_asinh) /* cx_asinh(z) */                          \
    F(0x39, OneComplex, cx_acosh) /* cx_acosh(z) */                          \
    F(0x3A, OneComplex, cx_atanh) /* cx_atanh(z) */                          \
    F(0x40, OneComplex, cx_proj)  /* cx_proj(z) */                           \
    F(0x41, OneComplex, cx_gamma) /* cx_gamma(z) */

// Errors come in the order of the frame: a missing "(" (32), then an
// unbound id (21), then the arguments' errors (5, 6), then a missing ")" (32).
extern "C" void* FunctionDispatch(int* resultType, int id)
{
    PluginState* s = &pluginState;
    switch (id) {
#define CALL(id, shape, function) \
    case id:                      \
        return shape<function>(resultType, s);
        FUNCTIONS(CALL)
#undef CALL
    }
    Open(s);
    RaiseHostError(HSPERR_UNSUPPORTED_FUNCTION);
}
