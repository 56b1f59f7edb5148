// lanes.h: both parts of a complex value in one SSE2 register, for the fast
// paths: the test that no intermediate can leave the double range, and the
// product and quotient that the script operators compute in place. Internal
// to complexmath/; complexmath.h includes it.
//
//   lanes::Result r = lanes::mul(left, right);
//   if (lanes::quick(r))
//       lanes::store(left, r.value);        // (ac - bd, ad + bc), as in doubles
//
// The left operand is read one double at a time: the runtime has just
// written it, and a 16-byte load of two 8-byte stores stalls the processor
// for a dozen cycles. The product reads its right operand whole, which saves
// a load and a shuffle of the 33 instructions of the DLL's *, whose script
// loop is bound by their issue (a right operand written part by part just
// before the call would pay the stall). Each lane computes what the plain
// double expression computes, operation for operation, so the results are
// the same bits.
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

// The switch of the product and quotient. A part s = t + t' of two rounded
// products keeps its plain value while its binade is at most kCancel below
// the binade of t; further down it is taken from the exact products. Where
// t and t' nearly cancel, the sum of the rounded products is exact
// (Sterbenz), so its error is the products' roundings, at most half an ulp
// of t and half an ulp of t' (t' at most one binade above t): 1.5 ulp(t).
// The exact s lies at most one binade below the computed one, so its ulp is
// at least ulp(t) 2^-(kCancel + 1): the part is within 3 * 2^kCancel ulps,
// 768 for kCancel = 8 (one binade more would allow 1536, beyond the 2^10
// the product promises). A quotient's numerator is then off by at most
// 1.5 ulp(t) / |s| <= 1.5 * 2^(kCancel - 52) of itself, its divisor and the
// division add 1.5 * 2^-52, and a relative error r is below r 2^53 ulps:
// 3 * 2^kCancel + 3 = 771.
//
// The test reads the binades off the magnitudes' bits, which for doubles of
// one sign are in the order of the values: s cancels t when the high 32 bits
// of bits|t| - bits|s| exceed kCancel << 20, which holds where |s| is below
// 2^-kCancel |t| at the least and below 2^-(kCancel + 1) |t| at the most.
// An exact zero sum of a nonzero t cancels; a zero t never does; NaN and
// infinite sums never do (their bits are above any finite t's).
constexpr int kCancel = 8;

inline uint64_t magnitude_bits(double x)
{
    uint64_t u;
    std::memcpy(&u, &x, sizeof u);
    return u & ~(1ull << 63);
}

inline bool cancels(double sum, double term)
{
    int64_t d = static_cast<int64_t>(magnitude_bits(term) - magnitude_bits(sum));  // both below 2^63
    return (d >> 32) > (kCancel << 20);
}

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
// evaluation's and right.
struct Result {
    __m128d value;
    __m128d sum, term;  // each part's sum of two products, and its first product
    __m128d divisor;    // the quotient's cc + dd in both lanes (the product has none: its sum)
};

// The magnitudes' bits doubled, the sign shifted out. A shift, where a mask
// would be a constant, which GCC builds from a scalar and a shuffle on the
// DLL's target (it broadcasts constants of doubles wherever it addresses
// them absolutely).
inline __m128i doubled(__m128d v) { return _mm_slli_epi64(_mm_castpd_si128(v), 1); }

// The bottom of the quick tests' range, and its span up to the infinities,
// in doubled high words: 2 * ((1023 - 960) << 20) and 2 * (2047 << 20).
constexpr uint32_t kQuickBottom = (1023u - 960u) << 21, kQuickSpan = (2047u - (1023u - 960u)) << 21;

// All ones in each 32-bit lane of words, doubled high words of doubles,
// whose double is below 2^-960 or not finite: one signed compare of the
// biased words tests both ends. Lanes where limit is INT32_MAX are never
// outside.
inline __m128i outside(__m128i words, __m128i limit)
{
    __m128i biased = _mm_sub_epi32(words, _mm_set1_epi32(static_cast<int32_t>(kQuickBottom + 0x80000000u)));
    return _mm_cmpgt_epi32(biased, limit);
}

