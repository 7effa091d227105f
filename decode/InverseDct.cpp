#include "decode/InverseDct.h"

#include "decode/SimdDispatch.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvel {
namespace {

// ---- plain reference -------------------------------------------------------

using Clamp8 = std::int16_t;

std::int16_t Sat16(std::int32_t v)
{
    return static_cast<std::int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// 16-bit saturating add / subtract and high half of a product, as the packed
// instructions compute them.
std::int16_t Adds(std::int16_t a, std::int16_t b) { return Sat16(a + b); }
std::int16_t Subs(std::int16_t a, std::int16_t b) { return Sat16(a - b); }
std::int16_t MulHi(std::int16_t a, std::int16_t b) { return static_cast<std::int16_t>((a * b) >> 16); }

// x * cos(pi/4) as twice the high half of x * (cos(pi/4) / 2). Doubling the
// input first would saturate for large odd terms; setting the low bit to
// cancel the floor's bias overshoots, as the row rounders already balance it
// (measured against IEEE 1180: per-position mean error 0.017 with, 0.007
// without).
std::int16_t MulCos4(std::int16_t s)
{
    const std::int16_t h = MulHi(s, kInverseDctCos4);
    return Adds(h, h);
}

void RowPassScalar(const std::int16_t* in, std::int16_t* out)
{
    for (int r = 0; r < 8; ++r) {
        const std::int16_t* w = kInverseDctRowWeights[kInverseDctRowGroup[r]];
        const std::int16_t* x = in + 8 * r;
        // Products fit in 32 bits; the sums wrap as packed 32-bit adds do.
        auto m = [&](int i, int j) { return static_cast<std::uint32_t>(x[i] * w[j - 1]); };
        const std::uint32_t a0 = m(0, 4) + m(2, 2) + m(4, 4) + m(6, 6);
        const std::uint32_t a1 = m(0, 4) + m(2, 6) - m(4, 4) - m(6, 2);
        const std::uint32_t a2 = m(0, 4) - m(2, 6) - m(4, 4) + m(6, 2);
        const std::uint32_t a3 = m(0, 4) - m(2, 2) + m(4, 4) - m(6, 6);
        const std::uint32_t b0 = m(1, 1) + m(3, 3) + m(5, 5) + m(7, 7);
        const std::uint32_t b1 = m(1, 3) - m(3, 7) - m(5, 1) - m(7, 5);
        const std::uint32_t b2 = m(1, 5) - m(3, 1) + m(5, 7) + m(7, 3);
        const std::uint32_t b3 = m(1, 7) - m(3, 5) + m(5, 3) - m(7, 1);
        const auto rd = static_cast<std::uint32_t>(kInverseDctRowRounder[r]);
        auto fin = [&](std::uint32_t v) { return Sat16(static_cast<std::int32_t>(v + rd) >> 11); };
        std::int16_t* y = out + 8 * r;
        y[0] = fin(a0 + b0);
        y[7] = fin(a0 - b0);
        y[1] = fin(a1 + b1);
        y[6] = fin(a1 - b1);
        y[2] = fin(a2 + b2);
        y[5] = fin(a2 - b2);
        y[3] = fin(a3 + b3);
        y[4] = fin(a3 - b3);
    }
}

// One column: p[8 * r], r = 0..7, to out[8 * r].
void ColumnScalar(const std::int16_t* p, std::int16_t* out)
{
    {
        auto P = [&](int r) { return p[8 * r]; };
        const std::int16_t tp17 = Adds(P(1), MulHi(P(7), kInverseDctTan1));
        const std::int16_t tm17 = Subs(MulHi(P(1), kInverseDctTan1), P(7));
        const std::int16_t tp35 = Adds(P(3), Adds(MulHi(P(5), kInverseDctTan3m1), P(5)));
        const std::int16_t tm35 = Subs(Adds(MulHi(P(3), kInverseDctTan3m1), P(3)), P(5));
        const std::int16_t t1 = Subs(tp17, tp35);
        const std::int16_t t2 = Adds(tm17, tm35);
        const std::int16_t b0 = Adds(tp17, tp35);
        const std::int16_t b3 = Subs(tm17, tm35);
        const std::int16_t b1 = MulCos4(Adds(t1, t2));
        const std::int16_t b2 = MulCos4(Subs(t1, t2));
        const std::int16_t tp26 = Adds(P(2), MulHi(P(6), kInverseDctTan2));
        const std::int16_t tm26 = Subs(MulHi(P(2), kInverseDctTan2), P(6));
        const std::int16_t tp04 = Adds(P(0), P(4));
        const std::int16_t tm04 = Subs(P(0), P(4));
        const std::int16_t a0 = Adds(tp04, tp26);
        const std::int16_t a3 = Subs(tp04, tp26);
        const std::int16_t a1 = Adds(tm04, tm26);
        const std::int16_t a2 = Subs(tm04, tm26);
        auto y = [&](int r, std::int16_t v) { out[8 * r] = static_cast<std::int16_t>(v >> 6); };
        y(0, Adds(a0, b0));
        y(7, Subs(a0, b0));
        y(1, Adds(a1, b1));
        y(6, Subs(a1, b1));
        y(2, Adds(a2, b2));
        y(5, Subs(a2, b2));
        y(3, Adds(a3, b3));
        y(4, Subs(a3, b3));
    }
}

void TransformScalar(const std::int16_t* in, std::int16_t* out)
{
    std::int16_t rows[64];
    RowPassScalar(in, rows);
    for (int c = 0; c < 8; ++c)
        ColumnScalar(rows + c, out + c);
}

Clamp8 ClampAdd(std::int16_t y, const std::int16_t* ref, int i)
{
    const int v = ref ? Adds(y, ref[i]) : y;
    return static_cast<Clamp8>(v < 0 ? 0 : v > 255 ? 255 : v);
}

void TransformAddScalar(const std::int16_t* in, const std::int16_t* ref, std::int16_t* out)
{
    std::int16_t y[64];
    TransformScalar(in, y);
    for (int i = 0; i < 64; ++i)
        out[i] = ClampAdd(y[i], ref, i);
}

void DcOnlyAddScalar(std::int16_t dc, const std::int16_t* ref, std::int16_t* out)
{
    std::int16_t rowValue[8];
    InverseDctDcOnlyRows(dc, rowValue);
    for (int i = 0; i < 64; ++i)
        out[i] = ClampAdd(rowValue[i >> 3], ref, i);
}

// The reference transforms every row whatever the hint says.
void TransformAddRowsScalar(const std::int16_t* in, unsigned, const std::int16_t* ref, std::int16_t* out)
{
    TransformAddScalar(in, ref, out);
}

const InverseDctKernels kScalar = {TransformScalar, TransformAddScalar, DcOnlyAddScalar, "scalar",
                                   TransformAddRowsScalar};

// ---- SSE2 ------------------------------------------------------------------

#if defined(__SSE2__)

// Per row group, the multipliers of the pairs (x0,x2), (x4,x6), (x1,x3),
// (x5,x7) for the four outputs a0..a3 (even) or b0..b3 (odd).
struct alignas(16) RowConstants {
    std::int16_t e1[8], e2[8], o1[8], o2[8];
};

constexpr RowConstants MakeRowConstants(int g)
{
    const std::int16_t* w = kInverseDctRowWeights[g];
    auto W = [&](int j) { return w[j - 1]; };
    auto N = [&](int j) { return static_cast<std::int16_t>(-w[j - 1]); };
    return RowConstants{
        {W(4), W(2), W(4), W(6), W(4), N(6), W(4), N(2)},
        {W(4), W(6), N(4), N(2), N(4), W(2), W(4), N(6)},
        {W(1), W(3), W(3), N(7), W(5), N(1), W(7), N(5)},
        {W(5), W(7), N(1), N(5), W(7), W(3), W(3), N(1)},
    };
}

constexpr RowConstants kRowConstants[4] = {MakeRowConstants(0), MakeRowConstants(1), MakeRowConstants(2),
                                           MakeRowConstants(3)};

// The output of an all-zero row: its rounder alone (1 for rows 1 and 2).
inline __m128i ZeroRowSse2(int r) { return _mm_set1_epi16(static_cast<std::int16_t>(kInverseDctRowRounder[r] >> 11)); }

inline __m128i RowSse2(const std::int16_t* x, int r)
{
    const RowConstants& k = kRowConstants[kInverseDctRowGroup[r]];
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
    // x0 x2 x1 x3 | x4 x6 x5 x7 as dwords (x0,x2) (x1,x3) (x4,x6) (x5,x7).
    v = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, 0xD8), 0xD8);
    const __m128i e1 = _mm_shuffle_epi32(v, 0x00);
    const __m128i o1 = _mm_shuffle_epi32(v, 0x55);
    const __m128i e2 = _mm_shuffle_epi32(v, 0xAA);
    const __m128i o2 = _mm_shuffle_epi32(v, 0xFF);
    const __m128i a = _mm_add_epi32(_mm_madd_epi16(e1, _mm_load_si128(reinterpret_cast<const __m128i*>(k.e1))),
                                    _mm_madd_epi16(e2, _mm_load_si128(reinterpret_cast<const __m128i*>(k.e2))));
    const __m128i b = _mm_add_epi32(_mm_madd_epi16(o1, _mm_load_si128(reinterpret_cast<const __m128i*>(k.o1))),
                                    _mm_madd_epi16(o2, _mm_load_si128(reinterpret_cast<const __m128i*>(k.o2))));
    const __m128i rd = _mm_set1_epi32(kInverseDctRowRounder[r]);
    const __m128i lo = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(a, b), rd), 11);           // y0 y1 y2 y3
    const __m128i hi = _mm_srai_epi32(_mm_add_epi32(_mm_sub_epi32(a, b), rd), 11);           // y7 y6 y5 y4
    return _mm_packs_epi32(lo, _mm_shuffle_epi32(hi, 0x1B));
}

