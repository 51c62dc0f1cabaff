#pragma once
// The engine's own natural exponential and logarithm in double precision.
//
// Why not the C library: the engine needs one logarithm (the level) and one exponential (the
// gain) per sample frame, and the library functions are opaque calls that set errno and keep a
// loop over a block scalar. MinGW-w64's C runtime is worse still: part of its maths is x87 code,
// several times slower than glibc's. These two are plain inline arithmetic on the IEEE-754 bits,
// with selects instead of branches, so that a loop over an array compiles into SIMD code (SSE2,
// the x86-64 baseline: two doubles per instruction) and gives the same bits on every platform and
// in every loop shape: a value computed one at a time equals the same value computed in a vector.
//
// Accuracy: within about one unit in the last place of the correctly rounded result (the tests
// hold them to 4e-16 relative against the C library) over the whole double range, with the
// special values of the C functions: Exp(-inf) = 0, Exp(+inf) = +inf, Exp overflows to +inf
// above about 709.78 and underflows through the subnormal numbers to 0 below about -745.13;
// Log(0) = -inf, Log(+inf) = +inf, Log of a negative number is NaN; NaN gives NaN. Neither
// reports anything through errno or the floating-point flags on purpose.
//
// Any thread; no state, no allocation, no calls.
//
// The functions are `static`: every translation unit has its own copy, always inlined. Parts of
// the engine are compiled twice, once for baseline x86-64 and once for AVX2 (EngineKernels.h);
// with external linkage the linker would keep one out-of-line copy for all of them, and the
// baseline code could end up calling AVX2 instructions.
#include <cstdint>
#include <limits>

namespace engine_math
{
// ln 2 in two parts: kLn2Hi has its twelve lowest significand bits zero, so k x kLn2Hi is exact
// for every |k| < 4096; kLn2Lo is the rest, ln 2 - kLn2Hi, correctly rounded.
inline constexpr double kLn2Hi = 0x1.62e42fefa3000p-1;
inline constexpr double kLn2Lo = 0x1.3de6af278ece6p-42;
inline constexpr double kInvLn2 = 1.4426950408889634;
// Adding 1.5 x 2^52 rounds any |y| < 2^51 to the nearest integer (ties to even) in the current
// rounding mode, and leaves that integer in the low bits of the sum's significand.
inline constexpr double kRoundingShift = 0x1.8p52;
inline constexpr uint64_t kExponentBias = 1023;
inline constexpr uint64_t kSignificandMask = 0x000FFFFFFFFFFFFFull;
inline constexpr uint64_t kSqrtHalfBits = 0x3FE6A09E667F3BCDull; // sqrt(1/2), rounded to nearest
inline constexpr uint64_t kOneBits = 0x3FF0000000000000ull;
// 2^52 as bits: OR-ing a small integer n into its significand gives the double 2^52 + n.
inline constexpr uint64_t kTwoTo52Bits = 0x4330000000000000ull;

[[gnu::always_inline]] static inline uint64_t BitsOf(double x)
{
    return __builtin_bit_cast(uint64_t, x);
}
[[gnu::always_inline]] static inline double DoubleOf(uint64_t bits)
{
    return __builtin_bit_cast(double, bits);
}
} // namespace engine_math

// e^x. Range reduction x = k ln 2 + r with k = round(x / ln 2), |r| <= ln 2 / 2 (up to rounding);
// e^r = 1 + r + r^2 q(r) with q a degree-9 polynomial fitted for the least maximum error on that
// interval (below 2e-17 relative); then e^x = 2^k e^r, with 2^k built in the exponent bits. The
// scaling by 2^k is done as two factors 2^(k/2) and 2^(k - k/2), both normal numbers for the
// clamped |x| <= 1400, so that overflow to +inf and gradual underflow to 0 fall out of the last
// multiplication (rounded once) instead of needing a branch.
[[gnu::always_inline]] static inline double EngineExp(double x)
{
    using namespace engine_math;
    // Clamp without touching NaN (both comparisons are false for it): beyond +-1400 the result
    // is +inf or 0 anyway, and |k| stays well inside the exact range of k x kLn2Hi.
    x = x < -1400.0 ? -1400.0 : x;
    x = x > 1400.0 ? 1400.0 : x;

    const double shifted = x * kInvLn2 + kRoundingShift;
    const double k = shifted - kRoundingShift;
    // x - k kLn2Hi is exact (Sterbenz); the low part adds the rest of k ln 2.
    const double r = (x - k * kLn2Hi) - k * kLn2Lo;

    constexpr double c2 = 0.5000000000000001;
    constexpr double c3 = 0.16666666666666669;
    constexpr double c4 = 0.04166666666662064;
    constexpr double c5 = 0.008333333333329793;
    constexpr double c6 = 0.0013888888918939168;
    constexpr double c7 = 0.00019841269864380513;
    constexpr double c8 = 2.4801518641395993e-05;
    constexpr double c9 = 2.75572664186123e-06;
    constexpr double c10 = 2.7621338669142925e-07;
    constexpr double c11 = 2.510134692835034e-08;
    const double q =
        c2 + r * (c3 + r * (c4 + r * (c5 + r * (c6 + r * (c7 + r * (c8 + r * (c9 + r * (c10 + r * c11))))))));
    // Summed from the small end, so that only the last addition to 1 rounds at full weight.
    const double expR = 1.0 + (r + (r * r) * q);

    // k as a two's complement integer: the low bits of `shifted` hold it exactly. Unsigned
    // arithmetic, so that the bit pattern of a NaN (whose result is NaN anyway) is harmless.
    const uint64_t kBits = BitsOf(shifted) - BitsOf(kRoundingShift);
    // floor(k / 2) for -4096 <= k < 4096, by a logical shift of the biased value.
    const uint64_t half = ((kBits + 4096u) >> 1) - 2048u;
    const uint64_t rest = kBits - half;
    const double scaleHalf = DoubleOf((half + kExponentBias) << 52);
    const double scaleRest = DoubleOf((rest + kExponentBias) << 52);
    return expR * scaleHalf * scaleRest;
}

