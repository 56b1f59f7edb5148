// cross_dump.cpp: runs one fixed list of values through the plug-in and
// writes what it gives, so that two builds can be compared: the text form,
// one value per line, which must match byte for byte, and the results of
// the math functions, which may differ in the last bits. Built for 32-bit
// Linux (loading libcxnum.so) and for Windows (loading cxnum.dll under Wine);
// both make the same values from the same integer code.
//
//   cxdump build/x86/libcxnum.so linux.txt linux.math
//   wine cxdump.exe cxnum.dll windows.txt windows.math
//   cmp linux.txt windows.txt
//   cxdump --compare linux.math windows.math     # a few ulps where nothing cancels
//
// Each text line is "<re bits> <im bits> <text>", each math line
// "<id> <z re> <z im> <w re> <w im> = <re> <im>", all as hex bits: a
// difference shows which value it belongs to, and that both sides were
// given the same one. The host is minimal: it registers the type, calls
// ConvertOut and the function handler, through the runtime's records
// written as raw 32-bit layouts.
#include <float.h>
#include <inttypes.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

static_assert(sizeof(void*) == 4, "the runtime's records are 32-bit layouts");

typedef void (*Initialiser)(void* table);
typedef void* (*ConvertOutFn)(const void* value, int type);
typedef void* (*FunctionHandlerFn)(int* type, int id);
#if defined(_WIN32)
typedef void(__stdcall* EntryFn)(void* info);
static const char entryName[] = "_hsp3cmdinit@4";
#else
typedef void (*EntryFn)(void* info);
static const char entryName[] = "hsp3cmdinit";
#endif

enum { STRING_TYPE = 2, DOUBLE_TYPE = 3, COMPLEX_TYPE = 17 };

// The runtime's side, as little of it as the calls need.

static unsigned char pluginInfo[24];
static unsigned char services[164];
static unsigned char table[140];
static unsigned char argRecord[44];
static void* argCell = argRecord;
static int tokenType, tokenValue;

// One call's arguments: "(", then each argument, then ")".
static double args[2][2];
static int argCount, argsRead;

static void Put(unsigned char* record, int offset, const void* value)
{
    memcpy(record + offset, &value, sizeof value);
}

template <typename F>
static void PutFunction(unsigned char* record, int offset, F function)
{
    memcpy(record + offset, &function, sizeof function);
}

static void RegisterType(int, Initialiser init)
{
    int16_t number = COMPLEX_TYPE;
    memcpy(table, &number, sizeof number);
    init(table);
}

static void NextToken()
{
    if (tokenValue == '(') {
        tokenType = 1, tokenValue = 0;  // the first argument
    } else {
        tokenType = 5, tokenValue = 0;  // past ")"
    }
}

static void AfterArgument()
{
    if (++argsRead == argCount)
        tokenType = 0, tokenValue = ')';
}

static int GetArg()
{
    int16_t type = COMPLEX_TYPE;
    memcpy(argRecord, &type, sizeof type);
    Put(argRecord, 28, args[argsRead]);
    AfterArgument();
    return 0;
}

static double GetDoubleArg(double)
{
    double x = args[argsRead][0];
    AfterArgument();
    return x;
}

static void RaiseError(int error)
{
    fprintf(stderr, "cxdump: the plug-in raised error %d\n", error);
    exit(3);
}

static void* LoadEntry(const char* path)
{
#if defined(_WIN32)
    HMODULE library = LoadLibraryA(path);
    return library ? (void*)GetProcAddress(library, entryName) : nullptr;
#else
    void* library = dlopen(path, RTLD_NOW);
    return library ? dlsym(library, entryName) : nullptr;
#endif
}

// Values: the same on every build, made with integer code and exact
// operations only.

// splitmix64: the same sequence from the same seed on every build.
static uint64_t rngState = 0x6378756d2d746578u;

