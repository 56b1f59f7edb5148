// conform.cpp: the conformance host, a stand-in for the runtime built the way
// the runtime is (Microsoft's x86 C++ ABI: clang for i686-pc-windows-msvc,
// lld-link). It loads cxnum.dll by its export names and checks the real
// binary: the stdcall entry, the records' byte layout, every error with the
// mechanism the runtime catches, nested calls, storage, the text form and
// the math functions.
//
//   wine cxconform.exe        # beside cxnum.dll; the last line: "N passed, M failed"
//
// No C++ standard library and no Windows headers: the few functions used
// are declared here, and the runtime's records are byte buffers with each
// field at its 32-bit offset, fenced by canary bytes so that a write to any
// byte the plug-in must leave alone is seen.

typedef decltype(sizeof 0) size_t;
typedef unsigned int uint32;
typedef unsigned long long uint64;

// GetPtr, PutPtr and the offsets below take a pointer as 4 bytes, and StdcallStackDelta pushes a
// 4-byte argument, so a build with wider pointers has to stop here rather than read half of each
// pointer.
static_assert(sizeof(void*) == 4, "the runtime's records are 32-bit layouts");

extern "C" {
__declspec(dllimport) void* __stdcall LoadLibraryA(const char* name);
__declspec(dllimport) void* __stdcall GetProcAddress(void* module, const char* name);
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);
__declspec(dllimport) int __cdecl printf(const char* format, ...);
__declspec(dllimport) int __cdecl fflush(void* stream);
__declspec(dllimport) void* __cdecl malloc(size_t bytes);
__declspec(dllimport) void __cdecl free(void* block);
__declspec(dllimport) int __cdecl strcmp(const char* a, const char* b);
void* __cdecl memset(void* block, int value, size_t bytes);
void* __cdecl memcpy(void* to, const void* from, size_t bytes);
int __cdecl memcmp(const void* a, const void* b, size_t bytes);
// Objects built for Microsoft's ABI refer to this symbol once they use floating point. The C
// runtime's start-up library normally defines it; this program does not rely on that library, so
// without the definition the link fails.
int _fltused = 0;
}

// The runtime's error type: an int-sized global enum, caught by value.
enum HSPERROR : int {
    // A catch clause matches a thrown enum by its type, not by its number. The type therefore has
    // to stay a global enum named HSPERROR: under another name or in a namespace, the plug-in's
    // exceptions would fall through to catch (...) in Run and be reported as error -1.
    ERR_ILLEGAL_VALUE = 3,
    ERR_UNSUPPORTED_OPERATOR = 4,
    ERR_BAD_ARGUMENT = 5,
    ERR_TYPE_MISMATCH = 6,
    ERR_UNSUPPORTED_FUNCTION = 21,
    ERR_MISSING_PARENTHESIS = 32,
};

// The numbers 2, 3 and 4 are what the plug-in's conversions switch on. 17 is this host's own
// choice: RegisterType writes it into the table, and the checks then expect the plug-in to give
// the same number back.
enum { STRING_TYPE = 2, DOUBLE_TYPE = 3, INT_TYPE = 4, COMPLEX_TYPE = 17 };

// Byte offsets of the fields, 32-bit layout.
enum {
    // Pointer-sized fields are 4 bytes wide, while the type number, result type, version, flags,
    // value size and storage mode are 16-bit. Operator slot k lies at TT_OPERATORS + 4 * k, so
    // slot 8 is at 76 + 32 = 108, and the sixteen slots end at 76 + 64 = 140, which is TT_USED.
    // The USED values are the first byte after the last field the checks deal with.
    INFO_HOST_SERVICES = 8, INFO_FUNCTION_HANDLER = 16, INFO_TERMINATE = 20,
    SV_ARG_RECORD_CELL = 16, SV_TOKEN_TYPE = 24, SV_TOKEN_VALUE = 28, SV_RAISE_ERROR = 96,
    SV_NEXT_TOKEN = 108, SV_GET_ARG = 112, SV_GET_DOUBLE_ARG = 120, SV_ALLOC_MEMORY = 140,
    SV_FREE_MEMORY = 144, SV_REGISTER_TYPE = 160, SV_USED = 164,
    TT_TYPE_NUMBER = 0, TT_RESULT_TYPE = 2, TT_VERSION = 4, TT_FLAGS = 6, TT_VALUE_SIZE = 8,
    TT_NAME = 12, TT_CONVERT_IN = 20, TT_CONVERT_OUT = 24, TT_ELEMENT_PTR = 28,
    TT_ALLOC_STORAGE = 48, TT_FREE_STORAGE = 52, TT_ELEMENT_SIZE = 56, TT_BLOCK_INFO = 64,
    TT_RESERVE_BLOCK = 68, TT_ASSIGN = 72, TT_OPERATORS = 76, TT_USED = 140,
    VR_TYPE = 0, VR_MODE = 2, VR_DIM1 = 8, VR_DIM2 = 12, VR_DIM3 = 16, VR_DIM4 = 20,
    VR_BYTE_SIZE = 24, VR_DATA = 28, VR_ELEMENT_INDEX = 40, VR_USED = 44,
};

// The entry and the DLL entry point are __stdcall, where the callee pops the arguments; the types
// after them use the default __cdecl, where the caller does. A pointer cast to the wrong one of
// these types would leave the stack pointer off after the call.
typedef void(__stdcall* EntryFn)(void* info);
typedef int(__stdcall* DllEntryFn)(void* instance, unsigned reason, void* reserved);
typedef int (*TypeIdFn)();
typedef void (*InitFn)(void* table);
typedef void* (*FunctionHandlerFn)(int* type, int id);
typedef int (*TerminateFn)(int option);
typedef void* (*ConvertFn)(const void* value, int type);
typedef void* (*ElementPtrFn)(void* var);
typedef void (*AllocStorageFn)(void* var, const void* keep);
typedef void (*FreeStorageFn)(void* var);
typedef int (*ElementSizeFn)(const void* value);
typedef void* (*BlockInfoFn)(void* var, void* element, int* remaining);
typedef void (*ReserveBlockFn)(void* var, int size);
typedef void (*AssignFn)(void* var, void* to, const void* from);
typedef void (*OperatorFn)(void* left, const void* right);

// Every check counts as passed or failed; a failure says what it saw.

static int passed, failed;
// Each Check function sets this before its first check, because a failure line prints it as its
// only hint of where the check belongs. A new group that forgets it reports under the previous
// group's name.
static const char* group = "";

// Returns its condition so that the caller can print details right after the FAIL line. It counts
// one check however much the condition covers, and the two counters decide the last line and the
// exit status.
static bool Check(bool ok, const char* what)
{
    if (ok) {
        passed++;
    } else {
        failed++;
        printf("FAIL [%s] %s\n", group, what);
    }
    return ok;
}

// The bits separate values that == does not: 0.0 is all zeros and -0.0 has just the top bit set.
// The copy goes through memcpy because reading a double through an integer pointer is undefined.
static uint64 Bits(double x)
{
    uint64 bits;
    memcpy(&bits, &x, sizeof bits);
    return bits;
}

// NaN is the one value that differs from itself. This holds only under IEEE comparison rules, so
// the host must not be built with options that let the compiler assume there are no NaNs.
static bool IsNan(double x) { return x != x; }

// 17 significant digits are enough to tell any two finite doubles apart, and the bit pattern adds
// what the decimal text may hide, such as a NaN's payload. It is printed as two 32-bit halves,
// high half first.
static void PrintDouble(const char* label, double x)
{
    uint64 b = Bits(x);
    printf("  %s %.17g [%08x%08x]\n", label, x, (uint32)(b >> 32), (uint32)b);
}

// What a result part must be.
enum Mode { EXACT, ANY_ZERO, ULPS, ABSOLUTE, NOT_A_NUMBER };
// The meaning of tolerance follows the mode: a count of representable doubles for ULPS, a plain
// distance for ABSOLUTE, and unused for the other three. Build values through the one-letter
// helpers below, which keep mode and tolerance in step.
struct Want {
    Mode mode;
    double value;
    double tolerance;
};

static constexpr Want X(double v) { return {EXACT, v, 0}; }         // bit for bit: the sign of a zero counts
static constexpr Want Z() { return {ANY_ZERO, 0, 0}; }              // 0 of either sign
static constexpr Want U(double v) { return {ULPS, v, 4}; }          // within 4 ulps
static constexpr Want A(double v, double t) { return {ABSOLUTE, v, t}; }  // within t: the digits shown
static constexpr Want N() { return {NOT_A_NUMBER, 0, 0}; }

static constexpr double inf = __builtin_inf();
static constexpr double nan = __builtin_nan("");
static constexpr double pi = 3.141592653589793;
static constexpr double halfPi = 1.5707963267948966;

// Distance in representable doubles; 2^62 for values of different kinds.
static uint64 UlpDistance(double a, double b)
{
    // This has to come before the bit arithmetic. +inf is 0x7ff0000000000000 and the very next
    // pattern is a NaN, so without the test the two would count as 1 apart and pass as close. 2^62
    // is far above the tolerance of 4 that U sets.
    if (IsNan(a) || IsNan(b))
        return 1ull << 62;
    uint64 x = Bits(a), y = Bits(b);
    // map to a monotonic integer line: negatives below zero
    x = (x >> 63) ? (1ull << 63) - (x & ~(1ull << 63)) : (1ull << 63) + x;
    y = (y >> 63) ? (1ull << 63) - (y & ~(1ull << 63)) : (1ull << 63) + y;
    // Both zeros land on 2^63, so +0 and -0 are 0 apart and a ULPS check does not see the sign of
    // a zero. The smallest negative and positive subnormals land on 2^63 - 1 and 2^63 + 1, 2
    // apart. The smaller is taken from the larger because an unsigned difference would otherwise
    // wrap.
    return x > y ? x - y : y - x;
}

static bool Matches(double got, Want w)
{
    switch (w.mode) {
    // When a NaN is wanted, any NaN passes, whatever its sign and payload. All other values must
    // agree in every bit, so X(0.0) refuses -0.0.
    case EXACT: return Bits(got) == Bits(w.value) || (IsNan(got) && IsNan(w.value));
    case ANY_ZERO: return got == 0.0;
    case ULPS: return UlpDistance(got, w.value) <= (uint64)w.tolerance;
    case ABSOLUTE: {
        // Two one-sided tests stand in for an absolute value. Every comparison with NaN is false,
        // so a NaN result fails here. An infinite result fails too, even against an infinite want,
        // because inf - inf is NaN; infinities have to be wanted with X.
        double d = got - w.value;
        return d <= w.tolerance && -d <= w.tolerance;
    }
    case NOT_A_NUMBER: return IsNan(got);
    }
    return false;
}

static void PrintWant(const char* label, Want w)
{
    // Indexed by Mode, so the order must follow that enum. The third text spells out the 4 that U
    // puts in tolerance, and both have to change together. The ABSOLUTE entry is a placeholder
    // that keeps the positions right, since that mode prints its tolerance itself.
    static const char* modes[] = {"exactly", "zero of either sign", "within 4 ulps of", "within",
                                  "NaN"};
    if (w.mode == ABSOLUTE)
        printf("  %s within %g of %.17g\n", label, w.tolerance, w.value);
    else if (w.mode == ANY_ZERO || w.mode == NOT_A_NUMBER)
        printf("  %s %s\n", label, modes[w.mode]);
    else
        printf("  %s %s %.17g\n", label, modes[w.mode], w.value);
}

// The two parts count as one check, and when either is off both are printed with what was wanted,
// so the wrong part can be told from the right one. got must point to 16 readable bytes, real part
// first.
static bool CheckComplex(const double* got, Want re, Want im, const char* what)
{
    bool ok = Matches(got[0], re) && Matches(got[1], im);
    if (!Check(ok, what)) {
        PrintDouble("re", got[0]);
        PrintDouble("im", got[1]);
        PrintWant("want re", re);
        PrintWant("want im", im);
    }
    return ok;
}

static bool CheckInt(int got, int want, const char* what)
{
    bool ok = got == want;
    if (!Check(ok, what))
        printf("  got %d, want %d\n", got, want);
    return ok;
}

// The runtime's records: byte buffers fenced by canary bytes.

