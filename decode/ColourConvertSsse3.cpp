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

struct PackSsse3 {
    static void Store(__m128i b, __m128i g, __m128i r, std::uint8_t* dst, bool)
    {
        for (int j = 0; j < 3; ++j) {
            const __m128i o = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(b, InterleaveMask(j, 0)),
                                                        _mm_shuffle_epi8(g, InterleaveMask(j, 1))),
                                           _mm_shuffle_epi8(r, InterleaveMask(j, 2)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 16 * j), o);
        }
    }
};

void RgbSsse3(const ColourRow& r, std::uint8_t* out, std::ptrdiff_t outStride, std::uint8_t* luma,
              std::ptrdiff_t lumaStride)
{
    RgbUnits<Sse2Ops, PackSsse3>(r, out, outStride, luma, lumaStride);
}

}  // namespace
#endif

const ColourKernels* ColourConvertSsse3()
{
#if defined(__SSSE3__)
    static const ColourKernels* kernels = KernelsWhere<RgbSsse3>(__builtin_cpu_supports("ssse3"), "ssse3");
    return kernels;
#else
    return nullptr;
#endif
}

}  // namespace orvel
