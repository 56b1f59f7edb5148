// The function handler against a scripted runtime: the frame's token
// checks, argument reading, result slots, error numbers and mechanisms, and
// calls nested inside arguments.
#include <math.h>
#include <string.h>

#include <gtest/gtest.h>

#include "support/fake_host.h"

// Each test scripts a fake runtime with tokens and arguments, calls FunctionDispatch with an
// output type and an id, and then inspects the returned pointer, the type written and what the
// host recorded. The handler returns its value through one of two slots in pluginState, which are
// shared by all calls, so the tests copy a result out before another call can replace it.
// Sentinels (UNSET in the type, 42 in the slots) show whether a call wrote anything. The
// table-driven tests run SetUp again for each row, because the handler consumes the script.
enum { COMPLEX = 9, UNSET = -777 };

struct Dispatch : ::testing::Test {
    FakeHost host;
    int type = UNSET;
    // Leaves an empty call "( )" as the script. A test that needs other tokens replaces them
    // afterwards, and arguments are queued separately.
    void SetUp() override
    {
        host.Reset();
        RegisterComplex(host, COMPLEX);
        host.Tokens({Open(), Close()});
    }
    // Checks that the pointer is the shared complex slot and that the type is the registered
    // number, then returns a copy. Later calls, nested ones included, cannot change what the test
    // holds.
    Complex ComplexResult(void* r)
    {
        EXPECT_EQ(r, &pluginState.complexResultSlot);
        EXPECT_EQ(type, COMPLEX);
        return *(Complex*)r;
    }
    double DoubleResult(void* r)
    {
        EXPECT_EQ(r, &pluginState.doubleResultSlot);
        EXPECT_EQ(type, HSPVAR_DOUBLE);
        return *(double*)r;
    }
};

// Compares bits, because == takes -0.0 and 0.0 as equal and the sign of a zero is part of several
// expected results.
static bool Same(double a, double b) { return memcmp(&a, &b, sizeof a) == 0; }

TEST_F(Dispatch, RealResults)
{
    static const struct {
        int id;
        Complex z;
        double want;
    } cases[] = {
        {1, {3, 4}, 5.0},
        {2, {-1, 0.0}, 3.141592653589793},
        {2, {-1, -0.0}, -3.141592653589793},
        {2, {0, 0}, 0.0},
        {2, {0, 1}, 1.5707963267948966},
        {5, {1.5, -2}, 1.5},
        {6, {1.5, -2}, -2.0},
    };
    for (const auto& c : cases) {
        SetUp();
        // SetUp resets the host but not this field, so without the reset the type left by the
        // previous row would satisfy the check in DoubleResult.
        type = UNSET;
        host.ComplexArg(c.z);
        double got = DoubleResult(FunctionDispatch(&type, c.id));
        EXPECT_TRUE(Same(got, c.want)) << "id " << c.id << " of " << c.z.re << "," << c.z.im << ": " << got;
    }
}

TEST_F(Dispatch, ConjugateFlipsAZeroImaginaryPart)
{
    host.ComplexArg({1, 0.0});
    Complex c = ComplexResult(FunctionDispatch(&type, 3));
    EXPECT_EQ(c.re, 1.0);
    EXPECT_TRUE(Same(c.im, -0.0));
}

TEST_F(Dispatch, TwoRealsWithDefaults)
{
    static const struct {
        int id;
        int given;  // how many doubles the script gives
        double first, second;
        Complex want;
    } cases[] = {
        {0, 2, 1.5, -2, {1.5, -2}},
        {0, 0, 0, 0, {0, 0}},
        {0, 1, 7, 0, {7, 0}},
        {4, 2, 2, 0, {2, 0}},
        {4, 0, 0, 0, {0, 0}},
    };
    for (const auto& c : cases) {
        SetUp();
        // Only the given arguments are queued, and the handler has to fill in the rest. The row
        // {0, 1, 7, 0} queues 7 alone and expects 7+0i, the second part being the default.
        if (c.given > 0)
            host.RealArg(c.first);
        if (c.given > 1)
            host.RealArg(c.second);
        Complex z = ComplexResult(FunctionDispatch(&type, c.id));
        EXPECT_TRUE(Same(z.re, c.want.re) && Same(z.im, c.want.im)) << "id " << c.id << ": " << z.re << "," << z.im;
        // Both reads ask for a default of +0.0.
        ASSERT_EQ(host.defaults.size(), 2u);
        for (double d : host.defaults)
            EXPECT_TRUE(Same(d, 0.0));
    }
}

