// The own frame codec on arbitrary payloads, into both output formats, with
// one set of reference planes kept across inputs (as a channel keeps its own),
// so inter frames meet whatever earlier intra frames left there.

#include <cstddef>
#include <cstdint>
#include <span>

#include "decode/FrameCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static orvel::FrameCodec codec;
    static orvel::ReferencePlanes references = orvel::ReferencePlanes::Allocate();
    const std::span<const std::uint8_t> payload(data, size);
    orvel::FramePicture picture;
    for (auto format : {orvel::FrameOutputFormat::Yuy2, orvel::FrameOutputFormat::Rgb24})
        if (codec.Decode(payload, format, &references, picture) == orvel::FrameCodec::kResultOk) {
            // Touch the whole picture so that a short buffer shows.
            volatile std::uint8_t sink = 0;
            sink = sink ^ picture.pixels[0] ^ picture.pixels[picture.size - 1];
            const auto luma = codec.LumaCopy();
            if (format == orvel::FrameOutputFormat::Rgb24 && !luma.empty())
                sink = sink ^ luma[luma.size() - 1];
        }
    // Now and then without references: inter frames must be refused cleanly.
    if (size > 7 && (data[size - 1] & 0x0F) == 0)
        codec.Decode(payload, orvel::FrameOutputFormat::Yuy2, nullptr, picture);
    return 0;
}