enum { MARGIN = 32, CANARY = 0xA5 };

// The record lies between two margins of 32 bytes, and before is a copy of the record and margins
// together. The order of use is: Fill, write the inputs, Snapshot, call the plug-in, then
// CheckOnlyChanged. A Snapshot left out makes the host's own writes look like the plug-in's.
template <int Size>
struct Fenced {
    unsigned char bytes[MARGIN + Size + MARGIN];
    unsigned char before[MARGIN + Size + MARGIN];
    unsigned char* at() { return bytes + MARGIN; }
    // Fills the record itself as well as the margins. A pointer field the plug-in did not set
    // therefore reads 0xA5A5A5A5, which CheckRegistration looks for when it tests that the handler
    // slots were filled.
    void Fill() { memset(bytes, CANARY, sizeof bytes); }
    void Snapshot() { memcpy(before, bytes, sizeof bytes); }
};

// A half-open range counted from the record's start, not from the buffer's: {24, 8} covers bytes
// 24 to 31. A span may join neighbouring fields, as that one does with byteSize and data.
struct Span {
    int offset, width;
};

// Every byte outside `allowed` (offsets from the record's start, canaries
// included) is as it was at the last Snapshot.
template <int Size>
static bool CheckOnlyChanged(Fenced<Size>& r, const Span* allowed, int count, const char* what)
{
    // The offset runs from -32 in the front margin, through the record, to Size + 31 in the back
    // one, so the margins go through the same test as the fields. The first changed byte outside
    // the spans ends the search, and the whole record counts as one check either way.
    for (int i = 0; i < (int)sizeof r.bytes; i++) {
        int offset = i - MARGIN;
        bool free = false;
        for (int k = 0; k < count; k++)
            free = free || (offset >= allowed[k].offset && offset < allowed[k].offset + allowed[k].width);
        if (!free && r.bytes[i] != r.before[i]) {
            Check(false, what);
            printf("  byte %d changed: %02x -> %02x\n", offset, r.before[i], r.bytes[i]);
            return false;
        }
    }
    return Check(true, what);
}

template <int Size>
static bool CheckUnchanged(Fenced<Size>& r, const char* what)
{
    // With a count of 0 the loop over the spans does not run, so no byte is exempt.
    return CheckOnlyChanged(r, nullptr, 0, what);
}

// These accessors copy bytes rather than cast the address, so they need neither alignment nor a
// declared struct. They take the address given by at(), and an offset from the enum above.
static int Get32(const unsigned char* r, int offset)
{
    int v;
    memcpy(&v, r + offset, 4);
    return v;
}
static void Put32(unsigned char* r, int offset, int v) { memcpy(r + offset, &v, 4); }
// The result is signed and widens with its sign. A storage mode of 0xFFFF therefore reads as -1
// and can be compared directly with an int.
static short Get16(const unsigned char* r, int offset)
{
    short v;
    memcpy(&v, r + offset, 2);
    return v;
}
static void Put16(unsigned char* r, int offset, short v) { memcpy(r + offset, &v, 2); }
static void* GetPtr(const unsigned char* r, int offset)
{
    void* p;
    memcpy(&p, r + offset, 4);
    return p;
}
static void PutPtr(unsigned char* r, int offset, const void* p) { memcpy(r + offset, &p, 4); }
// The caller names the function type and nothing checks it: the signature and calling convention
// must be those of the field at that offset. Reading the field at each use means that the function
// called is the one the plug-in stored.
template <typename F>
static F GetFn(const unsigned char* r, int offset)
{
    F f;
    memcpy(&f, r + offset, sizeof f);
    return f;
}
template <typename F>
static void PutFn(unsigned char* r, int offset, F f)
{
    memcpy(r + offset, &f, sizeof f);
}

// The runtime's side of the calls.

static Fenced<64> info;          // PluginTypeInfo; the runtime's own fields follow byte 24
static Fenced<192> services;     // HostServices
// The 20 bytes beyond the last operator slot stand for fields of the runtime that the type must
// leave alone. They are part of the record, so CheckOnlyChanged covers them along with the
// margins.
static Fenced<TT_USED + 20> table;  // the complex type's TypeHandlerTable
static Fenced<VR_USED> argRecord;   // the record of the argument just evaluated
// Large enough for the widest value, a complex of two doubles. Successive arguments share it, so a
// pointer into it kept by the plug-in would see the next argument's bytes.
static unsigned char argData[16];
// The services record holds the address of this cell, not of the argument record, so the plug-in
// follows two pointers: cell to record, then record to data. SetArg sets it.
static void* argCell;
static int tokenType, tokenValue;

// Memory: every block fenced, filled with garbage, and accounted for.
enum { MAX_BLOCKS = 64, GUARD = 16, GARBAGE = 0xDD, GUARD_BYTE = 0xEE };
// base is what malloc returned; the plug-in holds base + GUARD. bytes is the size it asked for,
// without the guards, and live turns false at release while the entry stays, so a check can still
// ask about a released block.
struct Block {
    unsigned char* base;
    int bytes;
    bool live;
};
static Block blocks[MAX_BLOCKS];
static int blockCount, allocations, frees, badFrees;

// Surrounds the block with guards: a request for 32 bytes takes 64 from malloc, laid out as 16
// guard bytes, 32 garbage bytes and 16 guard bytes. The garbage makes the zero checks in
// CheckStorage meaningful, since an element that AllocStorage did not clear would read as 0xDD
// bytes.
static void* __cdecl AllocMemory(int bytes)
{
    allocations++;
    unsigned char* base = (unsigned char*)malloc((size_t)bytes + 2 * GUARD);
    memset(base, GUARD_BYTE, (size_t)bytes + 2 * GUARD);
    memset(base + GUARD, GARBAGE, (size_t)bytes);
    // Entries are not reused, so the table has room for 64 allocations in a whole run. A block
    // past that is handed out but not recorded, and its release would then count as a bad one;
    // raise MAX_BLOCKS before adding checks that allocate more.
    if (blockCount < MAX_BLOCKS)
        blocks[blockCount++] = {base, bytes, true};
    return base + GUARD;
}

// Has to run while the block is still allocated, so FreeMemory calls it ahead of free. It looks at
// the 16 bytes on each side and so sees writes just before and just after the block.
static bool GuardsIntact(const Block& b)
{
    for (int i = 0; i < GUARD; i++)
        if (b.base[i] != GUARD_BYTE || b.base[GUARD + b.bytes + i] != GUARD_BYTE)
            return false;
    return true;
}

static void __cdecl FreeMemory(void* p)
{
    frees++;
    for (int i = 0; i < blockCount; i++) {
        // Dead entries are passed over because malloc may hand out the address of a released block
        // again. Without the test on live, the release of the new block could match the old entry.
        if (blocks[i].live && blocks[i].base + GUARD == p) {
            Check(GuardsIntact(blocks[i]), "a freed block's guard bytes are intact");
            blocks[i].live = false;
            free(blocks[i].base);
            return;
        }
    }
    // Reached for a null pointer, a second release or a pointer from elsewhere. The pointer is not
    // passed on to free, so the run goes on and the fault shows as a failed check instead of a
    // damaged heap.
    badFrees++;
    printf("FAIL [%s] FreeMemory of a pointer AllocMemory did not give\n", group);
    failed++;
}

static int LiveBlocks()
{
    int n = 0;
    for (int i = 0; i < blockCount; i++)
        n += blocks[i].live;
    return n;
}

// A script call as the runtime's tokens and arguments: the host walks it as
// the plug-in asks for tokens and arguments. A CALL item is a nested call of
// the plug-in, evaluated while the outer call reads that argument.
enum ItemKind { OPEN, CLOSE, COMMA, VALUE, CALL, STATUS, LITERAL_40, END };
// The items form one flat list: the parentheses and arguments of a nested call come right after
// its CALL item. Outer and inner calls move the same position forward, so the inner call must
// consume exactly its own items for the outer one to carry on correctly.
struct Item {
    ItemKind kind;
    short type;     // VALUE: the value's type
    double re, im;  // VALUE: the value (an int in re for INT_TYPE)
    int number;     // VALUE: GetArg's status; CALL: the id; STATUS: GetArg's status
};

static constexpr Item Open() { return {OPEN, 0, 0, 0, 0}; }
static constexpr Item Close() { return {CLOSE, 0, 0, 0, 0}; }
static constexpr Item Comma() { return {COMMA, 0, 0, 0, 0}; }
static constexpr Item Cx(double re, double im, int status = 0) { return {VALUE, COMPLEX_TYPE, re, im, status}; }
static constexpr Item Dbl(double x) { return {VALUE, DOUBLE_TYPE, x, 0, 0}; }
static constexpr Item Int(int i) { return {VALUE, INT_TYPE, (double)i, 0, 0}; }
static constexpr Item Str() { return {VALUE, STRING_TYPE, 0, 0, 0}; }
static constexpr Item Call(int id) { return {CALL, 0, 0, 0, id}; }
static constexpr Item Status(int s) { return {STATUS, 0, 0, 0, s}; }
// '(' is 40 in ASCII, so this token has the same value as an opening parenthesis and differs from
// it in its type alone. It tests that the plug-in looks at both.
static constexpr Item Literal40() { return {LITERAL_40, 0, 0, 0, 0}; }
// Each list has to finish with this item. Advance does not move beyond it, which keeps the
// position inside the array however many tokens the plug-in asks for.
static constexpr Item End() { return {END, 0, 0, 0, 0}; }

// Borrowed from the caller of Begin, not copied: the array must live until the call has ended.
static const Item* script;
static int position, nextTokenCalls, getArgCalls, getDoubleArgCalls, raisedCount, raisedNumber;
static double defaults[8];

// Copies the current item into the two cells whose addresses the plug-in got with the services. It
// has to follow each change of position, or the plug-in would judge an old token. Marks have type
// 0, with the character as their value; a STATUS item also shows type 0 but value 0, so it matches
// none of the marks.
static void ShowToken()
{
    const Item& it = script[position];
    switch (it.kind) {
    case OPEN: tokenType = 0, tokenValue = '('; break;
    case CLOSE: tokenType = 0, tokenValue = ')'; break;
    case COMMA: tokenType = 0, tokenValue = ','; break;
    case LITERAL_40: tokenType = 1, tokenValue = 40; break;  // the int literal 40, not "("
    case CALL: tokenType = 9, tokenValue = it.number; break;
    case END: tokenType = 5, tokenValue = 0; break;
    default: tokenType = it.type, tokenValue = 0; break;
    }
}

static void Advance()
{
    if (script[position].kind != END)
        position++;
    ShowToken();
}

// Clears the call counters, so what a check reads afterwards belongs to the latest outer call. A
// nested call does not come through here: it continues on the same list and adds to the same
// counters. Groups that call handlers directly reset raisedCount themselves.
static void Begin(const Item* items)
{
    script = items;
    position = 0;
    nextTokenCalls = getArgCalls = getDoubleArgCalls = raisedCount = 0;
    ShowToken();
}

// Counts the plug-in's own requests. The argument services move on through Advance instead, so a
// count of 1 means that the plug-in itself took one token, whatever GetArg consumed.
static void __cdecl NextToken()
{
    nextTokenCalls++;
    Advance();
}

// Does not return: the exception starts in the host, unwinds the plug-in's frames and arrives back
// in the host's catch. The number is recorded first, which lets Run tell this path from an
// HSPERROR that the plug-in threw itself.
static void __cdecl RaiseError(int error)
{
    raisedCount++;
    raisedNumber = error;
    throw (HSPERROR)error;
}

static void* Dispatch(int* type, int id)
{
    return GetFn<FunctionHandlerFn>(info.at(), INFO_FUNCTION_HANDLER)(type, id);
}

static ConvertFn ConvertOut() { return GetFn<ConvertFn>(table.at(), TT_CONVERT_OUT); }

// The value goes where the runtime keeps its last evaluated argument: one
// record, reused by every argument, nested ones included.
static void SetArg(short type, const void* value, int bytes)
{
    // Clearing first means that a 4-byte int leaves no bytes of an earlier 16-byte complex behind
    // it.
    memset(argData, 0, sizeof argData);
    memcpy(argData, value, (size_t)bytes);
    Put16(argRecord.at(), VR_TYPE, type);
    PutPtr(argRecord.at(), VR_DATA, argData);
    argCell = argRecord.at();
    // Taken after the host's own writes, so a later CheckUnchanged compares against the latest
    // argument and shows what the plug-in alone did to the record.
    argRecord.Snapshot();
}

