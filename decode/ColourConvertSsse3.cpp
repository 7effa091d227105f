// The 24-bit row kernel with the SSSE3 byte shuffle: the SSE2 arithmetic,
// then the three planes of 16 bytes (b, g, r) interleaved into 48 bytes with
// nine shuffles and three stores, exactly the bytes and nothing past them.
// This file alone is built with -mssse3; it runs only where the processor
// says it has SSSE3.

#include "decode/ColourConvert.h"

#if defined(__SSSE3__)
#include "decode/ColourConvertUnits.h"
#endif

namespace orvel {

#if defined(__SSSE3__)
namespace {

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
    static const ColourKernels* kernels = KernelsWhere<RgbSsse3>(__builtin_cpu_supports("ssse3"), "ssse3");
    return kernels;
#else
    return nullptr;
#endif
}

}  // namespace orvel