inline __m128i MulCos4Sse2(__m128i s)
{
    const __m128i h = _mm_mulhi_epi16(s, _mm_set1_epi16(kInverseDctCos4));
    return _mm_adds_epi16(h, h);
}

// Both passes; the eight rows stay in registers, columns run in parallel lanes.
inline void TransformSse2Rows(const std::int16_t* in, unsigned rows, __m128i y[8])
{
    // Quantised blocks rarely reach the lower rows: skip their row pass.
    auto row = [&](int r) { return r == 0 || (rows >> r) & 1 ? RowSse2(in + 8 * r, r) : ZeroRowSse2(r); };
    const __m128i p0 = row(0), p1 = row(1), p2 = row(2), p3 = row(3), p4 = row(4), p5 = row(5), p6 = row(6),
                  p7 = row(7);
    const __m128i tg1 = _mm_set1_epi16(kInverseDctTan1);
    const __m128i tg2 = _mm_set1_epi16(kInverseDctTan2);
    const __m128i tg3 = _mm_set1_epi16(kInverseDctTan3m1);
    const __m128i tp17 = _mm_adds_epi16(p1, _mm_mulhi_epi16(p7, tg1));
    const __m128i tm17 = _mm_subs_epi16(_mm_mulhi_epi16(p1, tg1), p7);
    const __m128i tp35 = _mm_adds_epi16(p3, _mm_adds_epi16(_mm_mulhi_epi16(p5, tg3), p5));
    const __m128i tm35 = _mm_subs_epi16(_mm_adds_epi16(_mm_mulhi_epi16(p3, tg3), p3), p5);
    const __m128i t1 = _mm_subs_epi16(tp17, tp35);
    const __m128i t2 = _mm_adds_epi16(tm17, tm35);
    const __m128i b0 = _mm_adds_epi16(tp17, tp35);
    const __m128i b3 = _mm_subs_epi16(tm17, tm35);
    const __m128i b1 = MulCos4Sse2(_mm_adds_epi16(t1, t2));
    const __m128i b2 = MulCos4Sse2(_mm_subs_epi16(t1, t2));
    const __m128i tp26 = _mm_adds_epi16(p2, _mm_mulhi_epi16(p6, tg2));
    const __m128i tm26 = _mm_subs_epi16(_mm_mulhi_epi16(p2, tg2), p6);
    const __m128i tp04 = _mm_adds_epi16(p0, p4);
    const __m128i tm04 = _mm_subs_epi16(p0, p4);
    const __m128i a0 = _mm_adds_epi16(tp04, tp26);
    const __m128i a3 = _mm_subs_epi16(tp04, tp26);
    const __m128i a1 = _mm_adds_epi16(tm04, tm26);
    const __m128i a2 = _mm_subs_epi16(tm04, tm26);
    y[0] = _mm_srai_epi16(_mm_adds_epi16(a0, b0), 6);
    y[7] = _mm_srai_epi16(_mm_subs_epi16(a0, b0), 6);
    y[1] = _mm_srai_epi16(_mm_adds_epi16(a1, b1), 6);
    y[6] = _mm_srai_epi16(_mm_subs_epi16(a1, b1), 6);
    y[2] = _mm_srai_epi16(_mm_adds_epi16(a2, b2), 6);
    y[5] = _mm_srai_epi16(_mm_subs_epi16(a2, b2), 6);
    y[3] = _mm_srai_epi16(_mm_adds_epi16(a3, b3), 6);
    y[4] = _mm_srai_epi16(_mm_subs_epi16(a3, b3), 6);
}