static uint64_t Next()
{
    uint64_t z = (rngState += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

static double FromBits(uint64_t bits)
{
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}

static uint64_t Bits(double x)
{
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    return bits;
}

static double PowerOfTen(int e)
{
    double p = 1.0;
    for (; e > 0; e--)
        p *= 10.0;
    for (; e < 0; e++)
        p /= 10.0;
    return p;
}

// A random sign, a random mantissa and a binary exponent in [low, high].
static double Scaled(int low, int high)
{
    uint64_t r = Next();
    uint64_t exponent = (uint64_t)(1023 + low + (int)(r % (uint64_t)(high - low + 1)));
    return FromBits((r & 0x8000000000000000u) | exponent << 52 | (Next() >> 12));
}

// Uniform in [-limit, limit): 53 random bits, scaled and shifted by IEEE
// operations, which round alike on every build.
static double Uniform(double limit)
{
    return (double)(Next() >> 11) * (2.0 * limit / 9007199254740992.0) - limit;
}

static FILE* out;
static ConvertOutFn convertOut;

static void EmitText(double re, double im)
{
    double z[2] = {re, im};
    const char* text = (const char*)convertOut(z, STRING_TYPE);
    fprintf(out, "%016" PRIx64 " %016" PRIx64 " %s\n", Bits(re), Bits(im), text);
}

// A value as a real part, as an imaginary part alone and after a real part
// of either sign: both zero-part rules and the "+" rule meet every text.
static void EmitTexts(double x)
{
    EmitText(x, 0.0);
    EmitText(-0.0, x);
    EmitText(0.0, -x);
    EmitText(1.0, x);
    EmitText(x, -2.5);
}

static void SpecialTexts()
{
    static const double fixed[] = {
        0.0, -0.0, 5e-324, -5e-324, 2.2250738585072009e-308, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX,
        INFINITY, -INFINITY, 0.5, 1.0 / 3, 2.0 / 3, 0.1, 0.25,
        // ties at six significant digits, exact in binary: glibc rounds them to even
        1.015625, 1.046875, 2.0000005, 999999.5, 100000.5, 123456.5, 0.1234565, 9.5, 1.5e-5,
        // near ties that only exact rounding of the binary value decides
        9.999995e-5, 9.9999949999999e-5, 99999.95, 999999.4999999, 0.000999999, 0.00099999951,
        1234565.0, 1.234565, 12345.65, 4.0000005e15, 2.5e-7,
        // where "%g" switches between fixed and exponential notation
        99999.9, 999999.0, 1e6, 999999.9, 0.0001, 0.00009999995, 1e-5, 1e15, 1e16, 1e17, 1e21,
        1e22, 1e100, 1e-100, 1e300, 1e-300, 1.7976931348623157e308, 4.9406564584124654e-324,
    };
    for (double x : fixed)
        EmitTexts(x);
    EmitTexts(FromBits(0x7ff8000000000000u));  // quiet NaN
    EmitTexts(FromBits(0xfff8000000000000u));  // the same, sign set
    EmitTexts(FromBits(0x7ff0000000000001u));  // a payload
    for (int e = -325; e <= 309; e++) {
        double p = PowerOfTen(e);
        EmitTexts(p);
        EmitTexts(p * 9.999995);
    }
}

// Random bit patterns (any exponent, subnormals, NaN payloads), random
// decimals of seven digits at every scale (the sixth-digit rounding), and
// exact binary halves of six-digit numbers (ties).
static void RandomTexts(int count)
{
    for (int i = 0; i < count; i++) {
        EmitTexts(FromBits(Next()));
        double digits = (double)(Next() % 9000000 + 1000000);
        int scale = (int)(Next() % 40) - 24;
        EmitTexts(digits * PowerOfTen(scale));
        double tie = ((double)(Next() % 900000 + 100000) * 2 + 1) / 2;  // n + 0.5
        EmitTexts(tie / (double)(1u << (Next() % 20)));
    }
}

static FunctionHandlerFn functionHandler;

// The function ids and how many complex arguments each takes; 4 takes two
// doubles.
static const struct {
    int id, arguments;
} functions[] = {
    {1, 1},  {2, 1},  {3, 1},  {4, 2},  {16, 1}, {17, 1}, {20, 1}, {21, 2}, {22, 1},
    {32, 1}, {33, 1}, {34, 1}, {40, 1}, {41, 1}, {42, 1}, {48, 1}, {49, 1}, {50, 1},
    {56, 1}, {57, 1}, {58, 1}, {64, 1}, {65, 1},
};

static void EmitCall(int id, int arguments, const double* z, const double* w)
{
    memcpy(args[0], z, sizeof args[0]);
    memcpy(args[1], w, sizeof args[1]);
    argCount = arguments;
    argsRead = 0;
    tokenType = 0, tokenValue = '(';
    int type = 0;
    const double* r = (const double*)functionHandler(&type, id);
    double result[2] = {r[0], type == COMPLEX_TYPE ? r[1] : 0.0};
    fprintf(out, "%d %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " = %016" PRIx64 " %016" PRIx64 "\n",
            id, Bits(z[0]), Bits(z[1]), Bits(w[0]), Bits(w[1]), Bits(result[0]), Bits(result[1]));
}

// Arguments where the formulas are well conditioned and where they meet
// their edges: moderate parts, parts from 1e-3 to 1e3, the axes, and large
// arguments of the circular functions.
static void MathCalls(int count)
{
    for (int i = 0; i < count; i++) {
        double z[4][2] = {
            {Uniform(4), Uniform(4)},
            {Scaled(-10, 10), Scaled(-10, 10)},
            {Uniform(8), 0.0},
            {0.0, Uniform(8)},
        };
        double w[2] = {Uniform(3), (i % 2) ? Uniform(3) : 0.0};
        for (const auto& f : functions)
            for (const auto& a : z)
                EmitCall(f.id, f.arguments, a, w);
    }
    // real arguments far from zero: an x87 sin or cos would give itself away
    for (int i = 0; i < count / 4; i++) {
        double big[2] = {Scaled(20, 60), 0.0}, none[2] = {0.0, 0.0};
        EmitCall(32, 1, big, none);
        EmitCall(33, 1, big, none);
    }
}

// Arguments in the careful regions of the logarithms, the square root and
// the real power, where the C library's functions of each side feed the
// careful steps: near the unit circle, near the negative real axis (also
// past 2^500), powers whose phase lies near a quarter turn, and near the
// unit circle to large exponents.
static void CarefulCalls()
{
    static const double circle[][2] = {
        {0.6, 0.8}, {-0.8972704095450557, 0.44148138370133805}, {1, 1e-20}, {-1, 1e-8},
        {0.70710678118654757, -0.70710678118654746}, {1e-8, 1}, {0.99999999999999978, -1.1e-8},
    };
    static const double negative[][2] = {
        {-1.904e295, 1.733e271}, {-0.5, 1e-20}, {-4, -1e-10}, {-1e-20, 1e-310}, {-3, 0.001},
    };
    static const double powers[][4] = {
        {1, 0x1p-30, 0x1p61, 0}, {0.6, 0.8, 1e15, 0}, {0.6, 0.8, 600, 0}, {-2, 1e-20, 2, 0},
        {1e-20, 2, -1, 0}, {-2, 1e-20, 1.5, 0}, {1, 1.0000000000000002, 2, 0}, {1, 0x1p-26, 0x1p70, 0},
        {0x1.e81b88fc05459p+399, 0x1.35290460bfab5p+398, 0x1.47be76c8b4396p+1, 0},
    };
    double none[2] = {0.0, 0.0};
    for (const auto& z : circle) {
        EmitCall(16, 1, z, none);
        EmitCall(17, 1, z, none);
    }
    for (const auto& z : negative)
        EmitCall(22, 1, z, none);
    for (const auto& p : powers)
        EmitCall(21, 2, p, p + 2);
}

struct Call {
    int id;
    uint64_t in[4];
    double result[2];
};

static bool ReadCall(FILE* f, Call* c)
{
    uint64_t r[2];
    if (fscanf(f, "%d %" SCNx64 " %" SCNx64 " %" SCNx64 " %" SCNx64 " = %" SCNx64 " %" SCNx64, &c->id,
               &c->in[0], &c->in[1], &c->in[2], &c->in[3], &r[0], &r[1]) != 7)
        return false;
    c->result[0] = FromBits(r[0]);
    c->result[1] = FromBits(r[1]);
    return true;
}

// The spacing of doubles at |x|, the least subnormal at the bottom.
static double Ulp(double x)
{
    int e;
    frexp(fabs(x), &e);
    double u = ldexp(1.0, e - 53);
    return u > 4.9406564584124654e-324 ? u : 4.9406564584124654e-324;
}

// Functions whose formulas only multiply, divide and take the real
// functions of the C library, without a sum of nearly opposite terms: a
// difference of a few ulps between two libraries stays a few ulps in the
// result. The others (pow's complex exponent, the sums inside sinh, cosh,
// tan, tanh, the inverse functions and Gamma) can carry the same last-bit
// difference into many more bits, so for them only the placement of NaN and
// infinities must agree.
static bool Direct(int id)
{
    static const int direct[] = {1, 2, 3, 4, 16, 17, 20, 22, 32, 33, 64};
    for (int d : direct)
        if (d == id)
            return true;
    return false;
}

static const double tolerance = 4;  // ulps

// How far two results are apart, in ulps of the larger finite part; infinity
// when the parts are not of one kind (NaN, the same infinity, or finite).
static double Disagreement(const double* a, const double* b)
{
    double scale = 0;
    for (int k = 0; k < 2; k++) {
        if (isnan(a[k]) || isnan(b[k])) {
            if (isnan(a[k]) != isnan(b[k]))
                return INFINITY;
        } else if (isinf(a[k]) || isinf(b[k])) {
            if (a[k] != b[k])
                return INFINITY;
        } else {
            scale = fmax(scale, fmax(fabs(a[k]), fabs(b[k])));
        }
    }
    double worst = 0;
    for (int k = 0; k < 2; k++)
        if (isfinite(a[k]) && isfinite(b[k]))
            worst = fmax(worst, fabs(a[k] - b[k]) / Ulp(scale));
    return worst;
}

static int Compare(const char* pathA, const char* pathB)
{
    FILE* fa = fopen(pathA, "rb");
    FILE* fb = fopen(pathB, "rb");
    if (fa == nullptr || fb == nullptr) {
        fprintf(stderr, "cxdump: cannot read %s or %s\n", pathA, pathB);
        return 2;
    }
    enum { IDS = 66 };
    double worst[IDS] = {0};
    int calls[IDS] = {0}, identical[IDS] = {0};
    int total = 0, faults = 0;
    Call a, b;
    for (;;) {
        bool gotA = ReadCall(fa, &a), gotB = ReadCall(fb, &b);
        if (!gotA && !gotB)
            break;
        if (gotA != gotB || a.id != b.id || memcmp(a.in, b.in, sizeof a.in) != 0 || a.id < 0 || a.id >= IDS) {
            printf("the dumps do not list the same calls (call %d)\n", total + 1);
            return 1;
        }
        total++;
        double d = Disagreement(a.result, b.result);
        calls[a.id]++;
        identical[a.id] += memcmp(a.result, b.result, sizeof a.result) == 0;
        worst[a.id] = fmax(worst[a.id], d);
        bool disagree = (d > tolerance && Direct(a.id)) || isinf(d);
        if (disagree && faults++ < 30)
            printf("id %d of (%.17g, %.17g) (%.17g, %.17g): (%.17g, %.17g) against (%.17g, %.17g)\n", a.id,
                   FromBits(a.in[0]), FromBits(a.in[1]), FromBits(a.in[2]), FromBits(a.in[3]), a.result[0],
                   a.result[1], b.result[0], b.result[1]);
    }
    printf("id  calls  bit-identical  worst (ulps of the larger part)  checked to\n");
    for (int id = 0; id < IDS; id++)
        if (calls[id])
            printf("%2d %6d %14d  %31g  %s\n", id, calls[id], identical[id], worst[id],
                   Direct(id) ? "4 ulps" : "NaN and infinities");
    printf("%d calls, %d disagree\n", total, faults);
    return faults == 0 ? 0 : 1;
}

int main(int argc, char** argv)
{
    if (argc == 4 && strcmp(argv[1], "--compare") == 0)
        return Compare(argv[2], argv[3]);
    if (argc != 4) {
        fprintf(stderr, "usage: %s LIBRARY TEXT_OUT MATH_OUT\n       %s --compare MATH_A MATH_B\n",
                argv[0], argv[0]);
        return 2;
    }
    EntryFn entry = (EntryFn)LoadEntry(argv[1]);
    if (entry == nullptr) {
        fprintf(stderr, "%s: cannot load %s from %s\n", argv[0], entryName, argv[1]);
        return 2;
    }
    Put(services, 16, &argCell);
    Put(services, 24, &tokenType);
    Put(services, 28, &tokenValue);
    PutFunction(services, 96, RaiseError);
    PutFunction(services, 108, NextToken);
    PutFunction(services, 112, GetArg);
    PutFunction(services, 120, GetDoubleArg);
    PutFunction(services, 160, RegisterType);
    Put(pluginInfo, 8, services);
    entry(pluginInfo);
    memcpy(&convertOut, table + 24, sizeof convertOut);
    memcpy(&functionHandler, pluginInfo + 16, sizeof functionHandler);

    out = fopen(argv[2], "wb");  // binary: the same "\n" on every build
    if (out == nullptr)
        return 2;
    SpecialTexts();
    RandomTexts(800);
    if (fclose(out) != 0)
        return 2;

    out = fopen(argv[3], "wb");
    if (out == nullptr)
        return 2;
    MathCalls(100);
    CarefulCalls();
    return fclose(out) == 0 ? 0 : 2;
}
