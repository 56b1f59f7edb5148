// plugin.h: the host's records, the plug-in's process-wide state, the
// runtime's error type, and the entry and function handlers.
//
// The records belong to the runtime; their 32-bit layout is the contract
// (byte offsets are pinned below in 32-bit builds). Every field the plug-in
// does not use is padding of the right width, so a wider pointer build keeps
// the same field order and the same meaning.
//
//   hsp3cmdinit(info);        // the runtime's first call
//   int t; void* r = FunctionDispatch(&t, 1);   // cx_abs(...)
#ifndef CXNUM_PLUGIN_H
#define CXNUM_PLUGIN_H

#include <stddef.h>
#include <stdint.h>

#include "../complexmath/complexmath.h"

#if defined(_WIN32)
// The DLL's export table is windows/cxnum.def alone: a dllexport here would
// add the compiler's own spelling (hsp3cmdinit@4) beside _hsp3cmdinit@4.
#define CXNUM_API extern "C"
#define CXNUM_STDCALL __stdcall
#else
#define CXNUM_API extern "C" __attribute__((visibility("default")))
#define CXNUM_STDCALL
#endif

// The runtime's error type: the value is the script error number.
enum HSPERROR : int {
    HSPERR_ILLEGAL_VALUE = 3,         // a value the operation cannot take
    HSPERR_UNSUPPORTED_OPERATOR = 4,  // an operator the type does not have
    HSPERR_BAD_ARGUMENT = 5,          // GetArg read no value
    HSPERR_TYPE_MISMATCH = 6,         // a value of a type the call cannot use
    HSPERR_UNSUPPORTED_FUNCTION = 21, // a function id bound to nothing
    HSPERR_MISSING_PARENTHESIS = 32,  // no "(" before or ")" after arguments
};

// Host type numbers.
enum { HSPVAR_STR = 2, HSPVAR_DOUBLE = 3, HSPVAR_INT = 4 };

// Token classes and values the dispatcher checks.
enum { TOKEN_MARK = 0, TOKEN_OPEN = '(', TOKEN_CLOSE = ')' };

struct TypeHandlerTable;
struct VarRecord;

extern "C" {
typedef void* (*FunctionHandler)(int* resultType, int id);
typedef int (*TerminateHandler)(int option);
typedef void (*TypeInitialiser)(TypeHandlerTable* table);

typedef void* (*ConvertInHandler)(const void* value, int type);
typedef void* (*ConvertOutHandler)(const void* value, int type);
typedef void* (*ElementPtrHandler)(VarRecord* var);
typedef void (*AllocStorageHandler)(VarRecord* var, const void* keep);
typedef void (*FreeStorageHandler)(VarRecord* var);
typedef int (*ElementSizeHandler)(const void* value);
typedef void* (*BlockInfoHandler)(VarRecord* var, void* element, int* remaining);
typedef void (*ReserveBlockHandler)(VarRecord* var, int size);
typedef void (*AssignHandler)(VarRecord* var, void* destination, const void* source);
typedef void (*OperatorHandler)(void* left, const void* right);
}

typedef void* HostSlot;  // a service or cell of the runtime the plug-in does not use

struct HostServices {
    HostSlot unused0[4];
    VarRecord** ArgRecordCell;  // after GetArg: the record of the value just read
    HostSlot unused5;
    int* TokenTypeCell;   // class of the current token; 0 for "(" and ")"
    int* TokenValueCell;  // value of the current token; 40 "(", 41 ")"
    HostSlot unused8[16];
    void (*RaiseError)(int error);  // does not return
    HostSlot unused25[2];
    void (*NextToken)(void);
    int (*GetArg)(void);  // -1 or 0: a value was read
    HostSlot unused29;
    double (*GetDoubleArg)(double defaultValue);
    HostSlot unused31[4];
    void* (*AllocMemory)(int bytes);
    void (*FreeMemory)(void* block);
    HostSlot unused37[3];
    void (*RegisterType)(int typeNumber, TypeInitialiser init);
};

struct PluginTypeInfo {
    int32_t unused0;
    void* hostPointer;
    HostServices* hostServices;
    void* unused12;
    FunctionHandler functionHandler;
    TerminateHandler terminateHandler;
    // the runtime's fields continue here; the plug-in touches none of them
};

struct TypeHandlerTable {
    int16_t typeNumber;
    int16_t resultType;
    int16_t interfaceVersion;
    int16_t capabilityFlags;
    int16_t valueSize;
    int16_t unused10;
    const char* typeName;
    void* unused16;
    ConvertInHandler ConvertIn;
    ConvertOutHandler ConvertOut;
    ElementPtrHandler ElementPtr;
    HostSlot unused32[4];
    AllocStorageHandler AllocStorage;
    FreeStorageHandler FreeStorage;
    ElementSizeHandler ElementSize;
    HostSlot unused60;
    BlockInfoHandler BlockInfo;
    ReserveBlockHandler ReserveBlock;
    AssignHandler Assign;
    OperatorHandler operators[16];
};

