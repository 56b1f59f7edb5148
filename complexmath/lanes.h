// lanes.h: both parts of a complex value in one SSE2 register, for the fast
// paths: the test that no intermediate can leave the double range, and the
// product and quotient that the script operators compute in place. Internal
// to complexmath/; complexmath.h includes it.
//
//   lanes::Result r = lanes::mul(left, right, kSquare);
//   if (r.tame)
//       lanes::store(left, r.value);        // (ac - bd, ad + bc), as in doubles
//
// A value is read one double at a time: a value that was just written part
// by part is then read without waiting for both stores (a 16-byte load of
// two 8-byte stores stalls the processor for a dozen cycles). Each lane
// computes what the plain double expression computes, operation for
// operation, so the results are the same bits.
#ifndef CXNUM_LANES_H
#define CXNUM_LANES_H

#include <cstdint>
#include <cstring>

// Every part zero or within 2^-k .. 2^(k+1) in magnitude. Squares and products
// of two such parts stay normal for k = kSquare, fourth powers for
// k = kFourth. Both parts are tested: near a branch point a tiny part is all
// that is left of an intermediate once the other cancels (1 - z^2 at
// z = 1 + 1e-300i). Infinities and NaN fail it; the wide path gives them the
// same results, only later.
constexpr int kSquare = 500;
constexpr int kFourth = 250;

// A part of a product or quotient whose two terms cancel keeps fewer than
// 53 - kCancel of its bits in doubles: |term1 + term2| below 2^-kCancel of
// |term1|. Such a part is taken from the exact products instead.
constexpr int kCancel = 12;

#if defined(__SSE2__)
#include <emmintrin.h>

namespace lanes {

inline void store(ComplexOf<double>* z, __m128d v) { _mm_storeu_pd(&z->re, v); }

inline ComplexOf<double> complex(__m128d v) { return {_mm_cvtsd_f64(v), _mm_cvtsd_f64(_mm_unpackhi_pd(v, v))}; }

// The lanes of P and Q whose parts are tame, as a mask of four 32-bit
// lanes. A part's magnitude is tame when the high 32 bits of its double,
// where exponent and sign are, lie in [(1023 - k) << 20, (1024 + k) << 20),
// or when the whole double is zero. One signed compare of the biased
// difference tests both ends.
inline __m128i tame_lanes(__m128d P, __m128d Q, int k)
{
    const int32_t bottom = (1023 - k) << 20, span = (2 * k + 1) << 20;
    __m128 p = _mm_castpd_ps(P), q = _mm_castpd_ps(Q);
    __m128i high = _mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(3, 1, 3, 1)));
    __m128i low = _mm_castps_si128(_mm_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 2, 0)));
    __m128i magnitude = _mm_and_si128(high, _mm_set1_epi32(INT32_MAX));
    __m128i biased = _mm_sub_epi32(magnitude, _mm_set1_epi32(bottom + INT32_MIN));
    __m128i inside = _mm_cmplt_epi32(biased, _mm_set1_epi32(INT32_MIN + span));
    __m128i zero = _mm_cmpeq_epi32(_mm_or_si128(magnitude, low), _mm_setzero_si128());
    return _mm_or_si128(inside, zero);
}

inline bool tame(__m128d P, __m128d Q, int k) { return _mm_movemask_ps(_mm_castsi128_ps(tame_lanes(P, Q, k))) == 15; }

// The lanes where |sum| is below 2^-kCancel of |term|: all ones there.
inline __m128i cancelling(__m128d sum, __m128d term)
{
    __m128d magnitude = _mm_set1_pd(-0.0);
    __m128d s = _mm_andnot_pd(magnitude, sum), t = _mm_andnot_pd(magnitude, term);
    return _mm_castpd_si128(_mm_cmplt_pd(_mm_mul_pd(s, _mm_set1_pd(1 << kCancel)), t));
}

// The lanes of P and Q whose parts are within 2^-k .. 2^(k+1), zeros not
// included: the quick form of tame_lanes, from the high words alone.
inline __m128i inside_lanes(__m128d P, __m128d Q, int k)
{
    const int32_t bottom = (1023 - k) << 20, span = (2 * k + 1) << 20;
    __m128i high = _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(P), _mm_castpd_ps(Q), _MM_SHUFFLE(3, 1, 3, 1)));
    __m128i biased = _mm_sub_epi32(_mm_and_si128(high, _mm_set1_epi32(INT32_MAX)), _mm_set1_epi32(bottom + INT32_MIN));
    return _mm_cmplt_epi32(biased, _mm_set1_epi32(INT32_MIN + span));
}

// Whether every lane is in and none cancels: one test, one branch.
inline bool none_out(__m128i in, __m128i cancel)
{
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(cancel, in))) == 15;
}

