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

#include "math_calls.h"
#include "plugin/plugin.h"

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
    OPERAND_KINDS
};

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
    Loop loop[3];        // before, now, and the peer where there is one
    const void* context[3];
    int ordinary;        // GROUP_PATHS: the index of the function's first ordinary row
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
