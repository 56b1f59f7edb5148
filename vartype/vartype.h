// vartype.h: the "complex" value type: its registration with the runtime and
// the handlers the runtime calls through the type's TypeHandlerTable.
//
//   services->RegisterType(-1, HspVarComplex_Init);  // fills the table
//   Complex* z = (Complex*)ConvertIn(&someInt, HSPVAR_INT);
//   const char* text = (const char*)ConvertOut(z, HSPVAR_STR);  // "7"
#ifndef CXNUM_VARTYPE_H
#define CXNUM_VARTYPE_H

#include "../plugin/plugin.h"

CXNUM_API void HspVarComplex_Init(TypeHandlerTable* table);
CXNUM_API int HspVarComplex_typeid(void);

extern "C" {
// Storage.
void* ElementPtr(VarRecord* var);
void AllocStorage(VarRecord* var, const void* keep);
void FreeStorage(VarRecord* var);
int ElementSize(const void* value);
void* BlockInfo(VarRecord* var, void* element, int* remaining);
void ReserveBlock(VarRecord* var, int size);
void Assign(VarRecord* var, void* destination, const void* source);

// Conversions.
void* ConvertIn(const void* value, int type);
void* ConvertOut(const void* value, int type);

// Operators, in the order of the table's sixteen slots.
void AddTo(void* left, const void* right);
void SubFrom(void* left, const void* right);
void MulBy(void* left, const void* right);
void DivBy(void* left, const void* right);
void CompareEq(void* left, const void* right);
void CompareNe(void* left, const void* right);
void RejectOp(void* left, const void* right);
}

extern const OperatorHandler operatorSlots[16];

// The text form: "3-4i", "1ie+020", "1e+006". text holds at least 28 bytes
// (27 characters at the most, and the NUL).
enum { COMPLEX_TEXT_MAX = 27 };
void FormatComplex(char* text, Complex z);

#endif
