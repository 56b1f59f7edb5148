// fuzz_dispatch: random token streams and arguments through the function
// handler, with calls nested inside arguments.
//
//   build/fuzz/fuzz/fuzz_dispatch fuzz/corpus/dispatch -max_total_time=60
//
// Every call must end in a result of the right type in the right slot,
// equal to the bound function of the arguments it read, having moved past
// its "(" and its ")"; or in one of the documented errors by its documented
// way out: 5 and 6 thrown as HSPERROR, right after the argument whose status
// or type was wrong; 21 and 32 through RaiseError, 32 and 21 before any
// argument is read, or 32 after all of them when no ")" follows. An error
// raised in a nested call goes on through the call whose argument it was.
// The handler allocates nothing.
#include <string.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <iterator>
#include <utility>
#include <vector>

#include "fuzz_host.h"

enum Shape { TWO_REALS, REAL_OF_ONE, ONE_COMPLEX, TWO_COMPLEX };

// The script ids and what each must compute.
static const struct Binding {
    int id;
    Shape shape;
    Complex (*twoReals)(double, double);
    double (*real)(Complex);
    Complex (*unary)(Complex);
    Complex (*binary)(Complex, Complex);
} bindings[] = {
    {0, TWO_REALS, cx_make, nullptr, nullptr, nullptr},    {1, REAL_OF_ONE, nullptr, cx_abs, nullptr, nullptr},
    {2, REAL_OF_ONE, nullptr, cx_arg, nullptr, nullptr},   {3, ONE_COMPLEX, nullptr, nullptr, cx_conj, nullptr},
    {4, TWO_REALS, cx_polar, nullptr, nullptr, nullptr},   {5, REAL_OF_ONE, nullptr, cx_re, nullptr, nullptr},
    {6, REAL_OF_ONE, nullptr, cx_im, nullptr, nullptr},    {16, ONE_COMPLEX, nullptr, nullptr, cx_log, nullptr},
    {17, ONE_COMPLEX, nullptr, nullptr, cx_log10, nullptr}, {20, ONE_COMPLEX, nullptr, nullptr, cx_exp, nullptr},
    {21, TWO_COMPLEX, nullptr, nullptr, nullptr, cx_pow},  {22, ONE_COMPLEX, nullptr, nullptr, cx_sqrt, nullptr},
    {32, ONE_COMPLEX, nullptr, nullptr, cx_sin, nullptr},  {33, ONE_COMPLEX, nullptr, nullptr, cx_cos, nullptr},
    {34, ONE_COMPLEX, nullptr, nullptr, cx_tan, nullptr},  {40, ONE_COMPLEX, nullptr, nullptr, cx_asin, nullptr},
    {41, ONE_COMPLEX, nullptr, nullptr, cx_acos, nullptr}, {42, ONE_COMPLEX, nullptr, nullptr, cx_atan, nullptr},
    {48, ONE_COMPLEX, nullptr, nullptr, cx_sinh, nullptr}, {49, ONE_COMPLEX, nullptr, nullptr, cx_cosh, nullptr},
    {50, ONE_COMPLEX, nullptr, nullptr, cx_tanh, nullptr}, {56, ONE_COMPLEX, nullptr, nullptr, cx_asinh, nullptr},
    {57, ONE_COMPLEX, nullptr, nullptr, cx_acosh, nullptr}, {58, ONE_COMPLEX, nullptr, nullptr, cx_atanh, nullptr},
    {64, ONE_COMPLEX, nullptr, nullptr, cx_proj, nullptr}, {65, ONE_COMPLEX, nullptr, nullptr, cx_gamma, nullptr},
};

static const Binding* Find(int id)
{
    for (const Binding& b : bindings)
        if (b.id == id)
            return &b;
    return nullptr;
}

// What one call has been given, in order.
struct Frame {
    std::vector<Complex> complexes;
    std::vector<double> reals;
    int reads = 0;
    int status = 0;          // the last GetArg's status
    bool badValue = false;   // and its status or type is not a value the call can take
    int advances = 0;        // NextToken calls
    bool pastClose = false;  // the last of them moved past ")"
};

static FuzzedDataProvider* in;
static std::vector<Frame> frames;
static VarRecord argument;
static unsigned char argumentBytes[16];
static int depth;
static bool propagating;  // an error has been checked where it was raised

static bool AtMark(int value) { return fuzzHost->tokenType == TOKEN_MARK && fuzzHost->tokenValue == value; }

static void RandomToken()
{
    int pick = in->ConsumeIntegralInRange(0, 9);
    int& type = fuzzHost->tokenType;
    int& value = fuzzHost->tokenValue;
    if (pick < 4)
        type = TOKEN_MARK, value = TOKEN_OPEN;
    else if (pick < 8)
        type = TOKEN_MARK, value = TOKEN_CLOSE;
    else if (pick < 9)
        type = TOKEN_MARK, value = ',';
    else
        type = in->ConsumeIntegralInRange(0, 6), value = in->ConsumeIntegral<int>();
}

static void NextToken()
{
    if (!frames.empty()) {
        frames.back().advances++;
        frames.back().pastClose = AtMark(TOKEN_CLOSE);
    }
    RandomToken();
}

static void CheckedCall();

// An argument may contain a call of the plug-in, evaluated before the value.
static void MaybeNest()
{
    if (depth < 3 && in->ConsumeIntegralInRange(0, 7) == 0)
        CheckedCall();
}

