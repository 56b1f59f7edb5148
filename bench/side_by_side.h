// side_by_side.h: two builds of the plug-in in one process, an earlier
// commit's ("before") and the working tree's ("now"), timed through the
// entries the runtime reaches: the operator slots, the conversions, the
// storage handlers and FunctionDispatch of each build's own type table,
// and on Linux every cx_ function called directly from each build's math
// library. Row by row the builds alternate, one timing at a time.
//
//   side_by_side before=base/libcxnum.so now=libcxnum.so peer=bench/libcxtextpeer.so
//                before-math=bench/libcxmath_calls_before.so now-math=bench/libcxmath_calls_now.so
//   wine side_by_side.exe before=cxnum-before.dll now=cxnum-now.dll peer=cxtextpeer.dll
//   side_by_side ... count=call.16 side=now calls=100000   # for callgrind: that row's loop alone
//
// bash bench/run.sh x86|native|wine builds both sides and runs it. The same
// sources build for 64- and 32-bit Linux and for Windows in the runtime's
// own ABI (clang for i686-pc-windows-msvc, linked without a C++ library, as
// windows/conform.cpp is), so nothing here uses the C++ standard library.
#ifndef CXNUM_BENCH_SIDE_BY_SIDE_H
#define CXNUM_BENCH_SIDE_BY_SIDE_H

#include <stddef.h>
#include <stdint.h>

#include "math_calls.h"

#if defined(_WIN32)
extern "C" {
__declspec(dllimport) int __cdecl printf(const char* format, ...);
__declspec(dllimport) int __cdecl fflush(void* stream);
__declspec(dllimport) int __cdecl strcmp(const char* a, const char* b);
__declspec(dllimport) int __cdecl strncmp(const char* a, const char* b, size_t n);
__declspec(dllimport) size_t __cdecl strlen(const char* s);
void* __cdecl memcpy(void* to, const void* from, size_t bytes);
void* __cdecl memset(void* block, int value, size_t bytes);
}
#else
#include <stdio.h>
#include <string.h>
#endif

// ---- the runtime's side of the records -------------------------------------------
//
// As the runtime lays them out, from their byte offsets on a 32-bit build; a
// field the harness does not use is padding of its width (a pointer's, where
// it holds one), so a 64-bit build keeps the order. The plug-in's own header
// is not included: the runtime does not see it, and the two commits' headers
// need not agree on anything but these records.

// A complex value: real part, then imaginary part, 16 bytes.
typedef MathParts Complex;

// The runtime's error type, caught by value; its value is the error number.
enum HSPERROR : int { HSPERR_UNSUPPORTED_OPERATOR = 4 };

enum { HSPVAR_STR = 2, HSPVAR_DOUBLE = 3, HSPVAR_INT = 4 };
enum { TOKEN_MARK = 0, TOKEN_OPEN = '(', TOKEN_CLOSE = ')' };
enum { STORAGE_OWNED = 1, STORAGE_NONE = -1 };

struct TypeHandlerTable;
struct VarRecord;

extern "C" {
typedef void* (*FunctionHandler)(int* resultType, int id);
typedef int (*TerminateHandler)(int option);
typedef void (*TypeInitialiser)(TypeHandlerTable* table);
typedef void* (*ConvertInHandler)(const void* value, int type);
typedef void* (*ConvertOutHandler)(const void* value, int type);
typedef void* (*ElementPtrHandler)(VarRecord* var);
typedef void (*AssignHandler)(VarRecord* var, void* destination, const void* source);
typedef void (*OperatorHandler)(void* left, const void* right);
}

typedef void* HostSlot;  // a service, handler or cell the harness does not use

struct HostServices {
    HostSlot unused0[4];
    VarRecord** ArgRecordCell;
    HostSlot unused5;
    int* TokenTypeCell;
    int* TokenValueCell;
    HostSlot unused8[16];
    void (*RaiseError)(int error);
    HostSlot unused25[2];
    void (*NextToken)(void);
    int (*GetArg)(void);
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
    HostSlot runtimeFields[16];  // the runtime's own, which the plug-in leaves alone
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
    HostSlot AllocStorage;
    HostSlot FreeStorage;
    HostSlot ElementSize;
    HostSlot unused60;
    HostSlot BlockInfo;
    HostSlot ReserveBlock;
    AssignHandler Assign;
    OperatorHandler operators[16];
};

