// errors.cpp: the two ways an error leaves the plug-in.
//
//   ThrowHspError(HSPERR_TYPE_MISMATCH);      // the runtime catches HSPERROR
//   RaiseHostError(HSPERR_MISSING_PARENTHESIS); // the runtime's own service
#include "plugin.h"

#if defined(_WIN32)
#include <windows.h>

// The runtime is built with Microsoft's compiler and catches HSPERROR in that
// compiler's C++ exception ABI, which a GCC throw never reaches (the runtime
// would end in terminate). So the error is thrown the way that compiler
// throws it: the SEH exception 0xE06D7363 with the thrown object and the
// records that describe its type, a 4-byte enum decorated .?AW4HSPERROR@@
// and copied bit for bit into the catch clause. It is the same HSPERROR
// carrying the error number, in the runtime's own ABI. On x86 every
// pointer in these records is a plain 32-bit address.
struct TypeDescriptor {
    const void* typeInfoVtable;  // not needed to match a catch clause
    void* spare;
    char name[16];
};

struct CatchableType {
    unsigned properties;  // 1: a simple type, copied by memcpy
    const TypeDescriptor* type;
    int thisDisplacement[3];  // where the object starts: 0, -1, 0
    unsigned size;
    const void* copyFunction;
};

struct CatchableTypeArray {
    int count;
    const CatchableType* types[1];
};

struct ThrowInfo {
    unsigned attributes;
    const void* unwindFunction;  // an enum needs no destructor
    const void* forwardCompat;
    const CatchableTypeArray* catchableTypes;
};

static const TypeDescriptor hspErrorType = {nullptr, nullptr, ".?AW4HSPERROR@@"};
static const CatchableType hspErrorCatchable = {1, &hspErrorType, {0, -1, 0}, sizeof(HSPERROR), nullptr};
static const CatchableTypeArray hspErrorCatchables = {1, {&hspErrorCatchable}};
static const ThrowInfo hspErrorThrowInfo = {0, nullptr, nullptr, &hspErrorCatchables};

static_assert(sizeof(HSPERROR) == 4, "the runtime catches a 4-byte HSPERROR");

enum : DWORD { MSVC_CXX_EXCEPTION = 0xE06D7363, MSVC_EH_MAGIC = 0x19930520 };

// The object lives in this frame while the runtime's handler copies it: the
// catch clause runs before the thrower's frames are popped.
[[noreturn]] void ThrowHspError(HSPERROR error)
{
    HSPERROR thrown = error;
    ULONG_PTR args[3] = {MSVC_EH_MAGIC, (ULONG_PTR)&thrown, (ULONG_PTR)&hspErrorThrowInfo};
    RaiseException(MSVC_CXX_EXCEPTION, EXCEPTION_NONCONTINUABLE, 3, args);
    __builtin_trap();  // a noncontinuable exception never returns here
}
#else
// A C++ exception of the runtime's type, whose value is the error number.
[[noreturn]] void ThrowHspError(HSPERROR error) { throw error; }
#endif

// RaiseError does not return. Should a runtime's service return anyway, the
// error still ends the call rather than letting it run on without a value.
[[noreturn]] void RaiseHostError(HSPERROR error)
{
    pluginState.services->RaiseError(error);
    ThrowHspError(error);
}
