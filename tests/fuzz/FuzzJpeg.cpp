// The JPEG reader with watermark verification on arbitrary bytes. A picture it
// accepts is written again with the watermark, and that file must verify
// intact: a check of the embedder as much as of the reader.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decode/CoefficientWatermark.h"
#include "decode/JpegImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvel::JpegImage image;
    orvel::CoefficientWatermark watermark;
    orvel::JpegReadOptions options;
    options.maxPixels = 1u << 20;
    options.maxScans = 64;
    int percent = -1;
    const std::span<const std::uint8_t> input(data, size);
    if (ReadJpegStill(&image, watermark, input, true, 203, &percent, false, nullptr, options) != orvel::JpegResult::Ok)
        return 0;
    if (percent < 0 || percent > 100)
        std::abort();
    if (image.BitCount() != 24 || image.Width() * image.Height() > 256 * 256)
        return 0;
    std::vector<std::uint8_t> file;
    if (WriteJpegStill(&image, watermark, file, true, 90, 203) != orvel::JpegResult::Ok)
        std::abort();
    orvel::JpegImage back;
    if (ReadJpegStill(&back, watermark, file, true, 203, &percent, true, nullptr, options) != orvel::JpegResult::Ok ||
        percent != 0)
        std::abort();
    return 0;
}