// A product or quotient in lanes, with what decides whether it is the plain
// evaluation's and right: no intermediate left the double range and no
// part's sum cancelled its first term.
struct Result {
    __m128d value;
    __m128d P, Q;       // the operands' parts
    __m128d sum, term;  // each part's sum of two products, and its first product
};

// Decided for operands without a zero part, from the high words alone.
inline bool quick(const Result& r, int k) { return none_out(inside_lanes(r.P, r.Q, k), cancelling(r.sum, r.term)); }

// Decided for any operands; quick() is the common case of it.
inline bool plain(const Result& r, int k) { return none_out(tame_lanes(r.P, r.Q, k), cancelling(r.sum, r.term)); }

/* (a + bi)(c + di) = (ac - bd) + (ad + bc)i: lanes (ac, ad) + (-(bd), bc) */
inline Result mul(__m128d a, __m128d b, __m128d c, __m128d d)
{
    __m128d Q = _mm_unpacklo_pd(c, d);
    __m128d X = _mm_mul_pd(_mm_unpacklo_pd(a, a), Q);
    __m128d Y = _mm_mul_pd(_mm_unpacklo_pd(b, b), _mm_unpacklo_pd(d, c));
    __m128d R = _mm_add_pd(X, _mm_xor_pd(Y, _mm_set_pd(0.0, -0.0)));
    return {R, _mm_unpacklo_pd(a, b), Q, R, X};
}

/* (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd): lanes (ac, bc) + (bd, -(ad)) over cc + dd */
inline Result div(__m128d a, __m128d b, __m128d c, __m128d d)
{
    __m128d C = _mm_unpacklo_pd(c, c), D = _mm_unpacklo_pd(d, d);
    __m128d S = _mm_add_pd(_mm_mul_pd(C, C), _mm_mul_pd(D, D));
    __m128d P = _mm_unpacklo_pd(a, b);
    __m128d X = _mm_mul_pd(P, C);
    __m128d Y = _mm_mul_pd(_mm_unpacklo_pd(b, a), D);
    __m128d N = _mm_add_pd(X, _mm_xor_pd(Y, _mm_set_pd(-0.0, 0.0)));
    return {_mm_div_pd(N, S), P, _mm_unpacklo_pd(c, d), N, X};
}

// The parts read one double at a time, or taken as they are.
inline Result mul(const ComplexOf<double>* p, const ComplexOf<double>* q)
{
    return mul(_mm_load_sd(&p->re), _mm_load_sd(&p->im), _mm_load_sd(&q->re), _mm_load_sd(&q->im));
}

inline Result div(const ComplexOf<double>* p, const ComplexOf<double>* q)
{
    return div(_mm_load_sd(&p->re), _mm_load_sd(&p->im), _mm_load_sd(&q->re), _mm_load_sd(&q->im));
}

inline Result mul(ComplexOf<double> p, ComplexOf<double> q)
{
    return mul(_mm_set_sd(p.re), _mm_set_sd(p.im), _mm_set_sd(q.re), _mm_set_sd(q.im));
}

inline Result div(ComplexOf<double> p, ComplexOf<double> q)
{
    return div(_mm_set_sd(p.re), _mm_set_sd(p.im), _mm_set_sd(q.re), _mm_set_sd(q.im));
}

}  // namespace lanes
#endif

#if defined(__SSE2__)
// The quick test first, which ordinary parts pass; a zero part needs the full one.
inline bool in_range(ComplexOf<double> z, int k)
{
    __m128d Z = _mm_set_pd(z.im, z.re);
    __m128i none = _mm_setzero_si128();
    return lanes::none_out(lanes::inside_lanes(Z, Z, k), none) || lanes::tame(Z, Z, k);
}

inline bool in_range(ComplexOf<double> p, ComplexOf<double> q, int k)
{
    __m128d P = _mm_set_pd(p.im, p.re), Q = _mm_set_pd(q.im, q.re);
    __m128i none = _mm_setzero_si128();
    return lanes::none_out(lanes::inside_lanes(P, Q, k), none) || lanes::tame(P, Q, k);
}
#else
inline bool cancels(double sum, double term) { return (sum < 0 ? -sum : sum) * (1 << kCancel) < (term < 0 ? -term : term); }

inline bool tame_part(double x, int k)
{
    uint64_t bottom = static_cast<uint64_t>(1023 - k) << 52, top = static_cast<uint64_t>(1024 + k) << 52;
    double low, high, m = x < 0 ? -x : x;
    std::memcpy(&low, &bottom, sizeof low);
    std::memcpy(&high, &top, sizeof high);
    return (m >= low && m < high) || m == 0;
}

inline bool in_range(ComplexOf<double> z, int k) { return tame_part(z.re, k) && tame_part(z.im, k); }
inline bool in_range(ComplexOf<double> p, ComplexOf<double> q, int k) { return in_range(p, k) && in_range(q, k); }
#endif

#endif
