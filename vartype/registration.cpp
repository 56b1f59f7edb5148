// registration.cpp: the type's initialiser and its assigned number.
//
// The runtime calls HspVarComplex_Init during the RegisterType call that
// hsp3cmdinit makes, with typeNumber already set. Only the fields below are
// written; the others stay as the runtime left them.
#include "vartype.h"

static const char typeName[] = "complex";

CXNUM_API void HspVarComplex_Init(TypeHandlerTable* table)
{
    pluginState.resultTypeField = &table->resultType;
    table->ConvertIn = ConvertIn;
    table->ConvertOut = ConvertOut;
    table->ElementPtr = ElementPtr;
    table->AllocStorage = AllocStorage;
    table->FreeStorage = FreeStorage;
    table->ElementSize = ElementSize;
    table->BlockInfo = BlockInfo;
    table->ReserveBlock = ReserveBlock;
    table->Assign = Assign;
    for (int slot = 0; slot < 16; slot++)
        table->operators[slot] = operatorSlots[slot];
    table->typeName = typeName;
    table->interfaceVersion = 1;
    table->capabilityFlags = 9;
    table->valueSize = sizeof(Complex);
    pluginState.complexType = table->typeNumber;
}

CXNUM_API int HspVarComplex_typeid(void) { return pluginState.complexType; }
