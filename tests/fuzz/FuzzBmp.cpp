// The BMP reader on arbitrary bytes, then the block verifier, the embedder and
// the writer on whatever it accepted: snapshots and stills come from outside.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "decode/CDib.h"
#include "watermark/Stampel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvel::CDib dib;
    if (!dib.Load(std::span<const std::uint8_t>(data, size)))
        return 0;
    static_cast<void>(dib.ColorTable());
    const orvel::BitmapInfoHeader h = dib.Header();
    if (dib.HasAllPixels() && h.biCompression == 0 && (h.biBitCount == 24 || h.biBitCount == 8) && h.biWidth > 0 &&
        h.biHeight != 0 && h.RowSize() * h.Rows() <= (1u << 22)) {
        const int width = h.biWidth, height = static_cast<int>(h.Rows()), bytes = h.biBitCount / 8;
        std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * bytes);
        for (int y = 0; y < height; ++y)
            for (std::size_t i = 0; i < static_cast<std::size_t>(width) * bytes; ++i)
                rows[static_cast<std::size_t>(y) * width * bytes + i] = dib.Bits()[y * h.RowSize() + i];
        std::vector<std::uint8_t> map(static_cast<std::size_t>(width / 40) * (height / 40));
        DVRWMVerifyBlocks(rows.data(), height, width, h.biBitCount, map.data(), static_cast<int>(map.size()));
        DVRWMVerify(rows.data(), height, width, h.biBitCount, 1, nullptr, nullptr);
        // Marked anew, as a snapshot is: a picture that takes the mark must
        // then verify without an altered block.
        if (DVRWMEmbed(rows.data(), height, width, h.biBitCount) == 1) {
            int altered = -1;
            DVRWMVerify(rows.data(), height, width, h.biBitCount, 0, nullptr, &altered);
            if (altered != 0)
                std::abort();
        }
    }
    static_cast<void>(dib.Serialize());
    return 0;
}