// Natural logarithm of a positive normal finite number (DBL_MIN <= x <= DBL_MAX): the core of
// EngineLog without its special cases, for callers that know their range. Any other input gives
// some finite number and raises nothing. x = 2^k m with m in [sqrt(1/2), sqrt(2)), split in the
// bits; with f = m - 1 (exact) and s = f / (2 + f), ln m = 2 atanh(s) = 2s + s R(s^2), and
// 2s = f - s f, so ln m = f - (f^2/2 - s (f^2/2 + R)): the exact f carries the bulk and the rest
// is a correction of at most a few per cent of it. R(z) = z P(z) with P a degree-6 polynomial
// fitted for the least maximum error on 0 <= z <= (3 - 2 sqrt 2)^2 (below 5e-18). Then
// ln x = k ln 2 + ln m, with ln 2 in two parts.
[[gnu::always_inline]] static inline double EngineLogOfNormal(double x)
{
    using namespace engine_math;
    // Subtracting the bits of sqrt(1/2) moves the exponent boundary there; adding those of 1.0
    // keeps the biased exponent positive, so that the shifts can be logical.
    const uint64_t t = BitsOf(x) - kSqrtHalfBits + kOneBits;
    const double k =
        DoubleOf((t >> 52) | kTwoTo52Bits) - (DoubleOf(kTwoTo52Bits) + static_cast<double>(kExponentBias));
    const double m = DoubleOf((t & kSignificandMask) + kSqrtHalfBits);

    const double f = m - 1.0;
    const double s = f / (2.0 + f);
    const double z = s * s;
    constexpr double p0 = 0.666666666666667;
    constexpr double p1 = 0.3999999999989322;
    constexpr double p2 = 0.28571428628810996;
    constexpr double p3 = 0.22222210674238516;
    constexpr double p4 = 0.18182922513515942;
    constexpr double p5 = 0.15330617306743305;
    constexpr double p6 = 0.1463003136412286;
    const double R = z * (p0 + z * (p1 + z * (p2 + z * (p3 + z * (p4 + z * (p5 + z * p6))))));
    const double halfSquare = 0.5 * f * f;
    return k * kLn2Hi + (f - (halfSquare - (s * (halfSquare + R) + k * kLn2Lo)));
}

// Natural logarithm of any double. Subnormal inputs are scaled by 2^54 into the normal range
// first; the special values are selected at the end.
[[gnu::always_inline]] static inline double EngineLog(double x)
{
    constexpr double kSmallestNormal = std::numeric_limits<double>::min();
    constexpr double kTwoTo54 = 0x1p54;
    constexpr double kLn2TimesMinus54 = -54.0 * 0.6931471805599453; // rounded once: 54 ln 2
    const bool subnormal = x < kSmallestNormal;                     // also 0 and negatives: replaced below
    const double scaled = x * kTwoTo54;
    const double y = subnormal ? scaled : x;
    const double result = EngineLogOfNormal(y) + (subnormal ? kLn2TimesMinus54 : 0.0);

    // The special values: +inf stays +inf and NaN stays NaN (the comparison is false for both),
    // 0 (either sign) gives -inf, anything negative NaN.
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    const double finite = x < kInfinity ? result : x;
    return x > 0.0 ? finite : (x == 0.0 ? -kInfinity : (x < 0.0 ? kNaN : x));
}