void TransformSse2(const std::int16_t* in, std::int16_t* out)
{
    __m128i y[8];
    TransformSse2Rows(in, 0xFF, y);
    for (int r = 0; r < 8; ++r)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * r), y[r]);
}

void TransformAddRowsSse2(const std::int16_t* in, unsigned rows, const std::int16_t* ref, std::int16_t* out)
{
    __m128i y[8];
    TransformSse2Rows(in, rows, y);
    const __m128i zero = _mm_setzero_si128();
    const __m128i max = _mm_set1_epi16(255);
    for (int r = 0; r < 8; ++r) {
        __m128i v = y[r];
        if (ref)
            v = _mm_adds_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(ref + 8 * r)));
        v = _mm_min_epi16(_mm_max_epi16(v, zero), max);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * r), v);
    }
}

void DcOnlyAddSse2(std::int16_t dc, const std::int16_t* ref, std::int16_t* out)
{
    std::int16_t rowValue[8];
    InverseDctDcOnlyRows(dc, rowValue);
    const __m128i zero = _mm_setzero_si128();
    const __m128i max = _mm_set1_epi16(255);
    for (int r = 0; r < 8; ++r) {
        __m128i v = _mm_set1_epi16(rowValue[r]);
        if (ref)
            v = _mm_adds_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(ref + 8 * r)));
        v = _mm_min_epi16(_mm_max_epi16(v, zero), max);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * r), v);
    }
}