// The comma after an argument is taken by the service that read the argument. The plug-in
// therefore finds the next argument or the \")\" as its current token and does not have to skip
// commas.
static void SkipComma()
{
    if (script[position].kind == COMMA)
        Advance();
}

// Gives the number of bytes written, 16 at the most, so out needs room for that many. A type other
// than complex, double and int is treated as a string and gives \"text\" with its terminator, 5
// bytes.
static int ValueBytes(const Item& it, unsigned char* out)
{
    if (it.type == COMPLEX_TYPE) {
        double z[2] = {it.re, it.im};
        memcpy(out, z, 16);
        return 16;
    }
    if (it.type == DOUBLE_TYPE) {
        memcpy(out, &it.re, 8);
        return 8;
    }
    if (it.type == INT_TYPE) {
        int i = (int)it.re;
        memcpy(out, &i, 4);
        return 4;
    }
    memcpy(out, "text", 5);
    return 5;
}

static int __cdecl GetArg()
{
    getArgCalls++;
    Item it = script[position];
    // The status goes back without a value being stored, so the argument record still holds
    // whatever was read before. A plug-in that went on despite the status would use that old
    // value.
    if (it.kind == STATUS) {
        Advance();
        return it.number;
    }
    if (it.kind == VALUE) {
        unsigned char bytes[16];
        int n = ValueBytes(it, bytes);
        SetArg(it.type, bytes, n);
        Advance();
        SkipComma();
        return it.number;
    }
    // The CALL item is stepped over first, since the handler expects \"(\" as its current token.
    // The result then goes into the one argument record, on top of the outer call's previous
    // argument, which is why the plug-in must copy an operand before it asks for the next one.
    if (it.kind == CALL) {
        Advance();
        int type = 0;
        void* result = Dispatch(&type, it.number);
        SetArg((short)type, result, type == COMPLEX_TYPE ? 16 : 8);
        SkipComma();
        return 0;
    }
    // A mark, a literal or the end gives status 1 and leaves the position alone, so the token is
    // still there for the plug-in to look at.
    return 1;  // no argument here
}

static double AsDouble(short type, const void* value)
{
    double d = 0;
    // After the conversion value points to a double while type still says complex, so the int
    // branch is passed over and the last lines copy the 8 bytes. A complex with a nonzero
    // imaginary part comes out as NaN here, as ConvertOut defines it.
    if (type == COMPLEX_TYPE)
        value = ConvertOut()(value, DOUBLE_TYPE);  // the type's own conversion, as the runtime does
    if (type == INT_TYPE) {
        int i;
        memcpy(&i, value, 4);
        return i;
    }
    memcpy(&d, value, 8);
    return d;
}

static double __cdecl GetDoubleArg(double defaultValue)
{
    // The first eight defaults are kept for checks to inspect, but the count goes on, so a surplus
    // call still shows.
    if (getDoubleArgCalls < 8)
        defaults[getDoubleArgCalls] = defaultValue;
    getDoubleArgCalls++;
    Item it = script[position];
    // A comma where a value is due means an omitted argument: it is consumed and the default
    // stands in. At \")\" the last return gives the default without moving, so for \"()\" both
    // requests of id 0 get their defaults and \")\" is still there for the closing check.
    if (it.kind == COMMA) {
        Advance();
        return defaultValue;
    }
    if (it.kind == VALUE) {
        unsigned char bytes[16];
        ValueBytes(it, bytes);
        Advance();
        SkipComma();
        return AsDouble(it.type, bytes);
    }
    // Unlike GetArg, this leaves the argument record alone: the nested result is read straight
    // from the pointer the plug-in returned and passed on by value. The outer call must therefore
    // keep its first number itself while the inner call runs.
    if (it.kind == CALL) {
        Advance();
        int type = 0;
        void* result = Dispatch(&type, it.number);
        SkipComma();
        return AsDouble((short)type, result);
    }
    return defaultValue;  // omitted
}

static InitFn registeredInit;
static int registerCalls, registeredNumber;
static bool handlersSetAtRegistration;
static double callDuringRegistration[2];

static void __cdecl RegisterType(int number, InitFn init)
{
    registerCalls++;
    registeredNumber = number;
    registeredInit = init;
    // info.before is the snapshot CheckRegistration took just ahead of the entry call, so a
    // difference here means that the entry has already stored both handlers by the time it
    // registers the type.
    handlersSetAtRegistration = GetPtr(info.at(), INFO_FUNCTION_HANDLER) != GetPtr(info.before + MARGIN, INFO_FUNCTION_HANDLER) &&
                                GetPtr(info.at(), INFO_TERMINATE) != GetPtr(info.before + MARGIN, INFO_TERMINATE);
    // The number goes in before init runs, because init reads it from the table. The snapshot
    // comes after this write and before init, so that the later comparison shows init's writes and
    // nothing else.
    Put16(table.at(), TT_TYPE_NUMBER, COMPLEX_TYPE);
    table.Snapshot();
    init(table.at());
    // A handler runs inside the registration: the services and token cells
    // must already be stored.
    if (handlersSetAtRegistration) {
        // Done only when the handlers are stored, since the field would otherwise hold canary
        // bytes and calling it would crash the host. The result is copied out at once, and
        // CheckRegistration compares it with 1.5-2i.
        Item make[] = {Open(), Dbl(1.5), Comma(), Dbl(-2), Close(), End()};
        Begin(make);
        int type = 0;
        memcpy(callDuringRegistration, Dispatch(&type, 0), 16);
    }
}

// Services the plug-in must not call: each reports its own slot.
template <int Offset>
static void __cdecl Unlisted()
{
    // Each offset makes a function of its own, so the message can name the slot. One signature
    // without parameters can stand in for all services because under __cdecl the caller removes
    // the arguments, whatever it pushed.
    failed++;
    printf("FAIL [%s] the plug-in called the unlisted service at byte %d\n", group, Offset);
}

static void InstallServices()
{
    services.Fill();
    typedef void(__cdecl * Service)();
    // Entry i stands for the field at byte 4 * i, and a 0 marks a field that gets its real content
    // below: entry 4 is byte 16, the argument record's cell, and entry 24 is byte 96, RaiseError.
    // A service added below needs a 0 here only for clarity, as the later write replaces the
    // entry.
    Service unlisted[] = {
        Unlisted<0>, Unlisted<4>, Unlisted<8>, Unlisted<12>, 0, Unlisted<20>, 0, 0,
        Unlisted<32>, Unlisted<36>, Unlisted<40>, Unlisted<44>, Unlisted<48>, Unlisted<52>,
        Unlisted<56>, Unlisted<60>, Unlisted<64>, Unlisted<68>, Unlisted<72>, Unlisted<76>,
        Unlisted<80>, Unlisted<84>, Unlisted<88>, Unlisted<92>, 0, Unlisted<100>, Unlisted<104>,
        0, 0, Unlisted<116>, 0, Unlisted<124>, Unlisted<128>, Unlisted<132>, Unlisted<136>, 0, 0,
        Unlisted<148>, Unlisted<152>, Unlisted<156>, 0,
    };
    for (int i = 0; i < (int)(sizeof unlisted / sizeof unlisted[0]); i++)
        if (unlisted[i])
            PutFn(services.at(), i * 4, unlisted[i]);
    // The plug-in gets the addresses of these three variables, not their contents, so it sees each
    // new token and argument without being told.
    PutPtr(services.at(), SV_ARG_RECORD_CELL, &argCell);
    PutPtr(services.at(), SV_TOKEN_TYPE, &tokenType);
    PutPtr(services.at(), SV_TOKEN_VALUE, &tokenValue);
    PutFn(services.at(), SV_RAISE_ERROR, RaiseError);
    PutFn(services.at(), SV_NEXT_TOKEN, NextToken);
    PutFn(services.at(), SV_GET_ARG, GetArg);
    PutFn(services.at(), SV_GET_DOUBLE_ARG, GetDoubleArg);
    PutFn(services.at(), SV_ALLOC_MEMORY, AllocMemory);
    PutFn(services.at(), SV_FREE_MEMORY, FreeMemory);
    PutFn(services.at(), SV_REGISTER_TYPE, RegisterType);
    // The reference for both comparisons of this record, the one after registration and the one at
    // the end of the run. Anything written into services later would fail the last one.
    services.Snapshot();
}

// Calls a one-argument function as the runtime calls the __stdcall entry and
// gives how far ESP moved across the call: 0 when the callee popped its
// argument, as __stdcall requires.
static int StdcallStackDelta(void* function, void* argument)
{
    int before, after;
    // The saved stack pointer is in ESI and the function's address in EBX, registers that a callee
    // must preserve, so the saved value survives the call. Writing it back to ESP afterwards puts
    // the stack right even when the callee did not pop, so the host can go on and report the
    // result.
    __asm__ volatile(
        "movl %%esp, %0\n\t"
        "pushl %3\n\t"
        "call *%2\n\t"
        "movl %%esp, %1\n\t"
        "movl %0, %%esp\n\t"
        : "=&S"(before), "=&D"(after)
        : "b"(function), "m"(argument)
        : "eax", "ecx", "edx", "memory", "cc");
    // The push lowers ESP by 4. A __stdcall callee removes those 4 bytes on return, which gives 0;
    // a __cdecl one leaves them, which gives 4.
    return before - after;
}

// One call of the function handler, and what came of it.

static const int UNWRITTEN = 0x5A5A5A5A;

// result is meaningful only when threw is false. It points into memory of the plug-in, so a check
// has to read it before the next call into the plug-in.
struct Outcome {
    bool threw;
    int error;        // the HSPERROR caught, -1 for an exception of another type
    bool raised;      // it came through the RaiseError service
    int type;         // the type out-parameter
    void* result;
    bool consumed;    // every token of the call was read
};

static Outcome Run(int id, const Item* items)
{
    // type starts as a pattern that is no type number, which lets CheckError see that a failing
    // call did not touch the caller's variable.
    Outcome o = {false, 0, false, UNWRITTEN, nullptr, false};
    Begin(items);
    try {
        o.result = Dispatch(&o.type, id);
    } catch (HSPERROR e) {
        o.threw = true;
        o.error = e;
        // Both tests are needed: the count shows that the service was used during this call, and
        // the number ties it to the error that arrived.
        o.raised = raisedCount > 0 && raisedNumber == e;
    } catch (...) {
        o.threw = true;
        o.error = -1;
    }
    // True only if the closing \")\" was taken too, so a plug-in that returns a correct value but
    // stops one token early does not pass.
    o.consumed = script[position].kind == END;
    return o;
}

// The error, raised the way the runtime expects: thrown as HSPERROR from the
// plug-in (3 to 6), or through RaiseError (21, 32). The call gives no result.
static bool CheckError(const Outcome& o, int error, const char* what)
{
    bool viaService = error == ERR_UNSUPPORTED_FUNCTION || error == ERR_MISSING_PARENTHESIS;
    // Comparing raised with viaService refuses both mix-ups: a 21 thrown directly by the plug-in,
    // and a 5 sent through RaiseError.
    bool ok = o.threw && o.error == error && o.raised == viaService && o.type == UNWRITTEN;
    if (!Check(ok, what)) {
        if (!o.threw)
            printf("  no error (type %d)\n", o.type);
        else
            printf("  error %d %s, type out-parameter %s; want %d %s\n", o.error,
                   o.raised ? "through RaiseError" : "thrown by the plug-in",
                   o.type == UNWRITTEN ? "unwritten" : "written", error,
                   viaService ? "through RaiseError" : "thrown by the plug-in");
    }
    return ok;
}

static bool CheckComplexResult(const Outcome& o, Want re, Want im, const char* what)
{
    // These tests come before the result is read. After an error the pointer is null, and with
    // another type there may be fewer than 16 bytes of meaning behind it.
    if (o.threw || o.type != COMPLEX_TYPE || !o.consumed) {
        Check(false, what);
        printf("  threw %d (error %d), type %d, tokens consumed %d\n", o.threw, o.error, o.type,
               o.consumed);
        return false;
    }
    double z[2];
    memcpy(z, o.result, 16);
    return CheckComplex(z, re, im, what);
}

