#pragma once
// The planes an inter frame of the own codec predicts from: the luma and both
// chroma planes of the channel's last intra frame, 16-bit samples in the
// codec's block-major layout. One set per channel, owned by the caller and
// passed to every decode of that channel.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvel {

struct ReferencePlanes {
    // Samples the recorder's pictures need (752,640 and 188,160 bytes).
    static constexpr std::size_t kLumaSamples = 376320;
    static constexpr std::size_t kChromaSamples = 94080;

    std::vector<std::int16_t> luma;
    std::vector<std::int16_t> chroma1;
    std::vector<std::int16_t> chroma2;

    // A set of the standard sizes. A plane left empty counts as missing. The
    // decoder enlarges planes that are too small for a frame (a 720 x 560
    // picture needs 403,200 luma samples).
    static ReferencePlanes Allocate()
    {
        return {std::vector<std::int16_t>(kLumaSamples), std::vector<std::int16_t>(kChromaSamples),
                std::vector<std::int16_t>(kChromaSamples)};
    }

    bool Complete() const { return !luma.empty() && !chroma1.empty() && !chroma2.empty(); }
};

}  // namespace orvel
