// cx_cases.h: tables of cx_ calls with the expected kind of each result part.
//
//   const Case kCases[] = {
//       CX(cx_sqrt, {-4, -0.0}, kPosZero, exact(2)),
//       CX(cx_pow, {1, 1}, {2, 0}, about(1.2246e-16, 5), near(2.0000000000000004, 1e-15)),
//   };
//   INSTANTIATE_TEST_SUITE_P(Roots, CxCase, testing::ValuesIn(kCases), CaseName);
//
// A part is compared in kind: a signed zero by its sign, an infinity by its
// sign, NaN as NaN, an exact value bit for bit, the others within a relative
// tolerance. Failures print the value got in hex and in 17 digits.
#ifndef CXNUM_TESTS_MATH_CX_CASES_H
#define CXNUM_TESTS_MATH_CX_CASES_H

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "complexmath/complexmath.h"

struct Part {
    enum Kind { Exact, Near, PosZero, NegZero, NaN, PosInf, NegInf, Tiny } kind;
    double value;
    double tol;
};

// Exactly v, sign included; for a zero use kPosZero or kNegZero.
inline Part exact(double v) { return {Part::Exact, v, 0}; }
// Within a relative tolerance of v.
inline Part near(double v, double rel) { return {Part::Near, v, rel}; }
// v as written with n significant digits: any value that rounds to it.
inline Part about(double v, int n) { return {Part::Near, v, std::pow(10.0, 1 - n)}; }

// Within n units in the last place of v, or of scale for a part judged on the
// size of the value (v nonzero).
inline Part ulps(double v, double n, double scale = 0)
{
    double s = std::fabs(scale != 0 ? scale : v);
    return {Part::Near, v, n * (std::nextafter(s, INFINITY) - s) / std::fabs(v)};
}

inline constexpr Part kPosZero{Part::PosZero, 0, 0};
inline constexpr Part kNegZero{Part::NegZero, 0, 0};
inline constexpr Part kNaN{Part::NaN, 0, 0};
inline constexpr Part kPosInf{Part::PosInf, 0, 0};
inline constexpr Part kNegInf{Part::NegInf, 0, 0};
// Rounding residue: finite, of either sign, at most a few units of 1e-16.
inline constexpr Part kTiny{Part::Tiny, 0, 1e-15};

inline std::string Describe(Part p)
{
    char buf[64];
    switch (p.kind) {
    case Part::Exact: std::snprintf(buf, sizeof buf, "exactly %.17g", p.value); break;
    case Part::Near: std::snprintf(buf, sizeof buf, "%.17g within %g", p.value, p.tol); break;
    case Part::PosZero: return "+0";
    case Part::NegZero: return "-0";
    case Part::NaN: return "NaN";
    case Part::PosInf: return "+inf";
    case Part::NegInf: return "-inf";
    case Part::Tiny: return "a rounding residue (|x| <= 1e-15)";
    }
    return buf;
}

inline bool Holds(double got, Part p)
{
    switch (p.kind) {
    case Part::Exact: return got == p.value && std::signbit(got) == std::signbit(p.value);
    case Part::Near:
        return std::isfinite(got) && std::fabs(got - p.value) <= p.tol * std::fabs(p.value);
    case Part::PosZero: return got == 0 && !std::signbit(got);
    case Part::NegZero: return got == 0 && std::signbit(got);
    case Part::NaN: return std::isnan(got);
    case Part::PosInf: return std::isinf(got) && got > 0;
    case Part::NegInf: return std::isinf(got) && got < 0;
    case Part::Tiny: return std::isfinite(got) && std::fabs(got) <= p.tol;
    }
    return false;
}

inline testing::AssertionResult PartIs(const char* which, double got, Part want)
{
    if (Holds(got, want))
        return testing::AssertionSuccess();
    char buf[96];
    std::snprintf(buf, sizeof buf, "%a (%.17g)", got, got);
    return testing::AssertionFailure()
           << which << " part: got " << buf << ", want " << Describe(want);
}

// One call of a cx_ function, of one argument or of two.
struct Case {
    const char* fn;
    Complex (*unary)(Complex);
    Complex (*binary)(Complex, Complex);
    Complex z, w;
    Part re, im;

    Complex Run() const { return unary ? unary(z) : binary(z, w); }
};

inline Case MakeCase(const char* fn, Complex (*f)(Complex), Complex z, Part re, Part im)
{
    return {fn, f, nullptr, z, {0, 0}, re, im};
}

inline Case MakeCase(const char* fn, Complex (*f)(Complex, Complex), Complex z, Complex w,
                     Part re, Part im)
{
    return {fn, nullptr, f, z, w, re, im};
}

inline void PrintTo(const Case& c, std::ostream* os)
{
    char buf[160];
    if (c.binary)
        std::snprintf(buf, sizeof buf, "%s(%.17g%+.17gi, %.17g%+.17gi)", c.fn, c.z.re, c.z.im,
                      c.w.re, c.w.im);
    else
        std::snprintf(buf, sizeof buf, "%s(%.17g%+.17gi)", c.fn, c.z.re, c.z.im);
    *os << buf << " -> (" << Describe(c.re) << ", " << Describe(c.im) << ")";
}

#define CX(f, ...) MakeCase(#f, f, __VA_ARGS__)

// A double as a test-name fragment: m2, p0, m0, p0d5, pinf, nan, p1e300.
inline std::string NameOf(double v)
{
    if (std::isnan(v))
        return "nan";
    std::string s = std::signbit(v) ? "m" : "p";
    if (std::isinf(v))
        return s + "inf";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", std::fabs(v));
    for (char* c = buf; *c; ++c) {
        if (*c == '.')
            s += 'd';
        else if (*c == '-')
            s += 'm';
        else if (*c != '+')
            s += *c;
    }
    return s;
}

// asin_p2_m0, pow_m4_p0_to_p1d5_p0: the call, so a failure names its input.
inline std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    const Case& c = info.param;
    std::string fn = c.fn;
    if (fn.rfind("cx_", 0) == 0)
        fn = fn.substr(3);
    std::string s = fn + "_" + NameOf(c.z.re) + "_" + NameOf(c.z.im);
    if (c.binary)
        s += "_to_" + NameOf(c.w.re) + "_" + NameOf(c.w.im);
    return s;
}

class CxCase : public testing::TestWithParam<Case> {};

inline void CheckCase(const Case& c)
{
    Complex got = c.Run();
    EXPECT_TRUE(PartIs("real", got.re, c.re));
    EXPECT_TRUE(PartIs("imaginary", got.im, c.im));
}

#endif