static bool CheckRealResult(const Outcome& o, Want x, const char* what)
{
    if (o.threw || o.type != DOUBLE_TYPE || !o.consumed) {
        Check(false, what);
        printf("  threw %d (error %d), type %d, tokens consumed %d\n", o.threw, o.error, o.type,
               o.consumed);
        return false;
    }
    double d;
    memcpy(&d, o.result, 8);
    bool ok = Matches(d, x);
    if (!Check(ok, what)) {
        PrintDouble("got", d);
        PrintWant("want", x);
    }
    return ok;
}

static Outcome RunUnary(int id, double re, double im)
{
    // One array serves successive calls. It is static because script keeps pointing to it after
    // Run has returned.
    static Item items[4];
    items[0] = Open();
    items[1] = Cx(re, im);
    items[2] = Close();
    items[3] = End();
    return Run(id, items);
}

// The checks, group by group.

static void* library;

static void CheckLoading()
{
    group = "exports";
    Check(GetProcAddress(library, "_hsp3cmdinit@4") != nullptr, "_hsp3cmdinit@4 is exported");
    Check(GetProcAddress(library, "HspVarComplex_Init") != nullptr, "HspVarComplex_Init is exported");
    Check(GetProcAddress(library, "HspVarComplex_typeid") != nullptr, "HspVarComplex_typeid is exported");
    // A 32-bit __stdcall function is decorated as _name@bytes, and GetProcAddress wants the exact
    // spelling. Finding any of these would mean that the export list holds an extra or a renamed
    // entry.
    static const char* aliases[] = {"hsp3cmdinit@4", "hsp3cmdinit", "_hsp3cmdinit", "FunctionDispatch",
                                    "DllMain@12", "_HspVarComplex_Init"};
    for (const char* name : aliases)
        if (!Check(GetProcAddress(library, name) == nullptr, "no other spelling or entry is exported"))
            printf("  %s is exported\n", name);
}

static void CheckRegistration()
{
    group = "entry";
    TypeIdFn typeId = (TypeIdFn)GetProcAddress(library, "HspVarComplex_typeid");
    void* init = GetProcAddress(library, "HspVarComplex_Init");
    // Must come before the entry call below: the number is 0 just until HspVarComplex_Init has run
    // once in this process.
    CheckInt(typeId(), 0, "HspVarComplex_typeid is 0 before registration");

    // The records are filled before any real value goes in, and info is snapshotted last, with the
    // services pointer already in it. Filling again after this would wipe out handlers that all
    // later groups fetch from info and table.
    info.Fill();
    table.Fill();
    InstallServices();
    PutPtr(info.at(), INFO_HOST_SERVICES, services.at());
    info.Snapshot();
    int delta = StdcallStackDelta(GetProcAddress(library, "_hsp3cmdinit@4"), info.at());
    if (!Check(delta == 0, "hsp3cmdinit is __stdcall: it pops its 4-byte argument"))
        printf("  ESP moved by %d bytes across the call\n", delta);

    CheckInt(registerCalls, 1, "hsp3cmdinit calls RegisterType once");
    CheckInt(registeredNumber, -1, "RegisterType gets -1: no particular type number");
    Check((void*)registeredInit == init, "RegisterType gets the exported HspVarComplex_Init");
    Check(handlersSetAtRegistration, "both handlers are stored before RegisterType is called");
    CheckComplex(callDuringRegistration, X(1.5), X(-2), "a call inside the registration works");

    static const Span infoFields[] = {{INFO_FUNCTION_HANDLER, 4}, {INFO_TERMINATE, 4}};
    CheckOnlyChanged(info, infoFields, 2, "PluginTypeInfo: only bytes 16 to 23 are written");
    Check(GetPtr(info.at(), INFO_FUNCTION_HANDLER) != GetPtr(info.at(), INFO_TERMINATE),
          "the function handler and Terminate are different functions");
    CheckUnchanged(services, "HostServices is not written");

    // Each 12-byte span joins three neighbouring handler pointers, such as ConvertIn, ConvertOut
    // and ElementPtr at 20 to 31. The resultType field is not listed: registration keeps its
    // address but must not write to it.
    static const Span tableFields[] = {
        {TT_VERSION, 2}, {TT_FLAGS, 2}, {TT_VALUE_SIZE, 2}, {TT_NAME, 4}, {TT_CONVERT_IN, 12},
        {TT_ALLOC_STORAGE, 12}, {TT_BLOCK_INFO, 12}, {TT_OPERATORS, 64},
    };
    CheckOnlyChanged(table, tableFields, 8,
                     "TypeHandlerTable: the runtime's fields (0-3, 10, 16, 32-47, 60, 140 on) are kept");
    CheckInt(Get16(table.at(), TT_VERSION), 1, "interfaceVersion is 1");
    CheckInt(Get16(table.at(), TT_FLAGS), 9, "capabilityFlags is 9");
    CheckInt(Get16(table.at(), TT_VALUE_SIZE), 16, "valueSize is 16");
    const char* name = (const char*)GetPtr(table.at(), TT_NAME);
    Check(name && strcmp(name, "complex") == 0, "typeName is \"complex\"");
    static const int handlers[] = {TT_CONVERT_IN, TT_CONVERT_OUT, TT_ELEMENT_PTR, TT_ALLOC_STORAGE,
                                   TT_FREE_STORAGE, TT_ELEMENT_SIZE, TT_BLOCK_INFO, TT_RESERVE_BLOCK,
                                   TT_ASSIGN};
    // A handler slot counts as filled when it is neither null nor the canary pattern. The
    // operators are tested against null alone; CheckOperators calls each of them later.
    bool all = true;
    for (int offset : handlers)
        all = all && GetPtr(table.at(), offset) != nullptr && Get32(table.at(), offset) != (int)0xA5A5A5A5;
    for (int slot = 0; slot < 16; slot++)
        all = all && GetPtr(table.at(), TT_OPERATORS + 4 * slot) != nullptr;
    Check(all, "every handler slot the type fills holds a function");
    CheckInt(typeId(), COMPLEX_TYPE, "HspVarComplex_typeid gives the number the runtime assigned");

    TerminateFn terminate = GetFn<TerminateFn>(info.at(), INFO_TERMINATE);
    CheckInt(terminate(0), 0, "Terminate returns 0");
    CheckInt(typeId(), COMPLEX_TYPE, "Terminate leaves the state as it was");

    // The 16-bit type number is sign-extended; re-registering on the real
    // table puts everything back.
    static Fenced<TT_USED> other;
    // HspVarComplex_Init keeps the address of the table's resultType field as well as the type
    // number. Until it runs again on the real table below, operators would report their result
    // types into this scratch record.
    other.Fill();
    Put16(other.at(), TT_TYPE_NUMBER, -16);
    ((InitFn)init)(other.at());
    // -16 is stored as 0xFFF0; read without its sign it would come back as 65520.
    CheckInt(typeId(), -16, "the 16-bit type number is widened with its sign");
    ((InitFn)init)(table.at());
    CheckInt(typeId(), COMPLEX_TYPE, "the type registered again has its own number");
}

// DllMain is reached through the image's entry point, which mingw's start-up
// code forwards; the loader has already called it for the process attach.
static void CheckDllMain()
{
    group = "DllMain";
    const unsigned char* image = (const unsigned char*)library;
    // A module handle is the address where the image is loaded. The 32-bit value at 0x3C gives the
    // offset of the PE header, and the one 0x28 bytes into that header gives the entry point
    // relative to the load address: 4 bytes of signature, 20 of file header and 16 into the
    // optional header.
    int pe = Get32(image, 0x3C);
    DllEntryFn entry = (DllEntryFn)(image + Get32(image, pe + 0x28));
    CheckInt(entry(library, 2, nullptr), 1, "DllMain returns TRUE for a thread attach");
    CheckInt(entry(library, 3, nullptr), 1, "DllMain returns TRUE for a thread detach");
}

static void CheckDispatcherFrame()
{
    group = "dispatcher";
    {
        Item s[] = {Open(), Cx(3, 4), Close(), End()};
        CheckRealResult(Run(1, s), X(5), "id 1 of 3+4i is 5.0, a double");
    }
    {
        // The square of 1e200 is 1e400, beyond the largest double of about 1.8e308, so a modulus
        // computed in plain doubles would come out infinite.
        Item s[] = {Open(), Cx(1e200, 1e200), Close(), End()};
        CheckRealResult(Run(1, s), U(1.4142135623730951e200), "id 1 of 1e200+1e200i: the squares carried wide");
    }
    {
        Item s[] = {Open(), Cx(3, 4, -1), Close(), End()};
        CheckRealResult(Run(1, s), X(5), "GetArg's status -1 also means a value was read");
    }
    {
        Item s[] = {Open(), Dbl(1.5), Comma(), Dbl(-2), Close(), End()};
        CheckComplexResult(Run(0, s), X(1.5), X(-2), "id 0 of 1.5 and -2 is 1.5-2i");
    }
    {
        Item s[] = {Open(), Close(), End()};
        Outcome o = Run(0, s);
        CheckComplexResult(o, X(0.0), X(0.0), "id 0 with both arguments omitted is +0+0i");
        // The counters still describe the call just made, so this has to stand before the next
        // Run. Comparing bits with 0 asks for +0.0 as the default; -0.0 would fail.
        Check(getDoubleArgCalls == 2 && Bits(defaults[0]) == 0 && Bits(defaults[1]) == 0,
              "id 0 asks GetDoubleArg twice, with the default 0.0");
    }
    {
        Item s[] = {Open(), Int(2), Comma(), Dbl(0), Close(), End()};
        CheckComplexResult(Run(4, s), X(2), X(0.0), "id 4 with r 2 and theta 0 is 2+0i");
    }
    // The two cases with re -1 differ in the sign of a zero alone, and the result jumps from pi to
    // -pi between them. Plain == in the plug-in or in this table would not tell them apart.
    static const struct {
        int id;
        double re, im;
        Want want;
        const char* what;
    } reals[] = {
        {2, -1, 0.0, U(pi), "id 2 of -1+0i is pi"},
        {2, -1, -0.0, U(-pi), "id 2 of -1-0i is -pi"},
        {2, 0, 0, X(0.0), "id 2 of 0+0i is 0.0"},
        {2, 0, 1, U(halfPi), "id 2 of 0+1i is pi/2"},
        {5, 1.5, -2, X(1.5), "id 5 of 1.5-2i is 1.5"},
        {6, 1.5, -2, X(-2), "id 6 of 1.5-2i is -2.0"},
    };
    for (const auto& c : reals)
        CheckRealResult(RunUnary(c.id, c.re, c.im), c.want, c.what);
    CheckComplexResult(RunUnary(3, 1, 2), X(1), X(-2), "id 3 of 1+2i is 1-2i");
    CheckComplexResult(RunUnary(3, 1, 0), X(1), X(-0.0), "id 3 of 1+0i is 1-0i");
}

