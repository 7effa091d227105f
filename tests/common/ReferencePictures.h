#pragma once
// Pictures to compare with. ReferencePictures: what a channel's pictures
// really are: every frame of the channel decoded in
// recording order (24-bit, bottom row first) by a reader of its own, keyed by
// its recorded time in milliseconds.

#include <cstdint>
#include <span>
#include <map>
#include <vector>

#include "data/CBackupMgr.h"
#include "data/CDataReader.h"
#include "decode/VideoDecoder.h"
#include "tests/common/Psnr.h"

namespace orvel::test {

inline std::map<std::int64_t, std::vector<std::uint8_t>> ReferencePictures(CBackupMgr& mgr, int channel)
{
    std::map<std::int64_t, std::vector<std::uint8_t>> pictures;
    CDataReader reader(mgr);
    reader.SetDecoderSlot(2);
    for (int f = 0; f < mgr.FileList().Count(); ++f) {
        reader.OpenByIndex(f, ReadPurpose::None);
        reader.LoadChannel(channel);
        for (const FrameEntry& e : reader.Frames(FrameList::Channel)) {
            DecodedPicture p;
            if (reader.DecodeEntry(e, VideoDecoder::kOutputRgb24, p) && p.pixels)
                pictures[e.PositionMs()].assign(p.pixels, p.pixels + std::size_t(p.width) * std::size_t(p.height) * 3);
        }
    }
    return pictures;
}

// A bottom-up picture with blue first, as ffmpeg's rgb24 lays it out: top row
// first, red first.
inline std::vector<std::uint8_t> TopDownRgb(std::span<const std::uint8_t> bgr, int width, int height)
{
    const std::size_t row = std::size_t(width) * 3;
    std::vector<std::uint8_t> out(row * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (std::size_t x = 0; x < row; x += 3) {
            const std::uint8_t* s = &bgr[std::size_t(height - 1 - y) * row + x];
            std::uint8_t* d = &out[std::size_t(y) * row + x];
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    return out;
}

} // namespace orvel::test