// The last biased word inside, the limit of outside().
constexpr int32_t kQuickLast = static_cast<int32_t>(kQuickSpan + 0x7fffffffu);

// All ones in the high 32 bits of a lane where sum cancels term, from their
// doubled bits s and t, for a finite sum that is not zero: the high 32 bits
// of 2 bits|t| - 2 bits|s| above (kCancel << 21) + 1 is the high 32 bits of
// bits|t| - bits|s| above kCancel << 20, cancels(). Doubled bits of a
// finite term and of such a sum differ by less than 2^63 (a nonzero sum of
// two products is at least 2^-56 of the larger); a sum 2^1024 times its term
// or more wraps and reads as cancelling, and the careful path decides it
// again.
inline __m128i cancelling_doubled(__m128i s, __m128i t)
{
    const int32_t apart = (kCancel << 21) + 1;
    return _mm_cmpgt_epi32(_mm_sub_epi64(t, s), _mm_set_epi32(apart, INT32_MAX, apart, INT32_MAX));
}

// Whether the plain result is right, decided from the results alone: each
// part's sum (and the quotient's divisor) finite and at least 2^-960, and
// no part cancelling. A product or square that overflowed leaves a sum that
// is not finite; one that underflowed lies below a quarter ulp of the other
// term, which the sum then rounds to, in doubles as wide: the plain
// evaluation is the wide one. Ordinary operands pass with one branch; a zero
// or subnormal part of a result goes to the full test.
inline bool quick(const Result& r)
{
    __m128i s = doubled(r.sum), t = doubled(r.term);
    __m128i range = outside(s, _mm_set_epi32(kQuickLast, INT32_MAX, kQuickLast, INT32_MAX));
    return _mm_movemask_pd(_mm_castsi128_pd(_mm_or_si128(range, cancelling_doubled(s, t)))) == 0;
}

// The same for the quotient: the divisor's high words beside the sums'.
inline bool quick_quotient(const Result& r)
{
    __m128i s = doubled(r.sum), t = doubled(r.term);
    __m128 words = _mm_shuffle_ps(_mm_castsi128_ps(doubled(r.divisor)), _mm_castsi128_ps(s), _MM_SHUFFLE(3, 1, 3, 1));
    __m128i range = outside(_mm_castps_si128(words), _mm_set1_epi32(kQuickLast));
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_or_si128(range, cancelling_doubled(s, t)))) == 0;
}

// Which parts of a result cancel, as cancels() decides, for any values:
// bit 0 the real part, bit 1 the imaginary.
inline int cancelling(const Result& r)
{
    __m128i s = _mm_srli_epi64(doubled(r.sum), 1), t = _mm_srli_epi64(doubled(r.term), 1);  // the magnitudes' bits
    const int32_t apart = kCancel << 20;
    __m128i cancel = _mm_cmpgt_epi32(_mm_sub_epi64(t, s), _mm_set_epi32(apart, INT32_MAX, apart, INT32_MAX));
    return _mm_movemask_pd(_mm_castsi128_pd(cancel));
}

// Whether the plain result is right, decided from the operands: every part
// zero or tame for k, and no part cancelling. The test for the results the
// quick one leaves, a zero part of an operand among them (real operands).
// The operands are read again whole and the sums formed again from them, a
// difference beside a sum, so that nothing of the quick path, not even a
// constant, waits in a register for this one.
inline bool plain_product(const ComplexOf<double>* p, const ComplexOf<double>* q, int k)
{
    __m128d P = _mm_loadu_pd(&p->re), Q = _mm_loadu_pd(&q->re);
    __m128d X = _mm_mul_pd(_mm_unpacklo_pd(P, P), Q);                          // (ac, ad)
    __m128d Y = _mm_mul_pd(_mm_unpackhi_pd(P, P), _mm_shuffle_pd(Q, Q, 1));    // (bd, bc)
    __m128d S = _mm_move_sd(_mm_add_pd(X, Y), _mm_sub_pd(X, Y));              // (ac - bd, ad + bc)
    return tame(P, Q, k) && cancelling(Result{S, S, X, S}) == 0;
}