static void CheckErrors()
{
    group = "errors";
    static const int unbound[] = {7, 15, 18, 66, -1, 100000};
    for (int id : unbound) {
        Item s[] = {Open(), Cx(1, 1), Close(), End()};
        Outcome o = Run(id, s);
        CheckError(o, ERR_UNSUPPORTED_FUNCTION, "an unbound id raises 21 through RaiseError");
        Check(getArgCalls == 0 && nextTokenCalls == 1, "an unbound id reads no argument");
    }
    {
        // Id 7 is unbound as well, so both errors apply to this call. Getting 32 rather than 21 is
        // what shows which test comes first.
        Item s[] = {Cx(1, 1), Close(), End()};
        Outcome o = Run(7, s);
        CheckError(o, ERR_MISSING_PARENTHESIS, "no \"(\" raises 32 before the id is looked at");
        Check(nextTokenCalls == 0, "no token is taken before the \"(\" check");
    }
    {
        Item s[] = {Literal40(), Cx(1, 1), Close(), End()};
        CheckError(Run(1, s), ERR_MISSING_PARENTHESIS, "the int 40 is not \"(\": 32");
    }
    {
        Item s[] = {Comma(), Cx(1, 1), Close(), End()};
        CheckError(Run(1, s), ERR_MISSING_PARENTHESIS, "a mark other than \"(\" raises 32");
    }
    {
        // GetArg takes the comma along with the first value, so the plug-in finds the second
        // value's token where \")\" is due.
        Item s[] = {Open(), Cx(1, 1), Comma(), Cx(2, 2), Close(), End()};
        CheckError(Run(1, s), ERR_MISSING_PARENTHESIS, "a surplus argument raises 32");
    }
    {
        Item s[] = {Open(), Cx(1, 1), Literal40(), End()};
        CheckError(Run(3, s), ERR_MISSING_PARENTHESIS, "no \")\" raises 32");
    }
    static const int statuses[] = {1, 2, -2};
    for (int status : statuses) {
        Item s[] = {Open(), Status(status), Close(), End()};
        CheckError(Run(1, s), ERR_BAD_ARGUMENT, "a GetArg status other than -1 and 0 throws 5");
    }
    {
        Item s[] = {Open(), Int(1), Close(), End()};
        CheckError(Run(5, s), ERR_TYPE_MISMATCH, "an int argument where a complex is wanted throws 6");
    }
    {
        Item s[] = {Open(), Dbl(1), Close(), End()};
        CheckError(Run(16, s), ERR_TYPE_MISMATCH, "a double argument throws 6");
    }
    {
        Item s[] = {Open(), Cx(2, 0), Comma(), Str(), Close(), End()};
        CheckError(Run(21, s), ERR_TYPE_MISMATCH, "a string as the second argument throws 6");
    }
    {
        // The inner call gives the modulus of 1+1i as a double, and GetArg stores it with type 3.
        // The outer call wants a complex and does not convert, so it throws 6.
        Item s[] = {Open(), Call(1), Open(), Cx(1, 1), Close(), Close(), End()};
        CheckError(Run(1, s), ERR_TYPE_MISMATCH, "a nested call's double result is not complex: 6");
    }
    {
        // an error in a nested call leaves through both calls' frames
        Item s[] = {Open(), Call(7), Open(), Close(), Close(), End()};
        CheckError(Run(16, s), ERR_UNSUPPORTED_FUNCTION, "a nested call's 21 ends the outer call");
    }
    {
        Item s[] = {Open(), Call(1), Open(), Status(2), Close(), Close(), End()};
        CheckError(Run(16, s), ERR_BAD_ARGUMENT, "a nested call's 5 ends the outer call");
    }
}

static void CheckNesting()
{
    group = "nested calls";
    {
        // cx_pow(2, cx_log(i)): the base is read before the exponent's call
        // reuses the runtime's argument record
        Item s[] = {Open(), Cx(2, 0), Comma(), Call(16), Open(), Cx(0, 1), Close(), Close(), End()};
        // log(i) is (pi/2)i, so the power is cos t + i sin t with t = ln 2 * pi/2 = 1.0888. A
        // plug-in that kept a pointer to its first argument would find the exponent there, since
        // the nested result was stored in the same record, and would raise the wrong base.
        CheckComplexResult(Run(21, s), A(0.46355514840799819, 4e-16), A(0.88606806983687138, 4e-16),
                           "id 21 with id 16 in its exponent uses its first argument as the base");
    }
    {
        // cx_make(1.5, cx_make(7, 0)): the outer real part survives the inner call
        Item s[] = {Open(), Dbl(1.5), Comma(), Call(0), Open(), Dbl(7), Comma(), Dbl(0), Close(), Close(), End()};
        CheckComplexResult(Run(0, s), X(1.5), X(7), "id 0 with id 0 in its second argument keeps its first");
    }
    {
        // cx_conj(cx_conj(cx_conj(1+2i)))
        Item s[] = {Open(), Call(3), Open(), Call(3), Open(), Cx(1, 2), Close(), Close(), Close(), End()};
        CheckComplexResult(Run(3, s), X(1), X(-2), "three levels of nesting");
    }
    CheckUnchanged(argRecord, "the argument record is only read");
}

static void CheckStorage()
{
    group = "storage";
    raisedCount = 0;  // nothing here goes through RaiseError
    AllocStorageFn alloc = GetFn<AllocStorageFn>(table.at(), TT_ALLOC_STORAGE);
    FreeStorageFn release = GetFn<FreeStorageFn>(table.at(), TT_FREE_STORAGE);
    ElementPtrFn element = GetFn<ElementPtrFn>(table.at(), TT_ELEMENT_PTR);
    AssignFn assign = GetFn<AssignFn>(table.at(), TT_ASSIGN);
    BlockInfoFn blockInfo = GetFn<BlockInfoFn>(table.at(), TT_BLOCK_INFO);
    ElementSizeFn elementSize = GetFn<ElementSizeFn>(table.at(), TT_ELEMENT_SIZE);
    ReserveBlockFn reserve = GetFn<ReserveBlockFn>(table.at(), TT_RESERVE_BLOCK);
    // byteSize and data are neighbours at 24 and 28, so one span of 8 covers both. dimLength1 is
    // allowed because AllocStorage raises a length below 1 to 1.
    static const Span writable[] = {{VR_MODE, 2}, {VR_DIM1, 4}, {VR_BYTE_SIZE, 8}};
    int allocationsBefore = allocations, freesBefore = frees;

    static Fenced<VR_USED> var;
    // The record starts as canary bytes, so each field that AllocStorage reads has to be set by
    // hand before the snapshot: the mode -1 says that there is no storage yet. Fields left as
    // canaries are ones that it must not change.
    var.Fill();
    unsigned char* r = var.at();
    Put16(r, VR_TYPE, COMPLEX_TYPE);
    Put16(r, VR_MODE, -1);
    int dims[4] = {2, 0, 0, 0};
    for (int i = 0; i < 4; i++)
        Put32(r, VR_DIM1 + 4 * i, dims[i]);
    PutPtr(r, VR_DATA, nullptr);
    Put32(r, VR_ELEMENT_INDEX, 0);
    var.Snapshot();
    alloc(r, nullptr);
    CheckOnlyChanged(var, writable, 3, "AllocStorage writes only storageMode, dimLength1, byteSize, data");
    CheckInt(Get16(r, VR_MODE), 1, "new storage is owned: storageMode 1");
    CheckInt(Get32(r, VR_BYTE_SIZE), 32, "two elements are 32 bytes");
    CheckInt(allocations - allocationsBefore, 1, "one block is allocated");
    CheckInt(blocks[blockCount - 1].bytes, 32, "the block asked for is 32 bytes");
    unsigned char* data = (unsigned char*)GetPtr(r, VR_DATA);
    static const unsigned char zeros[80] = {0};
    Check(data && memcmp(data, zeros, 32) == 0, "every element starts as +0+0i");

    // values that only a bitwise copy keeps
    const uint64 nanPayload = 0x7ff80000deadbeefull;
    double v0[2], v1[2] = {-0.0, 1e-310};
    // The bits go in through memcpy because a numeric literal cannot carry a chosen NaN payload.
    // With it, -0.0 and the subnormal 1e-310 cover values that arithmetic or a comparison on the
    // way could alter.
    memcpy(&v0[0], &nanPayload, 8);
    v0[1] = -2.5;
    Put32(r, VR_ELEMENT_INDEX, 1);
    Check(element(r) == data + 16, "ElementPtr of element 1 is data + 16");
    assign(r, element(r), v1);
    Put32(r, VR_ELEMENT_INDEX, 0);
    assign(r, element(r), v0);
    Check(memcmp(data, v0, 16) == 0 && memcmp(data + 16, v1, 16) == 0,
          "Assign copies bit for bit: a NaN payload, -0 and a subnormal survive");
    // Index 2 is one past the end of the two elements. ElementPtr only computes an address, so
    // asking is allowed as long as nothing is read through it.
    Put32(r, VR_ELEMENT_INDEX, 2);
    Check(element(r) == data + 32, "ElementPtr of element 2 is data + 32");

    // grow to 5, keeping the contents
    Put32(r, VR_DIM1, 5);
    var.Snapshot();
    int freesBeforeGrow = frees;
    // A non-null keep asks for the contents to be carried over. Of the new 80 bytes, the first 32
    // come from the old block and the other 48 are cleared.
    alloc(r, r);
    CheckOnlyChanged(var, writable, 3, "growing writes only the storage fields");
    unsigned char* grown = (unsigned char*)GetPtr(r, VR_DATA);
    CheckInt(Get32(r, VR_BYTE_SIZE), 80, "five elements are 80 bytes");
    // The new block is obtained while the old one is still allocated, so the two addresses cannot
    // coincide. The old address is compared here but no longer read through.
    Check(grown != data, "the grown storage is a new block");
    Check(grown && memcmp(grown, v0, 16) == 0 && memcmp(grown + 16, v1, 16) == 0,
          "elements 0 and 1 are kept, bit for bit");
    Check(grown && memcmp(grown + 32, zeros, 48) == 0, "elements 2 to 4 are +0+0i");
    CheckInt(frees - freesBeforeGrow, 1, "the old block is released once");
    // Blocks are recorded in order of allocation, so the last entry is the grown block and the one
    // before it the original.
    Check(!blocks[blockCount - 2].live, "the block released is the old one");

    int remaining = 0;
    Check(blockInfo(r, grown + 64, &remaining) == grown + 64, "BlockInfo returns the element");
    CheckInt(remaining, 16, "BlockInfo of the last element: 16 bytes to the end");
    blockInfo(r, grown, &remaining);
    CheckInt(remaining, 80, "BlockInfo of the first element: 80 bytes to the end");
    CheckInt(elementSize(nullptr), 16, "ElementSize is 16");
    CheckInt(elementSize(grown), 16, "ElementSize is 16 whatever it is given");
    var.Snapshot();
    reserve(r, 1000);
    CheckUnchanged(var, "ReserveBlock does nothing");

    var.Snapshot();
    int freesBeforeRelease = frees;
    release(r);
    CheckOnlyChanged(var, writable, 3, "FreeStorage writes only storageMode and data");
    CheckInt(frees - freesBeforeRelease, 1, "FreeStorage releases the owned block");
    Check(GetPtr(r, VR_DATA) == nullptr && Get16(r, VR_MODE) == -1, "after FreeStorage: data null, mode -1");
    release(r);
    CheckInt(frees - freesBeforeRelease, 1, "a second FreeStorage releases nothing");

    // The byte counts follow from the product of the nonzero lengths times 16: 3, 0, 4, 0 gives 12
    // elements and 192 bytes; 2, 3, 4, 5 gives 120 elements and 1920 bytes. Only dimLength1 is
    // rewritten by the plug-in, so dim1After has no counterparts for the others.
    static const struct {
        int dims[4];
        int dim1After, bytes;
        const char* what;
    } shapes[] = {
        {{0, 0, 0, 0}, 1, 16, "all lengths 0: dimLength1 becomes 1, one element"},
        {{-5, 3, 0, 0}, 1, 48, "dimLength1 -5 becomes 1; the other lengths count"},
        {{3, 0, 4, 0}, 3, 192, "lengths 3, 0, 4, 0: a zero length is skipped, 12 elements"},
        {{2, 3, 4, 5}, 2, 1920, "four dimensions: 120 elements"},
    };
    for (const auto& c : shapes) {
        for (int i = 0; i < 4; i++)
            Put32(r, VR_DIM1 + 4 * i, c.dims[i]);
        alloc(r, nullptr);
        bool ok = Get32(r, VR_DIM1) == c.dim1After && Get32(r, VR_BYTE_SIZE) == c.bytes &&
                  blocks[blockCount - 1].bytes == c.bytes;
        unsigned char* d = (unsigned char*)GetPtr(r, VR_DATA);
        for (int i = 0; ok && i < c.bytes; i++)
            ok = d[i] == 0;
        if (!Check(ok, c.what))
            printf("  dimLength1 %d, byteSize %d\n", Get32(r, VR_DIM1), Get32(r, VR_BYTE_SIZE));
        release(r);
    }

    // fresh storage over owned storage: the old block is neither copied nor released
    Put32(r, VR_DIM1, 1);
    Put32(r, VR_DIM2, 0);
    Put32(r, VR_DIM3, 0);
    Put32(r, VR_DIM4, 0);
    alloc(r, nullptr);
    void* first = GetPtr(r, VR_DATA);
    memcpy(first, v0, 16);
    int freesBeforeFresh = frees;
    // A null keep means fresh storage even though the record owns a block. The first address was
    // saved above because the record now forgets it; without the release below it would stay live
    // and upset the balance at the end of this group.
    alloc(r, nullptr);
    void* second = GetPtr(r, VR_DATA);
    CheckInt(frees - freesBeforeFresh, 0, "AllocStorage without keep releases nothing");
    Check(memcmp(second, zeros, 16) == 0, "AllocStorage without keep copies nothing");
    FreeMemory(first);  // the runtime's to release
    release(r);

    // storage this record does not own
    unsigned char foreign[16];
    Put16(r, VR_MODE, 2);
    // This is memory on the host's stack. If FreeStorage did pass it on, FreeMemory would count a
    // bad release rather than hand it to free.
    PutPtr(r, VR_DATA, foreign);
    int freesBeforeForeign = frees;
    release(r);
    CheckInt(frees - freesBeforeForeign, 0, "FreeStorage of storageMode 2 releases nothing");
    Check(GetPtr(r, VR_DATA) == nullptr && Get16(r, VR_MODE) == -1, "and leaves data null, mode -1");

    // a size beyond 32 bits is refused before anything is allocated
    Put32(r, VR_DIM1, 65536);
    // 65536 * 65536 is 2^32 elements, or 2^36 bytes. A product held in 32 bits would wrap to 0 and
    // look like a tiny request, so this shape shows that the count is done in a wider type.
    Put32(r, VR_DIM2, 65536);
    var.Snapshot();
    int allocationsBeforeHuge = allocations;
    bool threw = false;
    int error = 0;
    try {
        alloc(r, nullptr);
    } catch (HSPERROR e) {
        threw = true;
        error = e;
    }
    Check(threw && error == ERR_ILLEGAL_VALUE && raisedCount == 0,
          "65536 x 65536 elements: HSPERROR 3 thrown by the plug-in");
    Check(allocations == allocationsBeforeHuge, "nothing is allocated for a refused size");
    CheckUnchanged(var, "a refused size leaves the record as it was");

    // Differences from the values at the start are compared, so the releases made by the host
    // itself through FreeMemory count too.
    CheckInt(allocations - allocationsBefore, frees - freesBefore, "every block allocated is released");
    CheckInt(LiveBlocks(), 0, "no block is left");
    CheckInt(badFrees, 0, "only blocks from AllocMemory are released");
}