TEST_F(Dispatch, CallOrderOfAOneArgumentCall)
{
    host.ComplexArg({3, 4});
    FunctionDispatch(&type, 1);
    // One token step passes the "(", the argument is read, and a second step passes the ")".
    // Position 2 then means that both scripted tokens are used up and none beyond them.
    EXPECT_EQ(host.log, (std::vector<std::string>{"NextToken", "GetArg", "NextToken"}));
    EXPECT_EQ(host.position, 2u);
}

TEST_F(Dispatch, ValueIsReadFromTheRecordsData)
{
    // The runtime's record names the value; the 16 bytes at data are copied.
    host.ComplexArg({-0.0, 2.5});
    // Id 3 is the conjugate, so the real part must come back with its negative zero intact while
    // 2.5 turns into -2.5.
    Complex z = ComplexResult(FunctionDispatch(&type, 3));
    EXPECT_TRUE(Same(z.re, -0.0));
    EXPECT_EQ(z.im, -2.5);
}

// How an error left the handler.
struct Outcome {
    int number;
    bool raised;  // through RaiseError; otherwise thrown as HSPERROR
};

// Turns either way of failing into a value the table can compare. A call that returns normally
// gives {0, false}, which matches no row of the error table.
static Outcome Call(int* type, int id)
{
    try {
        FunctionDispatch(type, id);
    } catch (RaisedError e) {
        return {e.number, true};
    } catch (HSPERROR e) {
        return {e, false};
    }
    return {0, false};
}