inline bool plain_quotient(const ComplexOf<double>* p, const ComplexOf<double>* q, int k)
{
    __m128d P = _mm_loadu_pd(&p->re), Q = _mm_loadu_pd(&q->re);
    __m128d X = _mm_mul_pd(P, _mm_unpacklo_pd(Q, Q));                          // (ac, bc)
    __m128d Y = _mm_mul_pd(_mm_shuffle_pd(P, P, 1), _mm_unpackhi_pd(Q, Q));    // (bd, ad)
    __m128d N = _mm_move_sd(_mm_sub_pd(X, Y), _mm_add_pd(X, Y));              // (ac + bd, bc - ad)
    return tame(P, Q, k) && cancelling(Result{N, N, X, N}) == 0;
}

inline bool plain(const Result& r, ComplexOf<double> p, ComplexOf<double> q, int k)
{
    return tame(_mm_set_pd(p.im, p.re), _mm_set_pd(q.im, q.re), k) && cancelling(r) == 0;
}

/* (a + bi)(c + di) = (ac - bd) + (ad + bc)i: lanes (ac, ad) + (-(bd), bc), Q = (c, d) */
inline Result mul(__m128d a, __m128d b, __m128d Q)
{
    __m128d X = _mm_mul_pd(_mm_unpacklo_pd(a, a), Q);
    __m128d Y = _mm_mul_pd(_mm_unpacklo_pd(b, b), _mm_shuffle_pd(Q, Q, 1));
    __m128d R = _mm_add_pd(X, _mm_xor_pd(Y, _mm_set_pd(0.0, -0.0)));
    return {R, R, X, R};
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
    return {_mm_div_pd(N, S), N, X, S};
}

// The parts read one double at a time, or taken as they are.
inline Result mul(const ComplexOf<double>* p, const ComplexOf<double>* q)
{
    return mul(_mm_load_sd(&p->re), _mm_load_sd(&p->im), _mm_loadh_pd(_mm_load_sd(&q->re), &q->im));
}

inline Result div(const ComplexOf<double>* p, const ComplexOf<double>* q)
{
    return div(_mm_load_sd(&p->re), _mm_load_sd(&p->im), _mm_load_sd(&q->re), _mm_load_sd(&q->im));
}

inline Result mul(ComplexOf<double> p, ComplexOf<double> q)
{
    return mul(_mm_set_sd(p.re), _mm_set_sd(p.im), _mm_set_pd(q.im, q.re));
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

// The plain product or quotient, and which of its parts cancel (bit 0 the
// real part, bit 1 the imaginary, as cancels() decides), for the careful
// path.
struct Checked {
    ComplexOf<double> value;
    int cancel;
};

/* (a + bi)(c + di) = (ac - bd) + (ad + bc)i */
inline Checked checked_mul(ComplexOf<double> p, ComplexOf<double> q)
{
#if defined(__SSE2__)
    lanes::Result r = lanes::mul(p, q);
    return {lanes::complex(r.value), lanes::cancelling(r)};
#else
    double ac = p.re * q.re, bd = p.im * q.im, ad = p.re * q.im, bc = p.im * q.re;
    ComplexOf<double> z = {ac - bd, ad + bc};
    return {z, cancels(z.re, ac) | cancels(z.im, ad) << 1};
#endif
}

/* (a + bi)/(c + di) = ((ac + bd) + (bc - ad)i) / (cc + dd); the cancelling parts are the numerator's */
inline Checked checked_div(ComplexOf<double> p, ComplexOf<double> q)
{
#if defined(__SSE2__)
    lanes::Result r = lanes::div(p, q);
    return {lanes::complex(r.value), lanes::cancelling(r)};
#else
    double d = q.re * q.re + q.im * q.im;
    double ac = p.re * q.re, bc = p.im * q.re;
    double re = ac + p.im * q.im, im = bc - p.re * q.im;
    return {{re / d, im / d}, cancels(re, ac) | cancels(im, bc) << 1};
#endif
}

#endif