void TransformAddSse2(const std::int16_t* in, const std::int16_t* ref, std::int16_t* out)
{
    TransformAddRowsSse2(in, 0xFF, ref, out);
}

const InverseDctKernels kSse2 = {TransformSse2, TransformAddSse2, DcOnlyAddSse2, "sse2", TransformAddRowsSse2};

#endif

}  // namespace

void InverseDctDcOnlyRows(std::int16_t dc, std::int16_t rowValue[8])
{
    // The column pass with P0 from the DC and the other rows their rounders
    // alone (1 for rows 1 and 2, 0 below), worked out: the even part gives
    // a0 = P0 + 1, a1 = a2 = P0, a3 = P0 - 1; the odd part b0 = 1, the rest 0.
    // The test compares it with the full transform for every DC value.
    const std::int16_t p0 = Sat16((16384 * dc + 65536) >> 11);
    const std::int16_t a0 = Adds(p0, 1), a3 = Subs(p0, 1);
    const std::int16_t mid = static_cast<std::int16_t>(p0 >> 6), low = static_cast<std::int16_t>(a3 >> 6);
    rowValue[0] = static_cast<std::int16_t>(Adds(a0, 1) >> 6);
    rowValue[1] = mid;
    rowValue[2] = mid;
    rowValue[3] = low;
    rowValue[4] = low;
    rowValue[5] = mid;
    rowValue[6] = mid;
    rowValue[7] = static_cast<std::int16_t>(Subs(a0, 1) >> 6);
}

const InverseDctKernels& InverseDctScalar() { return kScalar; }

const InverseDctKernels* InverseDctSse2()
{
#if defined(__SSE2__)
    return &kSse2;
#else
    return nullptr;
#endif
}

const InverseDctKernels& InverseDct()
{
    static const InverseDctKernels& chosen = UseSse2Kernels() && InverseDctSse2() ? *InverseDctSse2() : kScalar;
    return chosen;
}

}  // namespace orvel
