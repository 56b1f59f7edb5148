// operators.cpp: the type's sixteen operator slots.
//
// The runtime calls a slot with its left operand's 16 bytes and the right
// operand as a Complex; the result replaces the left operand and its type
// goes to the table's resultType field.
//
//   z * w    -> MulBy(&z, &w)     left = z*w, resultType = complex
//   z == w   -> CompareEq(&z, &w) left's first 4 bytes = 1 or 0, resultType = int
#include <string.h>

#include "vartype.h"

// Both operands are read whole before anything is written: z * z works.
static Complex Load(const void* value)
{
    Complex z;
    memcpy(&z, value, sizeof z);
    return z;
}

// Every call writes its type: a comparison may have left int there.
static void StoreType() { *pluginState.resultTypeField = (int16_t)pluginState.complexType; }

static void StoreComplex(void* left, Complex z)
{
    memcpy(left, &z, sizeof z);
    StoreType();
}

static void StoreTruth(void* left, bool truth)
{
    int32_t value = truth;
    memcpy(left, &value, sizeof value);
    *pluginState.resultTypeField = HSPVAR_INT;
}

// IEEE equality of both parts: -0 equals +0, NaN equals nothing.
static bool Equal(Complex p, Complex q) { return p.re == q.re && p.im == q.im; }

extern "C" void AddTo(void* left, const void* right) { StoreComplex(left, cx_add(Load(left), Load(right))); }
extern "C" void SubFrom(void* left, const void* right) { StoreComplex(left, cx_sub(Load(left), Load(right))); }
// The careful product and quotient out of line with the result type, so that
// the common path ends without a call and keeps no register across one.
[[gnu::noinline, gnu::cold]] static void MulByCareful(void* left, const void* right)
{
    cx_mul_careful((Complex*)left, (const Complex*)right);
    StoreType();
}
[[gnu::noinline, gnu::cold]] static void DivByCareful(void* left, const void* right)
{
    cx_div_careful((Complex*)left, (const Complex*)right);
    StoreType();
}
extern "C" void MulBy(void* left, const void* right)
{
    if (!cx_mul_plain_to((Complex*)left, (const Complex*)right))
        return MulByCareful(left, right);
    StoreType();
}
extern "C" void DivBy(void* left, const void* right)
{
    if (!cx_div_plain_to((Complex*)left, (const Complex*)right))
        return DivByCareful(left, right);
    StoreType();
}
extern "C" void CompareEq(void* left, const void* right) { StoreTruth(left, Equal(Load(left), Load(right))); }
extern "C" void CompareNe(void* left, const void* right) { StoreTruth(left, !Equal(Load(left), Load(right))); }
extern "C" void RejectOp(void*, const void*) { ThrowHspError(HSPERR_UNSUPPORTED_OPERATOR); }

// Slot k serves the runtime's operator k: + - * / then four the type does
// not have, == !=, and six more it does not have.
const OperatorHandler operatorSlots[16] = {
    AddTo,     SubFrom,   MulBy,    DivBy,    RejectOp, RejectOp, RejectOp, RejectOp,
    CompareEq, CompareNe, RejectOp, RejectOp, RejectOp, RejectOp, RejectOp, RejectOp,
};