static int GetArg()
{
    frames.back().reads++;
    MaybeNest();
    // Mostly -1 or 0 (a value); else just outside them, or anything.
    int pick = in->ConsumeIntegralInRange(0, 9);
    int status = pick < 8    ? -in->ConsumeIntegralInRange(0, 1)
                 : pick == 8 ? (in->ConsumeBool() ? -2 : 1)
                             : in->ConsumeIntegral<int>();
    int16_t type = in->ConsumeIntegralInRange(0, 9) < 8 ? (int16_t)FUZZ_COMPLEX : in->ConsumeIntegral<int16_t>();
    for (unsigned char& b : argumentBytes)
        b = in->ConsumeIntegral<uint8_t>();
    argument = VarRecord{};
    argument.varType = type;
    argument.data = argumentBytes;
    fuzzHost->argumentCell = &argument;
    frames.back().status = status;
    frames.back().badValue = !((status == -1 || status == 0) && type == FUZZ_COMPLEX);
    if (!frames.back().badValue) {
        Complex z;
        memcpy(&z, argumentBytes, sizeof z);
        frames.back().complexes.push_back(z);
    }
    RandomToken();
    return status;
}

static double GetDoubleArg(double defaultValue)
{
    frames.back().reads++;
    REQUIRE(memcmp(&defaultValue, "\0\0\0\0\0\0\0\0", 8) == 0);  // +0.0
    MaybeNest();
    double value = in->ConsumeBool() ? defaultValue : in->ConsumeFloatingPoint<double>();
    if (in->ConsumeBool()) {
        uint64_t bits = in->ConsumeIntegral<uint64_t>();
        memcpy(&value, &bits, sizeof value);
    }
    frames.back().reals.push_back(value);
    RandomToken();
    return value;
}

static bool SameBits(const void* a, const void* b, size_t n) { return memcmp(a, b, n) == 0; }

static int Arguments(const Binding& b) { return b.shape == REAL_OF_ONE || b.shape == ONE_COMPLEX ? 1 : 2; }

static void CheckResult(const Binding& b, const Frame& f, int type, void* result)
{
    if (b.shape == REAL_OF_ONE) {
        REQUIRE(type == HSPVAR_DOUBLE && result == &pluginState.doubleResultSlot);
        REQUIRE(f.complexes.size() == 1);
        double want = b.real(f.complexes[0]);
        REQUIRE(SameBits(result, &want, sizeof want));
        return;
    }
    REQUIRE(type == FUZZ_COMPLEX && result == &pluginState.complexResultSlot);
    Complex want;
    if (b.shape == TWO_REALS) {
        REQUIRE(f.reals.size() == 2);
        want = b.twoReals(f.reals[0], f.reals[1]);
    } else if (b.shape == ONE_COMPLEX) {
        REQUIRE(f.complexes.size() == 1);
        want = b.unary(f.complexes[0]);
    } else {
        REQUIRE(f.complexes.size() == 2);
        want = b.binary(f.complexes[0], f.complexes[1]);
    }
    REQUIRE(SameBits(result, &want, sizeof want));
}

static void CheckedCall()
{
    int id = in->ConsumeIntegralInRange(0, 3) > 0 ? bindings[in->ConsumeIntegralInRange<size_t>(0, std::size(bindings) - 1)].id
                                                   : in->ConsumeIntegral<int>();
    const Binding* binding = Find(id);
    bool open = fuzzHost->tokenType == TOKEN_MARK && fuzzHost->tokenValue == TOKEN_OPEN;
    const int unset = -31415;
    int type = unset;
    frames.push_back(Frame{});
    depth++;
    void* result = nullptr;
    try {
        result = FunctionDispatch(&type, id);
    } catch (Raised e) {
        bool here = !propagating;
        propagating = true;
        Frame f = std::move(frames.back());
        frames.pop_back();
        depth--;
        REQUIRE(type == unset);
        REQUIRE(e.number == 21 || e.number == 32);
        if (!open)
            REQUIRE(e.number == 32 && f.reads == 0 && f.advances == 0);
        else if (binding == nullptr)
            REQUIRE(e.number == 21 && f.reads == 0);
        else if (here)  // every argument read, and no ")" after them
            REQUIRE(e.number == 32 && f.reads == Arguments(*binding) && !f.badValue && f.advances == 1 &&
                    !AtMark(TOKEN_CLOSE));
        else
            REQUIRE(f.reads > 0);
        if (depth > 0)
            throw;  // on through the call whose argument this was
        propagating = false;
        return;
    } catch (HSPERROR e) {
        bool here = !propagating;
        propagating = true;
        Frame f = std::move(frames.back());
        frames.pop_back();
        depth--;
        REQUIRE(type == unset);
        REQUIRE(e == HSPERR_BAD_ARGUMENT || e == HSPERR_TYPE_MISMATCH);
        REQUIRE(open && binding != nullptr && f.reads > 0);
        if (here) {  // thrown right after the argument it concerns: 5 for its status, else 6 for its type
            REQUIRE(f.badValue && f.advances == 1);
            REQUIRE(e == (f.status == -1 || f.status == 0 ? HSPERR_TYPE_MISMATCH : HSPERR_BAD_ARGUMENT));
        }
        if (depth > 0)
            throw;
        propagating = false;
        return;
    }
    Frame f = std::move(frames.back());
    frames.pop_back();
    depth--;
    REQUIRE(open && binding != nullptr);
    REQUIRE(f.advances == 2 && f.pastClose);
    CheckResult(*binding, f, type, result);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider provider(data, size);
    in = &provider;
    FuzzHost host;
    host.services.NextToken = NextToken;
    host.services.GetArg = GetArg;
    host.services.GetDoubleArg = GetDoubleArg;
    for (int call = 0; call < 16 && provider.remaining_bytes() > 0; call++) {
        RandomToken();
        CheckedCall();
    }
    REQUIRE(host.allocations == 0);
    frames.clear();
    depth = 0;
    propagating = false;
    return 0;
}