struct VarRecord {
    int16_t varType;
    int16_t storageMode;  // 1 owned by this record, -1 none, else someone else's
    int32_t unused4;
    int32_t dimLength1;
    int32_t dimLength2;  // 0: dimension absent
    int32_t dimLength3;
    int32_t dimLength4;
    int32_t byteSize;
    void* data;
    int32_t unused32[2];
    int32_t elementIndex;  // in elements, not bytes
};

enum { STORAGE_OWNED = 1, STORAGE_NONE = -1 };

#if defined(__i386__) || defined(_M_IX86)
#define CXNUM_AT(record, field, offset) \
    static_assert(offsetof(record, field) == offset, #record "." #field " is at byte " #offset)
CXNUM_AT(PluginTypeInfo, hostServices, 8);
CXNUM_AT(PluginTypeInfo, functionHandler, 16);
CXNUM_AT(PluginTypeInfo, terminateHandler, 20);
CXNUM_AT(HostServices, ArgRecordCell, 16);
CXNUM_AT(HostServices, TokenTypeCell, 24);
CXNUM_AT(HostServices, TokenValueCell, 28);
CXNUM_AT(HostServices, RaiseError, 96);
CXNUM_AT(HostServices, NextToken, 108);
CXNUM_AT(HostServices, GetArg, 112);
CXNUM_AT(HostServices, GetDoubleArg, 120);
CXNUM_AT(HostServices, AllocMemory, 140);
CXNUM_AT(HostServices, FreeMemory, 144);
CXNUM_AT(HostServices, RegisterType, 160);
CXNUM_AT(TypeHandlerTable, typeNumber, 0);
CXNUM_AT(TypeHandlerTable, resultType, 2);
CXNUM_AT(TypeHandlerTable, interfaceVersion, 4);
CXNUM_AT(TypeHandlerTable, capabilityFlags, 6);
CXNUM_AT(TypeHandlerTable, valueSize, 8);
CXNUM_AT(TypeHandlerTable, typeName, 12);
CXNUM_AT(TypeHandlerTable, ConvertIn, 20);
CXNUM_AT(TypeHandlerTable, ConvertOut, 24);
CXNUM_AT(TypeHandlerTable, ElementPtr, 28);
CXNUM_AT(TypeHandlerTable, AllocStorage, 48);
CXNUM_AT(TypeHandlerTable, FreeStorage, 52);
CXNUM_AT(TypeHandlerTable, ElementSize, 56);
CXNUM_AT(TypeHandlerTable, BlockInfo, 64);
CXNUM_AT(TypeHandlerTable, ReserveBlock, 68);
CXNUM_AT(TypeHandlerTable, Assign, 72);
CXNUM_AT(TypeHandlerTable, operators, 76);
CXNUM_AT(VarRecord, varType, 0);
CXNUM_AT(VarRecord, storageMode, 2);
CXNUM_AT(VarRecord, dimLength1, 8);
CXNUM_AT(VarRecord, dimLength2, 12);
CXNUM_AT(VarRecord, dimLength3, 16);
CXNUM_AT(VarRecord, dimLength4, 20);
CXNUM_AT(VarRecord, byteSize, 24);
CXNUM_AT(VarRecord, data, 28);
CXNUM_AT(VarRecord, elementIndex, 40);
static_assert(sizeof(PluginTypeInfo) == 24, "PluginTypeInfo's used part ends at byte 24");
static_assert(sizeof(HostServices) == 164, "HostServices' used part ends at byte 164");
static_assert(sizeof(TypeHandlerTable) == 140, "operator slot 15 is at byte 136");
static_assert(sizeof(VarRecord) == 44, "elementIndex ends the used part at byte 44");
#undef CXNUM_AT
#endif

// The plug-in's process-wide slots: zero at load, never released. A result
// handed out by pointer lives here until its writer's next call.
struct PluginState {
    HostServices* services;
    int* tokenType;
    int* tokenValue;
    int32_t complexType;
    int16_t* resultTypeField;
    Complex convertInSlot;
    alignas(8) unsigned char convertOutSlot[64];  // text, a double or an int
    Complex complexResultSlot;
    double doubleResultSlot;
};

// Inside the plug-in every function and the state are its own (hidden): a 32-bit
// build then calls and reaches them directly, without setting up the global
// offset table first. What the runtime finds by name says so itself.
#if defined(__GNUC__) && !defined(_WIN32)
#pragma GCC visibility push(hidden)
#endif

extern PluginState pluginState;

// Errors. Both end the current call into the plug-in.
[[noreturn]] void ThrowHspError(HSPERROR error);  // thrown as the runtime's HSPERROR
[[noreturn]] void RaiseHostError(HSPERROR error); // through the RaiseError service

// Entries the runtime finds by name; the handlers it reaches through records.
CXNUM_API void CXNUM_STDCALL hsp3cmdinit(PluginTypeInfo* info);
extern "C" int Terminate(int option);
extern "C" void* FunctionDispatch(int* resultType, int id);
Complex* GetComplexParam(Complex* out);

#if defined(__GNUC__) && !defined(_WIN32)
#pragma GCC visibility pop
#endif

#endif
