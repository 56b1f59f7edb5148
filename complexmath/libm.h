// libm.h: the real functions the cx_ functions are built from, reached
// through this one header so that every build calls the same C library
// functions. Internal to complexmath/.
//
//   double e = libm::exp(x);
#ifndef CXNUM_LIBM_H
#define CXNUM_LIBM_H

#include <cmath>

namespace libm {

inline double sqrt(double x) { return std::sqrt(x); }
inline double log(double x) { return std::log(x); }
inline double exp(double x) { return std::exp(x); }
inline double pow(double x, double y) { return std::pow(x, y); }
inline double atan2(double y, double x) { return std::atan2(y, x); }
inline double sin(double x) { return std::sin(x); }
inline double cos(double x) { return std::cos(x); }
inline double tan(double x) { return std::tan(x); }
inline double sinh(double x) { return std::sinh(x); }
inline double cosh(double x) { return std::cosh(x); }
inline double tanh(double x) { return std::tanh(x); }
inline double floor(double x) { return std::floor(x); }
inline double fmod(double x, double y) { return std::fmod(x, y); }
inline bool isfinite(double x) { return std::isfinite(x); }
inline bool isnan(double x) { return std::isnan(x); }
inline bool isinf(double x) { return std::isinf(x); }

}  // namespace libm

#endif