struct VarRecord {
    int16_t varType;
    int16_t storageMode;
    int32_t unused4;
    int32_t dimLength1;
    int32_t dimLength2;
    int32_t dimLength3;
    int32_t dimLength4;
    int32_t byteSize;
    void* data;
    int32_t unused32[2];
    int32_t elementIndex;
};

#if defined(__i386__) || defined(_M_IX86)
static_assert(offsetof(PluginTypeInfo, hostServices) == 8 && offsetof(PluginTypeInfo, functionHandler) == 16,
              "PluginTypeInfo's layout");
static_assert(offsetof(HostServices, ArgRecordCell) == 16 && offsetof(HostServices, TokenTypeCell) == 24 &&
                  offsetof(HostServices, TokenValueCell) == 28 && offsetof(HostServices, RaiseError) == 96 &&
                  offsetof(HostServices, NextToken) == 108 && offsetof(HostServices, GetArg) == 112 &&
                  offsetof(HostServices, GetDoubleArg) == 120 && offsetof(HostServices, AllocMemory) == 140 &&
                  offsetof(HostServices, FreeMemory) == 144 && offsetof(HostServices, RegisterType) == 160,
              "HostServices' layout");
static_assert(offsetof(TypeHandlerTable, resultType) == 2 && offsetof(TypeHandlerTable, ConvertIn) == 20 &&
                  offsetof(TypeHandlerTable, ConvertOut) == 24 && offsetof(TypeHandlerTable, ElementPtr) == 28 &&
                  offsetof(TypeHandlerTable, Assign) == 72 && offsetof(TypeHandlerTable, operators) == 76 &&
                  sizeof(TypeHandlerTable) == 140,
              "TypeHandlerTable's layout");
static_assert(offsetof(VarRecord, byteSize) == 24 && offsetof(VarRecord, data) == 28 &&
                  offsetof(VarRecord, elementIndex) == 40 && sizeof(VarRecord) == 44,
              "VarRecord's layout");
#endif

#if defined(_WIN32)
#define ENTRY_CALL __stdcall  // hsp3cmdinit, as the runtime calls it
#else
#define ENTRY_CALL
#endif

// ---- the platform ---------------------------------------------------------------

// The platform: modules, symbols, a monotonic clock.
void* OpenModule(const char* path);  // null after printing why
void* ModuleSymbol(void* module, const char* name);
double Seconds();

// The runtime's type number for the complex type, in both builds.
enum { COMPLEX_TYPE_NUMBER = 17 };

// One build of the plug-in, registered with the stand-in runtime.
struct Side {
    const char* label;  // "before", "now"
    const char* path;
    void* module;
    PluginTypeInfo info;
    TypeHandlerTable table;
    const MathCall* math;  // the build's math library called directly; null for the DLL
};

extern Side sides[2];

// Loads path, calls its hsp3cmdinit and checks that the type registered.
bool InstallSide(Side* side, const char* label, const char* path);

// ---- inputs ----------------------------------------------------------------

enum { INPUTS = 256 };  // a power of two: loops cycle with a mask

// Fixed-seed operands, the same on every build and run.
enum OperandKind {
    PLANE,             // z, w: parts +-[0.5, 4]
    POW_COMPLEX,       // z as PLANE; w: parts +-[0.5, 2]
    POW_REAL,          // z as PLANE; w: +-[0.5, 3] + 0i
    GAMMA_RIGHT,       // 0.5 <= re <= 8, 1/64 <= |im| <= 6
    GAMMA_LEFT,        // -6 <= re < 0.5, 1/64 <= |im| <= 6
    GAMMA_REAL_RIGHT,  // real, 0.5 <= x <= 20, not integral
    GAMMA_REAL_LEFT,   // real, -8 <= x < 0.5, not integral, |x| >= 1/64
    TEXT,              // parts +-[1, 10) x 10^e, e in -6..7: fixed and exponent forms
    REAL,              // +-[0.5, 4] + 0i
    MUL_CANCEL,        // z as PLANE; w such that a part of z w cancels to about 2^-30 of its first product
    DIV_CANCEL,        // the same for a part of z / w's numerator
    BEYOND,            // z, w: parts +-[0.5, 4] x 1e200: products and divisor beyond the double range
    REALS,             // z, w: +-[0.5, 4] + 0i
    OPERAND_KINDS
};