static void CheckConversions()
{
    group = "conversions";
    raisedCount = 0;  // nothing here goes through RaiseError
    ConvertFn in = GetFn<ConvertFn>(table.at(), TT_CONVERT_IN);
    ConvertFn out = ConvertOut();
    // Gives the error number, or 0 for none, and writes *result only on success. The callers below
    // turn an error into -99, a value none of them expects, so that one comparison covers both the
    // error and the number.
    auto ToInt = [&](double re, double im, int* result) -> int {
        double z[2] = {re, im};
        try {
            memcpy(result, out(z, INT_TYPE), 4);
        } catch (HSPERROR e) {
            return e;
        }
        return 0;
    };
    int i = 0;
    CheckInt(ToInt(2.9, 0, &i) == 0 ? i : -99, 2, "int of 2.9+0i is 2");
    CheckInt(ToInt(-2.9, 0, &i) == 0 ? i : -99, -2, "int of -2.9+0i is -2");
    CheckInt(ToInt(7, -0.0, &i) == 0 ? i : -99, 7, "int of 7-0i is 7");
    double z3[2] = {3, 1e-300};
    int error = 0;
    void* slot = nullptr;
    try {
        // Written out instead of using ToInt, because the returned pointer itself is checked: it
        // stays null only if the call left by an exception.
        slot = out(z3, INT_TYPE);
    } catch (HSPERROR e) {
        error = e;
    }
    Check(error == ERR_ILLEGAL_VALUE && raisedCount == 0 && slot == nullptr,
          "int of 3+1e-300i: HSPERROR 3 thrown by the plug-in");
    double seven[2] = {7, 0};
    // Points into the plug-in's own slot, not to a copy. The failing conversion that follows must
    // leave the 7 there, which holds because the imaginary part is tested before the slot is
    // written.
    int* intSlot = (int*)out(seven, INT_TYPE);
    ToInt(3, 1e-300, &i);
    CheckInt(*intSlot, 7, "an error leaves the slot's last result");
    // NaN != 0.0 is true, so a NaN imaginary part takes the error path like any nonzero one.
    CheckInt(ToInt(1, nan, &i), ERR_ILLEGAL_VALUE, "a NaN imaginary part is not zero: 3");

    static const struct {
        double re, im;
        Want want;
        const char* what;
    } doubles[] = {
        {1, 0, X(1), "double of 1+0i is 1.0"},
        {-0.0, 0, X(-0.0), "double of -0+0i is -0.0"},
        {1, 1, N(), "double of 1+1i is NaN"},
        {5, nan, N(), "double of 5+NaN i is NaN"},
    };
    for (const auto& c : doubles) {
        double z[2] = {c.re, c.im};
        double d;
        memcpy(&d, out(z, DOUBLE_TYPE), 8);
        if (!Check(Matches(d, c.want), c.what))
            PrintDouble("got", d);
    }
    // The complex type's own number is among them: a conversion to itself is refused like an
    // unknown type.
    static const int badTypes[] = {1, 5, 0, COMPLEX_TYPE};
    for (int type : badTypes) {
        double z[2] = {1, 2};
        error = 0;
        try {
            out(z, type);
        } catch (HSPERROR e) {
            error = e;
        }
        if (!CheckInt(error, ERR_TYPE_MISMATCH, "ConvertOut to a type other than 2, 3, 4 throws 6"))
            printf("  type %d\n", type);
    }

    int minusSeven = -7;
    CheckComplex((const double*)in(&minusSeven, INT_TYPE), X(-7), X(0.0), "ConvertIn of the int -7 is -7+0i");
    double dnan = nan;
    CheckComplex((const double*)in(&dnan, DOUBLE_TYPE), N(), X(0.0), "ConvertIn of NaN is NaN+0i");
    // The bytes are a valid text, and the type alone decides: ConvertIn refuses it before it reads
    // the value.
    const char* text = "1+2i";
    static const int refused[] = {STRING_TYPE, 1, COMPLEX_TYPE};
    for (int type : refused) {
        error = 0;
        try {
            in(text, type);
        } catch (HSPERROR e) {
            error = e;
        }
        if (!CheckInt(error, ERR_TYPE_MISMATCH, "ConvertIn from a type other than 3 and 4 throws 6"))
            printf("  type %d\n", type);
    }
}

static void CheckTextForm()
{
    group = "text form";
    // Take 1 and 123456789: \"%g\" gives \"1.23457e+08\" for the second, the exponent is widened
    // to e+008 and the i goes in front of it, hence \"1+1.23457ie+008\". With 1 and NaN there is
    // no \"+\", because the sign is added only when im > 0 and no comparison with NaN is true:
    // \"1nani\".
    static const struct {
        double re, im;
        const char* text;
    } rows[] = {
        {1, 2, "1+2i"}, {3, -4, "3-4i"}, {-1.5, 0, "-1.5"}, {0, 0, "0"}, {-0.0, -0.0, "0"},
        {0, 1, "1i"}, {0, -1, "-1i"}, {-0.0, 5, "5i"}, {5, -0.0, "5"}, {1, 0.5, "1+0.5i"},
        {0.1, -0.25, "0.1-0.25i"}, {1.0 / 3, 2.0 / 3, "0.333333+0.666667i"}, {100000, 0, "100000"},
        {1000000, 0, "1e+006"}, {0, 1e20, "1ie+020"}, {3, -1e20, "3-1ie+020"},
        {2.5, 1e-5, "2.5+1ie-005"}, {3, 4e-7, "3+4ie-007"}, {1, 123456789, "1+1.23457ie+008"},
        {1234567, 1, "1.23457e+006+1i"}, {1e20, 1e20, "1e+020+1ie+020"}, {1e-5, -3, "1e-005-3i"},
        // beyond the table: three-digit exponents, ties, infinities and NaN
        {1e300, -1e-300, "1e+300-1ie-300"}, {1.015625, 0, "1.01562"}, {999999.5, 0, "1e+006"},
        {1, inf, "1+infi"}, {-inf, -inf, "-inf-infi"}, {1, nan, "1nani"}, {nan, 0, "nan"},
        {nan, nan, "nannani"}, {-1.7976931348623157e308, -4.9406564584124654e-324,
                                "-1.79769e+308-4.94066ie-324"},
    };
    ConvertFn out = ConvertOut();
    for (const auto& row : rows) {
        double z[2] = {row.re, row.im};
        const char* got = (const char*)out(z, STRING_TYPE);
        if (!Check(strcmp(got, row.text) == 0, "the text form"))
            printf("  got \"%s\", want \"%s\"\n", got, row.text);
    }
    double a[2] = {1, 2}, b[2] = {3, 4};
    // first keeps the address but not the text: the second conversion writes over it. A caller
    // that needs both texts has to copy the first.
    const char* first = (const char*)out(a, STRING_TYPE);
    const char* second = (const char*)out(b, STRING_TYPE);
    Check(first == second && strcmp(second, "3+4i") == 0, "the next conversion overwrites the same slot");
}

