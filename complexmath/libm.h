// libm.h: the real functions the cx_ functions are built from, reached
// through this one header so that every build calls the same C library
// functions. Internal to complexmath/.
//
//   double e = libm::exp(x);
#ifndef CXNUM_LIBM_H
#define CXNUM_LIBM_H

#include <cmath>

namespace libm {

#if defined(_WIN32)
// msvcrt.dll's own functions, called through their import pointers. Under
// their plain names mingw's libmingwex links x87 replacements first, which are
// less accurate: fsin's short pi leaves exp(pi i) with a wrong residue.
extern "C" {
extern double (*const msvcrt_sqrt)(double) __asm__("__imp__sqrt");
extern double (*const msvcrt_log)(double) __asm__("__imp__log");
extern double (*const msvcrt_exp)(double) __asm__("__imp__exp");
extern double (*const msvcrt_pow)(double, double) __asm__("__imp__pow");
extern double (*const msvcrt_atan2)(double, double) __asm__("__imp__atan2");
extern double (*const msvcrt_sin)(double) __asm__("__imp__sin");
extern double (*const msvcrt_cos)(double) __asm__("__imp__cos");
extern double (*const msvcrt_tan)(double) __asm__("__imp__tan");
extern double (*const msvcrt_sinh)(double) __asm__("__imp__sinh");
extern double (*const msvcrt_cosh)(double) __asm__("__imp__cosh");
extern double (*const msvcrt_tanh)(double) __asm__("__imp__tanh");
extern double (*const msvcrt_floor)(double) __asm__("__imp__floor");
extern double (*const msvcrt_fmod)(double, double) __asm__("__imp__fmod");
}

inline double sqrt(double x) { return msvcrt_sqrt(x); }
inline double log(double x) { return msvcrt_log(x); }
// Below -746 the correctly rounded exp is +0 on every library; Wine's msvcrt
// gives x itself from -1024 down. NaN fails the test and stays NaN.
inline double exp(double x) { return x < -746.0 ? 0.0 : msvcrt_exp(x); }
inline double pow(double x, double y) { return msvcrt_pow(x, y); }
inline double atan2(double y, double x) { return msvcrt_atan2(y, x); }
inline double sin(double x) { return msvcrt_sin(x); }
inline double cos(double x) { return msvcrt_cos(x); }
inline double tan(double x) { return msvcrt_tan(x); }
inline double sinh(double x) { return msvcrt_sinh(x); }
inline double cosh(double x) { return msvcrt_cosh(x); }
inline double tanh(double x) { return msvcrt_tanh(x); }
inline double floor(double x) { return msvcrt_floor(x); }
inline double fmod(double x, double y) { return msvcrt_fmod(x, y); }
#else
#if defined(__i386__)
// sin and cos under names GCC does not know as built-ins, the same C library
// functions: GCC would fuse a sin and a cos of one argument into glibc's
// i386 sincos, which is slower there and which the DLL's C library lacks,
// so that the 32-bit build would time other code than the DLL runs.
extern "C" double unfused_sin(double) __asm__("sin");
extern "C" double unfused_cos(double) __asm__("cos");
inline double sin(double x) { return unfused_sin(x); }
inline double cos(double x) { return unfused_cos(x); }
#else
inline double sin(double x) { return std::sin(x); }
inline double cos(double x) { return std::cos(x); }
#endif
inline double sqrt(double x) { return std::sqrt(x); }
inline double log(double x) { return std::log(x); }
inline double exp(double x) { return std::exp(x); }
inline double pow(double x, double y) { return std::pow(x, y); }
inline double atan2(double y, double x) { return std::atan2(y, x); }
inline double tan(double x) { return std::tan(x); }
inline double sinh(double x) { return std::sinh(x); }
inline double cosh(double x) { return std::cosh(x); }
inline double tanh(double x) { return std::tanh(x); }
inline double floor(double x) { return std::floor(x); }
inline double fmod(double x, double y) { return std::fmod(x, y); }
#endif
inline double fabs(double x) { return std::fabs(x); }
inline bool isfinite(double x) { return std::isfinite(x); }
inline bool isnan(double x) { return std::isnan(x); }
inline bool isinf(double x) { return std::isinf(x); }

}  // namespace libm

#endif