TEST_F(Dispatch, Errors)
{
    // These locals outlive every call in the loop, so the addresses handed to TypedArg stay valid
    // while the handler runs.
    const int i = 7;
    const double d = 1.5;
    // An array and not a pointer, so that sizeof gives the whole string with its terminator, 5
    // bytes.
    const char s[] = "1+2i";
    // Static, so the lambdas without a capture can use it.
    static const Complex z = {1, 2};
    // The rows also fix the order of the checks. A missing "(" gives 32 even with the unbound id
    // 7, so the bracket is tested before the id; an unbound id gives 21 with no reads, so the id
    // is tested before any argument. Bad statuses and types come after one read, and the closing
    // bracket is tested last.
    struct Case {
        const char* what;
        std::function<void(FakeHost&)> setup;
        int id;
        Outcome want;
        int argsRead;  // GetArg and GetDoubleArg calls before the error
    } cases[] = {
        {"no ( before the arguments", [](FakeHost& h) { h.Tokens({Other(), Close()}); }, 1, {32, true}, 0},
        {"a ) where ( belongs", [](FakeHost& h) { h.Tokens({Close(), Close()}); }, 1, {32, true}, 0},
        {"40 of another class", [](FakeHost& h) { h.Tokens({{3, '('}, Close()}); }, 1, {32, true}, 0},
        {"no ( even for an unbound id", [](FakeHost& h) { h.Tokens({Other()}); }, 7, {32, true}, 0},
        {"id 7", [](FakeHost&) {}, 7, {21, true}, 0},
        {"id 15", [](FakeHost&) {}, 15, {21, true}, 0},
        {"id 18", [](FakeHost&) {}, 18, {21, true}, 0},
        {"id 59", [](FakeHost&) {}, 59, {21, true}, 0},
        {"id 63", [](FakeHost&) {}, 63, {21, true}, 0},
        {"id 66", [](FakeHost&) {}, 66, {21, true}, 0},
        {"id -1", [](FakeHost&) {}, -1, {21, true}, 0},
        {"id INT_MIN", [](FakeHost&) {}, INT32_MIN, {21, true}, 0},
        {"status 1", [](FakeHost& h) { h.StatusArg(1); }, 1, {5, false}, 1},
        {"status 2", [](FakeHost& h) { h.StatusArg(2); }, 5, {5, false}, 1},
        {"status -2", [](FakeHost& h) { h.StatusArg(-2); }, 3, {5, false}, 1},
        {"an int", [&](FakeHost& h) { h.TypedArg(HSPVAR_INT, &i, sizeof i); }, 5, {6, false}, 1},
        {"a double", [&](FakeHost& h) { h.TypedArg(HSPVAR_DOUBLE, &d, sizeof d); }, 5, {6, false}, 1},
        {"a string", [&](FakeHost& h) { h.TypedArg(HSPVAR_STR, s, sizeof s); }, 1, {6, false}, 1},
        {"another plug-in type", [](FakeHost& h) { h.TypedArg(COMPLEX + 1, &z, sizeof z); }, 1, {6, false}, 1},
        {"no ) after the argument", [](FakeHost& h) { h.Tokens({Open(), Other()}); h.ComplexArg(z); }, 1, {32, true}, 1},
        {"a surplus argument", [](FakeHost& h) { h.Tokens({Open(), Comma()}); h.ComplexArg(z, 0); }, 6, {32, true}, 1},
        {"no ) after two reals", [](FakeHost& h) { h.Tokens({Open(), Other()}); }, 0, {32, true}, 2},
    };
    for (const Case& c : cases) {
        SetUp();
        // Runs after SetUp so that a row can replace the "( )" script; rows that leave the tokens
        // alone keep it.
        c.setup(host);
        // With 42 in both slots, a row such as "no ) after two reals" shows that the result is
        // stored only once the closing bracket has been accepted, even though both arguments were
        // read.
        pluginState.complexResultSlot = Complex{42, 42};
        pluginState.doubleResultSlot = 42;
        type = UNSET;
        Outcome got = Call(&type, c.id);
        EXPECT_EQ(got.number, c.want.number) << c.what;
        EXPECT_EQ(got.raised, c.want.raised) << c.what;
        EXPECT_EQ(type, UNSET) << c.what << ": the type was written";
        // Counts the log entries that begin with "Get", which leaves out the NextToken steps.
        long reads = std::count_if(host.log.begin(), host.log.end(),
                                   [](const std::string& call) { return call.rfind("Get", 0) == 0; });
        EXPECT_EQ(reads, c.argsRead) << c.what;
        EXPECT_EQ(pluginState.complexResultSlot.re, 42) << c.what << ": a result slot was written";
        EXPECT_EQ(pluginState.doubleResultSlot, 42) << c.what << ": a result slot was written";
    }
}

// A call nested in the second argument of id 0: the outer call keeps the
// first double it read, and writes its result only after the nested call.
TEST_F(Dispatch, NestedCallInSecondArgument)
{
    int innerType = UNSET;
    Complex inner{};
    host.RealArg(1.0);
    // Arguments are taken in queue order. The outer call has used 1 and 2 when the nested call
    // starts, so the nested one gets 3 and 4.
    host.RealArg(2.0, [&] {
        std::vector<FakeToken> outer = host.tokens;
        size_t at = host.position;
        host.Tokens({Open(), Close()});
        // Copied at once, since the outer call writes its own result to the same slot.
        inner = *(Complex*)FunctionDispatch(&innerType, 0);
        EXPECT_EQ(pluginState.complexResultSlot.re, 3.0);
        // The nested call replaced the script and moved through it. Tokens, position and current
        // token are all put back, with ")" as the current token, or the outer call would fail its
        // closing check.
        host.tokens = outer;
        host.position = at;
        host.tokenType = TOKEN_MARK;
        host.tokenValue = TOKEN_CLOSE;
    });
    host.RealArg(3.0);
    host.RealArg(4.0);
    Complex z = ComplexResult(FunctionDispatch(&type, 0));
    EXPECT_EQ(inner.re, 3.0);
    EXPECT_EQ(inner.im, 4.0);
    EXPECT_EQ(z.re, 1.0);
    EXPECT_EQ(z.im, 2.0);
}