static void CheckOperators()
{
    group = "operators";
    raisedCount = 0;  // nothing here goes through RaiseError
    // The left operand in a fenced 16 bytes: arithmetic writes all 16,
    // a comparison only the first 4.
    static Fenced<16> left;
    static const Span whole[] = {{0, 16}}, firstInt[] = {{0, 4}};
    // The exact wants can be checked by hand. For the quotient, (1+2i)(3+4i) = -5+10i over 3*3 +
    // 4*4 = 25 gives -0.2+0.4i. Slot is the operator's index, and a + bi is the left operand, c +
    // di the right.
    static const struct {
        int slot;
        double a, b, c, d;
        Want re, im;
        const char* what;
    } arithmetic[] = {
        {0, 1, 2, 3, -4, X(4), X(-2), "(1+2i) + (3-4i) = 4-2i"},
        {1, 1, 2, 3, -4, X(-2), X(6), "(1+2i) - (3-4i) = -2+6i"},
        {2, 1, 2, 3, -4, X(11), X(2), "(1+2i) * (3-4i) = 11+2i"},
        {2, 0, 1, 0, 1, X(-1), X(0.0), "i * i = -1+0i"},
        {3, 1, 2, 3, -4, X(-0.2), X(0.4), "(1+2i) / (3-4i) = -0.2+0.4i"},
        {3, 1, 2, 0, 0, N(), N(), "(1+2i) / 0 = NaN+NaN i, no error"},
        {3, 1e200, 1e200, 1e200, 1e200, X(1), X(0.0), "(1e200+1e200i) / itself = 1+0i, the divisor carried wide"},
        {3, 1, 0, 1e200, 1e200, U(5e-201), U(-5e-201), "1 / (1e200+1e200i) = 5e-201-5e-201i"},
    };
    for (const auto& c : arithmetic) {
        left.Fill();
        double l[2] = {c.a, c.b}, rr[2] = {c.c, c.d};
        memcpy(left.at(), l, 16);
        left.Snapshot();
        // Set to 0 before each call so that a complex type left by the previous row cannot pass
        // for one written by this call.
        Put16(table.at(), TT_RESULT_TYPE, 0);
        GetFn<OperatorFn>(table.at(), TT_OPERATORS + 4 * c.slot)(left.at(), rr);
        double got[2];
        memcpy(got, left.at(), 16);
        CheckComplex(got, c.re, c.im, c.what);
        CheckOnlyChanged(left, whole, 1, "arithmetic writes the 16 bytes of its left operand only");
        CheckInt(Get16(table.at(), TT_RESULT_TYPE), COMPLEX_TYPE, "arithmetic leaves the complex type in resultType");
    }
    double z[2] = {1, 2};
    // Byte 8 of the operators is slot 2, the product, and byte 12 below is slot 3, the quotient.
    // The result overwrites the right operand as well here, so writing the real part before the
    // imaginary one is computed would spoil it: 1 - 4 = -3 and 2 + 2 = 4.
    GetFn<OperatorFn>(table.at(), TT_OPERATORS + 8)(z, z);
    CheckComplex(z, X(-3), X(4), "z * z with one operand for both: -3+4i");
    double w[2] = {1, 2};
    GetFn<OperatorFn>(table.at(), TT_OPERATORS + 12)(w, w);
    CheckComplex(w, X(1), X(0.0), "z / z with one operand for both: 1+0i");

    static const struct {
        int slot;
        double a, b, c, d;
        int truth;
        const char* what;
    } comparisons[] = {
        {8, 1, 2, 1, 2, 1, "(1+2i) == (1+2i)"},
        {8, 0.0, 0.0, -0.0, -0.0, 1, "(0+0i) == (-0-0i)"},
        {8, 1, 2, 1, 3, 0, "(1+2i) == (1+3i) is 0"},
        {8, nan, 0, nan, 0, 0, "NaN == NaN is 0"},
        {9, nan, 0, nan, 0, 1, "NaN != NaN is 1"},
        {9, 1, 2, 1, 2, 0, "(1+2i) != (1+2i) is 0"},
    };
    for (const auto& c : comparisons) {
        left.Fill();
        double l[2] = {c.a, c.b}, rr[2] = {c.c, c.d};
        memcpy(left.at(), l, 16);
        left.Snapshot();
        GetFn<OperatorFn>(table.at(), TT_OPERATORS + 4 * c.slot)(left.at(), rr);
        // The other 12 bytes still hold the left operand, so the result may be read only as the
        // int that resultType announces.
        CheckInt(Get32(left.at(), 0), c.truth, c.what);
        CheckOnlyChanged(left, firstInt, 1, "a comparison writes only the first 4 bytes of its left operand");
        CheckInt(Get16(table.at(), TT_RESULT_TYPE), INT_TYPE, "a comparison leaves the int type in resultType");
    }
    double p[2] = {1, 2}, q[2] = {1, 1};
    GetFn<OperatorFn>(table.at(), TT_OPERATORS + 0)(p, q);
    CheckInt(Get16(table.at(), TT_RESULT_TYPE), COMPLEX_TYPE, "an addition after a comparison writes the complex type again");

    for (int slot = 0; slot < 16; slot++) {
        // These six slots are the operators that the type has; the remaining ten must all refuse.
        if (slot < 4 || slot == 8 || slot == 9)
            continue;
        left.Fill();
        double l[2] = {1, 2}, rr[2] = {3, 4};
        memcpy(left.at(), l, 16);
        left.Snapshot();
        // 77 is no type number used here, so finding it afterwards shows that the refused operator
        // did not touch resultType.
        Put16(table.at(), TT_RESULT_TYPE, 77);
        int error = 0;
        try {
            GetFn<OperatorFn>(table.at(), TT_OPERATORS + 4 * slot)(left.at(), rr);
        } catch (HSPERROR e) {
            error = e;
        }
        bool ok = error == ERR_UNSUPPORTED_OPERATOR && raisedCount == 0 && Get16(table.at(), TT_RESULT_TYPE) == 77;
        if (!Check(ok, "a refused operator throws HSPERROR 4 and changes nothing"))
            printf("  slot %d: error %d, resultType %d\n", slot, error, Get16(table.at(), TT_RESULT_TYPE));
        CheckUnchanged(left, "a refused operator leaves its left operand");
    }
}

// Function ids and the values their functions give at the points where a
// fault would show: exact where the result is exact, within a few ulps for
// constants, and to the digits shown otherwise.
static const struct MathCase {
    // The id is the number given to the function handler, and re + im i its single argument. A row
    // that differs from its neighbour by the sign of a zero tests a side of a branch cut, so 0.0
    // and -0.0 must be kept as written. X wants an exact value, U is for rounded constants and A
    // goes down to the digits quoted.
    int id;
    double re, im;
    Want wantRe, wantIm;
    const char* what;
} mathCases[] = {
    // logarithms and exponential
    {16, -1, 0.0, Z(), U(pi), "log(-1+0i) = 0+pi i"},
    {16, -1, -0.0, Z(), U(-pi), "log(-1-0i) = 0-pi i"},
    {16, 0, 0, X(-inf), Z(), "log(0) = -inf+0i"},
    {16, 3, 4, A(1.6094379, 1e-7), A(0.9272952, 1e-7), "log(3+4i)"},
    {17, 1, 0, Z(), Z(), "log10(1) = 0+0i"},
    {17, -1, 0, Z(), A(1.3643764, 1e-7), "log10(-1+0i)"},
    {17, 0, 0, X(-inf), N(), "log10(0) = -inf+NaN i"},
    {20, 1, 0, U(2.718281828459045), Z(), "exp(1) = e"},
    {20, 0, pi, U(-1), U(1.2246467991473532e-16), "exp(pi i) keeps the residue of sin(pi)"},
    {20, inf, 0, X(inf), N(), "exp(+inf+0i) = +inf+NaN i"},
    {20, -inf, 1, Z(), Z(), "exp(-inf+1i) = 0+0i"},
    {20, -1100, 0, X(0.0), X(0.0), "exp(-1100+0i) = +0+0i"},
    {20, -745, 0, U(4.9406564584124654e-324), X(0.0), "exp(-745) is the least subnormal"},
    {20, nan, 0, N(), N(), "exp(NaN+0i) = NaN+NaN i"},
    {22, -4, 0.0, X(0.0), X(2), "sqrt(-4+0i) = 0+2i exactly"},
    {22, -4, -0.0, X(0.0), X(2), "sqrt(-4-0i) = 0+2i exactly"},
    {22, 4, 0, X(2), X(0.0), "sqrt(4+0i) = 2+0i"},
    {22, 3, 4, A(2, 1e-14), A(1, 1e-14), "sqrt(3+4i) = 2+1i"},
    {22, 0, 0, X(0.0), X(0.0), "sqrt(0+0i) = 0+0i"},
    // circular and hyperbolic functions at 1+1i
    {32, 1, 1, A(1.29845758142, 1e-11), A(0.634963914785, 1e-12), "sin(1+1i)"},
    {33, 1, 1, A(0.833730025131, 1e-12), A(-0.988897705763, 1e-12), "cos(1+1i)"},
    {34, 1, 1, A(0.27175258532, 1e-11), A(1.08392332734, 1e-11), "tan(1+1i)"},
    {48, 1, 1, A(0.634963914785, 1e-12), A(1.29845758142, 1e-11), "sinh(1+1i)"},
    {49, 1, 1, A(0.833730025131, 1e-12), A(0.988897705763, 1e-12), "cosh(1+1i)"},
    {50, 1, 1, A(1.08392332734, 1e-11), A(0.27175258532, 1e-11), "tanh(1+1i)"},
    {40, 1, 1, A(0.666239432493, 1e-12), A(1.06127506191, 1e-11), "asin(1+1i)"},
    {41, 1, 1, A(0.904556894302, 1e-12), A(-1.06127506191, 1e-11), "acos(1+1i)"},
    {42, 1, 1, A(1.0172219679, 1e-10), A(0.402359478109, 1e-12), "atan(1+1i)"},
    {56, 1, 1, A(1.06127506191, 1e-11), A(0.666239432493, 1e-12), "asinh(1+1i)"},
    {57, 1, 1, A(1.06127506191, 1e-11), A(0.904556894302, 1e-12), "acosh(1+1i)"},
    {58, 1, 1, A(0.402359478109, 1e-12), A(1.0172219679, 1e-10), "atanh(1+1i)"},
    // real arguments
    {34, 1, 0.0, A(1.55740772465, 1e-11), X(0.0), "tan(1+0i) = tan 1 + 0i"},
    {34, 1, -0.0, A(1.55740772465, 1e-11), X(0.0), "tan(1-0i) = tan 1 + 0i"},
    {50, 1, 0.0, A(0.761594155956, 1e-12), X(0.0), "tanh(1+0i) = tanh 1 + 0i"},
    {50, 1, -0.0, A(0.761594155956, 1e-12), X(0.0), "tanh(1-0i) = tanh 1 + 0i"},
    {33, 1, 0.0, A(0.540302305868, 1e-12), X(-0.0), "cos(1+0i) = cos 1 - 0i"},
    {33, 1, -0.0, A(0.540302305868, 1e-12), X(0.0), "cos(1-0i) = cos 1 + 0i"},
    {33, 0.0, 0.0, X(1), X(-0.0), "cos(+0+0i) = 1-0i"},
    {40, 0.5, 0, A(0.523598775598, 1e-12), A(0, 1e-15), "asin(0.5) = pi/6, a rounding-size imaginary part"},
    {57, 0.5, 0.0, A(0, 1e-15), A(1.0471975512, 1e-10), "acosh(0.5+0i) = pi/3 i"},
    {57, 0.5, -0.0, A(0, 1e-15), A(1.0471975512, 1e-10), "acosh(0.5-0i) = pi/3 i"},
    // branch cuts, from either side of the cut
    {40, 2, 0.0, A(1.57079632679, 1e-11), A(-1.31695789692, 1e-11), "asin(2+0i)"},
    {40, 2, -0.0, A(1.57079632679, 1e-11), A(-1.31695789692, 1e-11), "asin(2-0i)"},
    {40, -2, 0.0, A(-1.57079632679, 1e-11), A(1.31695789692, 1e-11), "asin(-2+0i)"},
    {40, -2, -0.0, A(-1.57079632679, 1e-11), A(1.31695789692, 1e-11), "asin(-2-0i)"},
    {41, 2, 0.0, X(0.0), A(1.31695789692, 1e-11), "acos(2+0i) = +0+1.317i"},
    {41, 2, -0.0, X(0.0), A(1.31695789692, 1e-11), "acos(2-0i) = +0+1.317i"},
    {41, -2, 0.0, U(pi), A(-1.31695789692, 1e-11), "acos(-2+0i) = pi-1.317i"},
    {41, -2, -0.0, U(pi), A(-1.31695789692, 1e-11), "acos(-2-0i) = pi-1.317i"},
    {42, 0.0, 2, A(1.57079632679, 1e-11), A(0.549306144334, 1e-12), "atan(+0+2i)"},
    {42, -0.0, 2, A(1.57079632679, 1e-11), A(0.549306144334, 1e-12), "atan(-0+2i)"},
    {42, 0.0, -2, A(-1.57079632679, 1e-11), A(-0.549306144334, 1e-12), "atan(+0-2i)"},
    {42, -0.0, -2, A(-1.57079632679, 1e-11), A(-0.549306144334, 1e-12), "atan(-0-2i)"},
    {58, 2, 0.0, A(0.549306144334, 1e-12), U(-halfPi), "atanh(2+0i)"},
    {58, 2, -0.0, A(0.549306144334, 1e-12), U(-halfPi), "atanh(2-0i)"},
    {58, -2, 0.0, A(-0.549306144334, 1e-12), U(halfPi), "atanh(-2+0i)"},
    {58, -2, -0.0, A(-0.549306144334, 1e-12), U(halfPi), "atanh(-2-0i)"},
    {56, 0.0, 2, A(1.31695789692, 1e-11), U(halfPi), "asinh(+0+2i)"},
    {56, -0.0, 2, A(1.31695789692, 1e-11), U(halfPi), "asinh(-0+2i)"},
    {56, 0.0, -2, A(-1.31695789692, 1e-11), U(-halfPi), "asinh(+0-2i)"},
    {56, -0.0, -2, A(-1.31695789692, 1e-11), U(-halfPi), "asinh(-0-2i)"},
    {57, -2, 0.0, A(1.31695789692, 1e-11), U(pi), "acosh(-2+0i)"},
    {57, -2, -0.0, A(1.31695789692, 1e-11), U(pi), "acosh(-2-0i)"},
    // branch points
    {40, 1, 0.0, U(halfPi), X(0.0), "asin(1+0i) = pi/2+0i"},
    {40, 1, -0.0, U(halfPi), X(0.0), "asin(1-0i) = pi/2+0i"},
    {40, -1, 0.0, U(-halfPi), X(-0.0), "asin(-1+0i) = -pi/2-0i"},
    {40, -1, -0.0, U(-halfPi), X(-0.0), "asin(-1-0i) = -pi/2-0i"},
    {41, 1, 0.0, X(0.0), X(0.0), "acos(1+0i) = +0+0i"},
    {41, 1, -0.0, X(0.0), X(0.0), "acos(1-0i) = +0+0i"},
    {41, -1, 0.0, U(pi), X(0.0), "acos(-1+0i) = pi+0i"},
    {41, -1, -0.0, U(pi), X(0.0), "acos(-1-0i) = pi+0i"},
    {57, 1, 0.0, X(0.0), X(0.0), "acosh(1+0i) = +0+0i"},
    {57, 1, -0.0, X(0.0), X(0.0), "acosh(1-0i) = +0+0i"},
    {57, -1, 0.0, X(0.0), U(pi), "acosh(-1+0i) = +0+pi i"},
    {57, -1, -0.0, X(0.0), U(pi), "acosh(-1-0i) = +0+pi i"},
    {57, 0.0, 0.0, X(0.0), U(halfPi), "acosh(+0+0i) = +0+pi/2 i"},
    {57, -0.0, 0.0, X(0.0), U(halfPi), "acosh(-0+0i) = +0+pi/2 i"},
    {57, 0.0, -0.0, X(0.0), U(halfPi), "acosh(+0-0i) = +0+pi/2 i"},
    {57, -0.0, -0.0, X(0.0), U(halfPi), "acosh(-0-0i) = +0+pi/2 i"},
    // singular points
    {42, 0.0, 1, N(), N(), "atan(+0+1i) = NaN+NaN i"},
    {42, -0.0, 1, N(), N(), "atan(-0+1i) = NaN+NaN i"},
    {42, 0.0, -1, N(), X(-inf), "atan(+0-1i) = NaN-inf i"},
    {42, -0.0, -1, N(), X(-inf), "atan(-0-1i) = NaN-inf i"},
    {58, 1, 0.0, N(), N(), "atanh(1+0i) = NaN+NaN i"},
    {58, 1, -0.0, N(), N(), "atanh(1-0i) = NaN+NaN i"},
    {58, -1, 0.0, X(-inf), N(), "atanh(-1+0i) = -inf+NaN i"},
    {58, -1, -0.0, X(-inf), N(), "atanh(-1-0i) = -inf+NaN i"},
    // zero
    {32, 0.0, 0.0, X(0.0), X(0.0), "sin(+0+0i) = +0+0i"},
    {34, 0.0, 0.0, X(0.0), X(0.0), "tan(+0+0i) = +0+0i"},
    {48, 0.0, 0.0, X(0.0), X(0.0), "sinh(+0+0i) = +0+0i"},
    {50, 0.0, 0.0, X(0.0), X(0.0), "tanh(+0+0i) = +0+0i"},
    {40, 0.0, 0.0, X(0.0), X(0.0), "asin(+0+0i) = +0+0i"},
    {42, 0.0, 0.0, X(0.0), X(0.0), "atan(+0+0i) = +0+0i"},
    {56, 0.0, 0.0, X(0.0), X(0.0), "asinh(+0+0i) = +0+0i"},
    {58, 0.0, 0.0, X(0.0), X(0.0), "atanh(+0+0i) = +0+0i"},
    {49, 0.0, 0.0, X(1), X(0.0), "cosh(+0+0i) = 1+0i"},
    {49, -0.0, 0.0, X(1), X(0.0), "cosh(-0+0i) = 1+0i"},
    {49, 0.0, -0.0, X(1), X(0.0), "cosh(+0-0i) = 1+0i"},
    {49, -0.0, -0.0, X(1), X(0.0), "cosh(-0-0i) = 1+0i"},
    {41, 0.0, 0.0, X(halfPi), X(0.0), "acos(+0+0i) = pi/2+0i"},
    {41, -0.0, -0.0, X(halfPi), X(0.0), "acos(-0-0i) = pi/2+0i"},
    {48, -0.0, 0.0, X(0.0), X(0.0), "sinh(-0+0i) = +0+0i"},
    // overflow
    {49, 800, 0.0, N(), N(), "cosh(800+0i) = NaN+NaN i"},
    {49, 800, -0.0, N(), N(), "cosh(800-0i) = NaN+NaN i"},
    {48, 800, 1, N(), N(), "sinh(800+1i) = NaN+NaN i"},
    {48, -800, 1, N(), N(), "sinh(-800+1i) = NaN+NaN i"},
    // intermediates carried past the double range, and steps that would cancel
    {34, 0.5, 400, X(0.0), X(1), "tan(0.5+400i) = 0+1i: its quotient's squares carried wide"},
    {50, 400, 0.5, X(1), X(0.0), "tanh(400+0.5i) = 1+0i"},
    {48, 709.5, 1, A(3.6605111637274e307, 1e294), A(5.7009083625746e307, 1e294), "sinh(709.5+1i) finite"},
    {16, 1e-200, 0, A(-460.51701859881, 1e-11), X(0.0), "log(1e-200) = -460.517"},
    {22, 1e-300, 1e-300, A(1.0986841134678e-150, 1e-163), A(4.5508986056223e-151, 1e-164), "sqrt(1e-300+1e-300i)"},
    {40, -871.65, 392.77, A(-1.1474390464822, 1e-12), A(7.5559628974774, 1e-12), "asin(-871.65+392.77i)"},
    {42, 1, 1e17, U(halfPi), A(0, 1e-16), "atan(1+1e17i): the sign of its real part kept"},
    {48, 1e-20, 0, U(1e-20), X(0.0), "sinh(1e-20) = 1e-20"},
    {56, 1e-30, 0, U(1e-30), X(0.0), "asinh(1e-30) = 1e-30"},
    // projection
    {64, inf, -inf, X(inf), X(0.0), "proj(+inf-inf i) = +inf+0i"},
    {64, -inf, inf, X(inf), X(0.0), "proj(-inf+inf i) = +inf+0i"},
    {64, inf, 1, X(inf), X(1), "proj(+inf+1i) unchanged"},
    {64, nan, inf, N(), X(inf), "proj(NaN+inf i) unchanged"},
    {64, 2, 3, X(2), X(3), "proj(2+3i) unchanged"},
    // Gamma
    {65, 1, 0, X(1), X(0.0), "gamma(1) = 1"},
    {65, 2, 0, X(1), X(0.0), "gamma(2) = 1"},
    {65, 5, 0, X(24), X(0.0), "gamma(5) = 24 exactly"},
    {65, 3, -0.0, X(2), X(0.0), "gamma(3-0i) = 2+0i"},
    {65, 169, 0, A(2.52607574497e302, 1e291), X(0.0), "gamma(169) = 168!"},
    {65, 170, 0, X(inf), X(0.0), "gamma(170) = +inf"},
    {65, inf, 0, X(inf), X(0.0), "gamma(+inf) = +inf"},
    {65, 0, 0, X(inf), X(0.0), "gamma(0) = +inf"},
    {65, -2, 0, X(inf), X(0.0), "gamma(-2) = +inf"},
    {65, -1, 0, X(-inf), X(0.0), "gamma(-1) = -inf"},
    {65, -3, 0, X(-inf), X(0.0), "gamma(-3) = -inf"},
    {65, 0.5, 0, A(1.7831931, 1e-7), Z(), "gamma(0.5), Windschitl's value"},
    {65, 1.5, 0, A(0.8862415, 1e-7), Z(), "gamma(1.5)"},
    {65, 10.5, 0, A(1133278.389, 1e-3), Z(), "gamma(10.5)"},
    {65, -0.5, 0, A(-3.5448495, 1e-7), Z(), "gamma(-0.5), by reflection"},
    {65, 0.25, 0, A(3.6224201, 1e-7), Z(), "gamma(0.25), by reflection"},
    {65, 1, 1, A(0.4980234, 1e-7), A(-0.1549346, 1e-7), "gamma(1+1i)"},
    {65, 0, 1, A(-0.1549329, 1e-7), A(-0.4980180, 1e-7), "gamma(0+1i), by reflection"},
};

