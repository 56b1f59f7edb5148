// bench_test.cpp: checks that the benchmarks compare what they claim to.
// A floor that lists other calls than its formula makes, a C or std::complex
// column that computes another function, or a dispatch loop that measures
// something other than a successful call would all give plausible numbers
// and wrong conclusions.
//
//   ctest --preset native -R bench
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <string>

#include "cases.h"
#include "dispatch_calls.h"
#include "minimal_host.h"

namespace {

double Distance(Complex a, Complex b) { return hypot(a.re - b.re, a.im - b.im); }
double Size(Complex a) { return hypot(a.re, a.im); }

// Every row's floor makes the formula's calls, in its order, on every input
// (a row without a floor: its formula makes none).
TEST(MathRows, FloorListsTheCallsTheFormulaMakes)
{
    for (const MathCase& row : MathCases()) {
        std::vector<double> args;
        std::string why;
        EXPECT_TRUE(FloorArguments(row, &args, &why)) << why;
        size_t perInput = 0;
        for (Real fn : row.floor)
            perInput += Arity(fn);
        EXPECT_EQ(args.size(), perInput * INPUT_COUNT) << row.key;
    }
}

// The traced copy is the library: same results, bit for bit, so its calls
// are the library's calls.
TEST(MathRows, TracedCopyGivesTheLibrarysResults)
{
    for (const MathCase& row : MathCases()) {
        const InputSet& in = Inputs(row.inputs);
        for (size_t i = 0; i < in.z.size(); i++) {
            Parts traced = TraceFormula(row.formula, {in.z[i].re, in.z[i].im},
                                        {in.w[i].re, in.w[i].im}, nullptr);
            Complex real = row.cx(in.z[i], in.w[i]);
            ASSERT_EQ(memcmp(&traced, &real, sizeof real), 0)
                << row.key << " input " << i << ": " << traced.re << "," << traced.im << " vs "
                << real.re << "," << real.im;
        }
    }
}

// The C library and std::complex columns compute the same function as the
// cx_ column (to the formulas' accuracy; Gamma to Windschitl's).
TEST(MathRows, CounterpartsComputeTheSameFunction)
{
    for (const MathCase& row : MathCases()) {
        const InputSet& in = Inputs(row.inputs);
        for (CxFn other : {row.c, row.cxx}) {
            if (other == nullptr)
                continue;
            double worst = 0;
            for (size_t i = 0; i < in.z.size(); i++) {
                Complex a = row.cx(in.z[i], in.w[i]), b = other(in.z[i], in.w[i]);
                worst = fmax(worst, Distance(a, b) / (Size(b) + 1e-300));
            }
            EXPECT_LE(worst, row.tolerance) << row.key << " against " << (other == row.c ? row.cName : row.cxxName);
        }
    }
}

struct Expected {
    int id;
    int resultType;  // 0: the complex type
    Complex (*f)(const Complex* args);
};

const Expected expected[] = {
    {3, 0, [](const Complex* a) { return cx_conj(a[0]); }},
    {1, 3, [](const Complex* a) { return Complex{cx_abs(a[0]), 0}; }},
    {16, 0, [](const Complex* a) { return cx_log(a[0]); }},
    {21, 0, [](const Complex* a) { return cx_pow(a[0], a[1]); }},
};

struct MinimalHostTest : testing::Test {
    static void SetUpTestSuite() { InstallMinimalHost(); }
};

// Each timed id goes through the minimal host to a successful call of the
// function that its direct loop calls, on the same arguments in the same
// order, the cursor wrapping after INPUT_COUNT calls.
TEST_F(MinimalHostTest, DispatchGivesTheDirectCallsResults)
{
    ASSERT_EQ(DispatchCases().size(), std::size(expected));
    for (const Expected& e : expected) {
        const DispatchCase* c = FindDispatchCase(e.id);
        ASSERT_NE(c, nullptr) << e.id;
        std::vector<Complex> args = DispatchArguments(*c);
        FeedArguments(args.data(), args.size());
        for (size_t i = 0; i < INPUT_COUNT + 2; i++) {
            unsigned before = TokensConsumed();
            int type = -1;
            void* p = FunctionDispatch(&type, e.id);
            EXPECT_EQ(TokensConsumed() - before, 2u);
            Complex want = e.f(&args[(i % INPUT_COUNT) * c->arguments]);
            if (e.resultType == 0) {
                EXPECT_EQ(type, pluginState.complexType);
                EXPECT_EQ(memcmp(p, &want, sizeof want), 0) << e.id << " call " << i;
            } else {
                EXPECT_EQ(type, e.resultType);
                EXPECT_EQ(memcmp(p, &want.re, sizeof want.re), 0) << e.id << " call " << i;
            }
        }
    }
}

// The dispatch loop really makes its calls: two tokens each.
TEST_F(MinimalHostTest, DispatchLoopMakesOneCallPerIteration)
{
    for (const DispatchCase& c : DispatchCases()) {
        std::vector<Complex> args = DispatchArguments(c);
        FeedArguments(args.data(), args.size());
        unsigned before = TokensConsumed();
        c.dispatched(args.data(), 1000);
        EXPECT_EQ(TokensConsumed() - before, 2000u) << c.call;
    }
}

}  // namespace