// A double result does not disturb the complex slot, and the other way round.
TEST_F(Dispatch, EachCallWritesOneSlot)
{
    pluginState.complexResultSlot = Complex{42, 42};
    host.ComplexArg({3, 4});
    FunctionDispatch(&type, 1);
    EXPECT_EQ(pluginState.complexResultSlot.re, 42);
    // The first call used up its tokens and argument, so the second needs a fresh script.
    SetUp();
    pluginState.doubleResultSlot = 42;
    host.ComplexArg({3, 4});
    FunctionDispatch(&type, 3);
    EXPECT_EQ(pluginState.doubleResultSlot, 42);
}

// Two complex arguments, read base first: a call of id 16 nested in the
// exponent leaves the base as it was read, though the runtime's argument
// record has been rewritten since.
TEST_F(Dispatch, PowerWithANestedLogarithmInTheExponent)
{
    Complex nested{};
    // The second value is 0 here, where another argument follows, and -1 on the last one.
    host.ComplexArg({-4, 0}, 0);
    host.ComplexArg({0.5, 0}, -1, [&] {
        std::vector<FakeToken> outer = host.tokens;
        size_t at = host.position;
        host.Tokens({Open(), Close()});
        int t;
        nested = *(Complex*)FunctionDispatch(&t, 16);
        host.tokens = outer;
        host.position = at;
        host.tokenType = TOKEN_MARK;
        host.tokenValue = TOKEN_CLOSE;
    });
    host.ComplexArg({1, 0});  // the nested call's argument: log 1 = 0
    Complex z = ComplexResult(FunctionDispatch(&type, 21));
    EXPECT_TRUE(Same(nested.re, 0.0) && Same(nested.im, 0.0));
    EXPECT_TRUE(Same(z.re, 0.0)) << z.re;  // (-4)^0.5 = 2i exactly
    EXPECT_TRUE(Same(z.im, 2.0)) << z.im;
}

// The arccosine, pi/2 - asin z part by part, at its branch points and zero.
TEST_F(Dispatch, ArccosineAtItsListedValues)
{
    static const struct {
        Complex z, want;
    } cases[] = {
        {{1, 0.0}, {0.0, 0.0}},
        {{1, -0.0}, {0.0, 0.0}},
        {{-1, 0.0}, {3.141592653589793, 0.0}},
        {{0.0, 0.0}, {1.5707963267948966, 0.0}},
        {{-0.0, -0.0}, {1.5707963267948966, 0.0}},
    };
    for (const auto& c : cases) {
        SetUp();
        host.ComplexArg(c.z);
        Complex got = ComplexResult(FunctionDispatch(&type, 41));
        // The sign of the zero is checked exactly. Subtracting part by part gives 0 - (+0) = +0
        // and 0 - (-0) = +0, whereas negating the arcsine's imaginary part would give -0 for 1+0i.
        // The real part is only held to 1e-15.
        EXPECT_TRUE(Same(got.im, c.want.im)) << c.z.re << "," << c.z.im << ": " << got.im;
        EXPECT_NEAR(got.re, c.want.re, 1e-15);
    }
}

// Every bound id reaches its own function.
TEST_F(Dispatch, OneArgumentIdsCallTheirFunctions)
{
    static const struct {
        int id;
        Complex (*fn)(Complex);
    } cases[] = {
        {16, cx_log},  {17, cx_log10}, {20, cx_exp},   {22, cx_sqrt},  {32, cx_sin},   {33, cx_cos},
        {34, cx_tan},  {40, cx_asin},  {41, cx_acos},  {42, cx_atan},  {48, cx_sinh},  {49, cx_cosh},  {50, cx_tanh},
        {56, cx_asinh}, {57, cx_acosh}, {58, cx_atanh}, {64, cx_proj}, {65, cx_gamma}, {3, cx_conj},
    };
    // Both parts are nonzero so that mixed-up ids show. At zero, for instance, sin, tan and sinh
    // all give 0 and a swap among them would pass.
    const Complex z{0.75, -1.25};
    for (const auto& c : cases) {
        SetUp();
        host.ComplexArg(z);
        Complex got = ComplexResult(FunctionDispatch(&type, c.id));
        // The expected value comes from calling the function directly, so the results must agree
        // bit for bit. This tests the binding of the id, not the accuracy of the function.
        Complex want = c.fn(z);
        EXPECT_TRUE(Same(got.re, want.re) && Same(got.im, want.im)) << "id " << c.id;
    }
}