static const struct PowCase {
    // The base is a + bi and the exponent c + di; re and im are the wanted parts of the power.
    double a, b, c, d;
    Want re, im;
    const char* what;
} powCases[] = {
    {-4, 0, 0.5, 0, X(0.0), X(2), "(-4)^0.5 = 0+2i exactly"},
    {-4, 0, 1.5, 0, X(0.0), X(-8), "(-4)^1.5 = 0-8i exactly"},
    {-4, 0, 2, 0, X(16), X(0.0), "(-4)^2 = 16+0i exactly"},
    {-4, 0, -0.5, 0, X(0.0), X(-0.5), "(-4)^-0.5 = 0-0.5i exactly"},
    {-4, 0, -1.5, 0, X(0.0), X(0.125), "(-4)^-1.5 = 0+0.125i exactly"},
    {0, 2, 3, 0, X(0.0), X(-8), "(2i)^3 = 0-8i exactly"},
    {0, -2, 2, 0, X(-4), X(0.0), "(-2i)^2 = -4+0i exactly"},
    {0, 2, -1, 0, X(0.0), X(-0.5), "(2i)^-1 = 0-0.5i exactly"},
    {0, 4, 0.5, 0, A(1.4142136, 1e-7), A(1.4142136, 1e-7), "(4i)^0.5 by the polar form"},
    {-8, 0.0, 0.3333333333333333, 0, A(1, 1e-7), A(1.7320508, 1e-7), "(-8+0i)^(1/3), the principal value"},
    {-8, -0.0, 0.3333333333333333, 0, A(1, 1e-7), A(-1.7320508, 1e-7), "(-8-0i)^(1/3), its conjugate"},
    {2, 0, 3, 0, X(8), X(0.0), "2^3 = 8+0i"},
    {1, 1, 2, 0, A(1.2246e-16, 1e-20), U(2.0000000000000004), "(1+i)^2 by the polar form, no clean-up"},
    {0, 0, 0, 0, X(1), X(0.0), "0^0 = 1+0i"},
    {0, 0, 2, 0, X(0.0), X(0.0), "0^2 = 0+0i"},
    {0, 0, -1, 0, X(inf), X(0.0), "0^-1 = +inf+0i"},
    {0, 1, 0, 1, A(0.2078796, 1e-7), Z(), "i^i = exp(-pi/2)"},
};

static void CheckMath()
{
    group = "math";
    // Each row is a complete scripted call, so the parentheses, the argument type and the result
    // type are tested along with the value.
    for (const MathCase& c : mathCases)
        CheckComplexResult(RunUnary(c.id, c.re, c.im), c.wantRe, c.wantIm, c.what);
    for (const PowCase& c : powCases) {
        Item s[] = {Open(), Cx(c.a, c.b), Comma(), Cx(c.c, c.d), Close(), End()};
        CheckComplexResult(Run(21, s), c.re, c.im, c.what);
    }
}

extern "C" int hostmain()
{
    // The library is loaded at run time, so a missing DLL ends in a message and status 2 instead
    // of the program failing to start.
    library = LoadLibraryA("cxnum.dll");
    if (library == nullptr) {
        printf("cannot load cxnum.dll\n0 passed, 1 failed\n");
        fflush(nullptr);
        ExitProcess(2);
    }
    CheckLoading();
    // Has to precede the groups after CheckDllMain: it fills info and table, from which they fetch
    // the function handler, the conversions, the storage handlers and the operators.
    CheckRegistration();
    CheckDllMain();
    CheckDispatcherFrame();
    CheckErrors();
    CheckNesting();
    CheckStorage();
    CheckConversions();
    CheckTextForm();
    CheckOperators();
    CheckMath();
    group = "end";
    // Compared with the snapshot from InstallServices, so it covers the writes of all groups
    // between then and now.
    CheckUnchanged(services, "HostServices is never written");
    CheckInt(LiveBlocks(), 0, "every block the plug-in allocated is released");
    printf("%d passed, %d failed\n", passed, failed);
    // Null flushes all open streams, so the summary is written out before the process ends. The
    // status is 0 when all checks passed and 1 when any failed; ExitProcess does not return, and
    // the line after it just completes the function.
    fflush(nullptr);
    ExitProcess(failed == 0 ? 0 : 1);
    return 0;
}
