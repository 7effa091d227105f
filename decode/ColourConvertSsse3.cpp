// The 24-bit row kernel with the SSSE3 byte shuffle: the SSE2 arithmetic,
// then the three planes of 16 bytes (b, g, r) interleaved into 48 bytes with
// nine shuffles and three stores, exactly the bytes and nothing past them.
// This file alone is built with -mssse3; it runs only where the processor
// says it has SSSE3.

#include "decode/ColourConvert.h"

#if defined(__SSSE3__)
#include <tmmintrin.h>

#include "decode/ColourConvertUnits.h"
#endif

namespace orvel {

#if defined(__SSSE3__)
namespace {

// Byte i of output vector j takes source byte m[i] of one plane; -1 leaves 0.
inline __m128i Mask(signed char a0, signed char a1, signed char a2, signed char a3, signed char a4, signed char a5,
                    signed char a6, signed char a7, signed char a8, signed char a9, signed char a10, signed char a11,
                    signed char a12, signed char a13, signed char a14, signed char a15)
{
    return _mm_setr_epi8(a0, a1, a2, a3, a4, a5, a6, a7, a8, a9, a10, a11, a12, a13, a14, a15);
}

struct PackSsse3 {
    static void Store(__m128i b, __m128i g, __m128i r, std::uint8_t* dst, bool)
    {
        // Bytes 0..15: b0 g0 r0 b1 g1 r1 ... b5.
        const __m128i o0 = _mm_or_si128(
            _mm_or_si128(_mm_shuffle_epi8(b, Mask(0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1, 5)),
                         _mm_shuffle_epi8(g, Mask(-1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1, -1))),
            _mm_shuffle_epi8(r, Mask(-1, -1, 0, -1, -1, 1, -1, -1, 2, -1, -1, 3, -1, -1, 4, -1)));
        // Bytes 16..31: g5 r5 b6 ... g10.
        const __m128i o1 = _mm_or_si128(
            _mm_or_si128(_mm_shuffle_epi8(b, Mask(-1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10, -1)),
                         _mm_shuffle_epi8(g, Mask(5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1, 10))),
            _mm_shuffle_epi8(r, Mask(-1, 5, -1, -1, 6, -1, -1, 7, -1, -1, 8, -1, -1, 9, -1, -1)));
        // Bytes 32..47: r10 b11 g11 ... r15.
        const __m128i o2 = _mm_or_si128(
            _mm_or_si128(_mm_shuffle_epi8(b, Mask(-1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1, -1)),
                         _mm_shuffle_epi8(g, Mask(-1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15, -1))),
            _mm_shuffle_epi8(r, Mask(10, -1, -1, 11, -1, -1, 12, -1, -1, 13, -1, -1, 14, -1, -1, 15)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), o0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16), o1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 32), o2);
    }
};

void RgbSsse3(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
              std::ptrdiff_t lumaStride)
{
    RgbUnits<PackSsse3>(r, out, outStride, luma, lumaStride);
}

}  // namespace
#endif

const ColourKernels* ColourConvertSsse3()
{
#if defined(__SSSE3__)
    // YUY2 has nothing to shuffle that SSE2 does not already do in place.
    static const ColourKernels* kernels = [] () -> const ColourKernels* {
        if (!ColourConvertSse2() || !__builtin_cpu_supports("ssse3"))
            return nullptr;
        static const ColourKernels k = {ColourConvertSse2()->yuy2, RgbSsse3, "ssse3"};
        return &k;
    }();
    return kernels;
#else
    return nullptr;
#endif
}

}  // namespace orvel