// The imaginary part d of w = c + di for which a part of z w (product) or of
// the numerator of z / w, z = a + bi, is zero: the real part (re; product
// ac - bd, quotient ac + bd) or the imaginary one (ad + bc, bc - ad).
inline double CancellingIm(bool product, bool re, double a, double b, double c)
{
    return product ? (re ? a * c / b : -b * c / a) : (re ? -a * c / b : b * c / a);
}

struct Operands {
    const char* label;
    Complex z[INPUTS];
    Complex w[INPUTS];
};

const Operands& OperandsOf(OperandKind kind);
void MakeOperands();

// ---- rows --------------------------------------------------------------------

// A timed loop: calls calls of one entry, cycling through its inputs, and
// folds every result into sideSink, so that two builds giving the same bits
// leave the same sink (and no call can be left out).
typedef void (*Loop)(const void* context, unsigned long calls);

extern unsigned long long sideSink;

// A value copied as the runtime copies it at its cheapest, in one 16-byte
// move: a handler's load of the value, of any width, is then served straight
// from the store (four 4-byte moves, what a 32-bit compiler makes of a plain
// struct copy, would stall a 16-byte load by some ten cycles).
inline void CopyValue(void* to, const void* from)
{
    typedef double Pair __attribute__((vector_size(16), aligned(8)));
    Pair pair;
    memcpy(&pair, from, sizeof pair);
    memcpy(to, &pair, sizeof pair);
}

// A result into the sink: up to 8 bytes, or the two parts of a 16-byte
// value. One 64-bit add per call lies on the sink's chain, the mixing beside
// it, so that the check costs a cycle or two beside the call (a rotate and
// xor on the chain would cost a 32-bit build some ten).
inline unsigned long long Word(const void* bytes, size_t n)
{
    unsigned long long word = 0;
    memcpy(&word, bytes, n < 8 ? n : 8);
    return word;
}

inline unsigned long long Fold(unsigned long long sink, const void* bytes, size_t n)
{
    unsigned long long w = Word(bytes, n);
    return sink + (w ^ (w >> 29));
}

inline unsigned long long FoldValue(unsigned long long sink, const void* value)
{
    unsigned long long re = Word(value, 8), im = Word((const char*)value + 8, 8);
    return sink + (re ^ (im << 1 | im >> 63));
}

// The contenders of a row, each timed in turn: the two builds, the peer (the
// text form's two snprintf; a function's C library counterpart), and the
// floor (the real-function calls of the function's formula, replayed).
enum Contender { BEFORE, NOW, PEER, FLOOR, CONTENDERS };

enum RowGroup {
    GROUP_OPERATORS,
    GROUP_VALUES,      // conversions and storage handlers
    GROUP_TEXT,        // ConvertOut to text, against its peer
    GROUP_CALLS,       // FunctionDispatch
    GROUP_FUNCTIONS,   // cx_ functions, called directly
    GROUP_PATHS,       // cx_ functions on their wide and careful paths
    ROW_GROUPS
};

enum RowNote {
    NOTE_NONE,
    NOTE_EXCEPTION,  // the time is the thrown error's: the exception machinery's
    NOTE_LIBM,       // the time includes the C library's real functions
};

struct Row {
    int index;  // in the order of AddRow
    RowGroup group;
    const char* key;     // for only= and count=: "op.2", "call.16", "cx.log"
    const char* name;
    const char* inputs;
    RowNote note;
    Loop loop[4];        // before, now, and where there is one the peer and the floor
    const void* context[4];
    int ordinary;        // GROUP_PATHS, and an operator's careful rows: the index of its ordinary row
    const char* floor;   // the floor's real-function calls a call, "2 exp, 1 sin, 1 cos"; or null
};

Row* AddRow(RowGroup group, const char* key, const char* name, const char* inputs, RowNote note);

// The peer of the text form: the two parts' "%g" texts, by the C library
// function the plug-in's build uses (text_peer.cpp).
typedef void (*TextPeer)(const double* parts, char* re, char* im);

// The rows of the plug-in's entries (side_plugin.cpp), and on Linux of the
// math libraries' direct calls (side_math.cpp).
void AddPluginRows(TextPeer peer);
void AddMathRows();

#endif
