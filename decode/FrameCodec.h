#pragma once
// Decoder of the recorder's own frame codec: a baseline-JPEG-like DCT codec
// with a 7-byte payload header, the built-in standard tables, planar luma and
// two subsampled chroma planes, and inter frames whose chosen luma blocks and
// all chroma are differences to the channel's last intra frame.
//
// Payload: width u16, height u16, ChromaFormat u8 (9: chroma w/2 x h/2,
// 0: w/4 x h/4), FrameKind u8 (0x20 intra, 0x21 inter, other standalone),
// quality u8, for inter frames the BlockChangeMap (one bit per luma block),
// then the entropy-coded blocks: luma, chroma 1, chroma 2.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "decode/ReferencePlanes.h"

namespace orvel {

enum class FrameOutputFormat : int {
    Yuy2 = 1,   // 2 bytes a pixel, rows top first
    Rgb24 = 2,  // 3 bytes a pixel, rows bottom first, no row padding
};

struct FrameCodecHeader {
    int width = 0;
    int height = 0;
    std::uint8_t chromaFormat = 0;
    std::uint8_t frameKind = 0;
    std::uint8_t quality = 0;
    std::size_t mapBytes = 0;     // BlockChangeMap bytes (inter frames), else 0
    std::size_t dataOffset = 0;   // start of the entropy-coded data
};

// The header of a payload, or nothing when it is refused: shorter than its
// header and map, wider than 720 or higher than 560, zero-sized, or with a
// ChromaFormat other than 9 or 0.
std::optional<FrameCodecHeader> ParseFrameCodecHeader(std::span<const std::uint8_t> payload);

struct FramePicture {
    const std::uint8_t* pixels = nullptr;  // valid until the next Decode on the same codec
    std::size_t size = 0;                   // bytes
    int width = 0;
    int height = 0;
    std::uint8_t frameKind = 0;
};

class FrameCodec {
public:
    static constexpr int kResultOk = 0;
    static constexpr int kResultRefused = 1;      // header refused
    static constexpr int kResultNoReference = 4;  // inter frame without all three reference planes

    FrameCodec();

    // Decodes one payload into the requested format. 'references' (may be
    // null) is the channel's set: an intra frame replaces it when complete, an
    // inter frame needs it complete, a standalone frame ignores it. On a
    // non-zero result 'picture' and the output are left unchanged.
    int Decode(std::span<const std::uint8_t> payload, FrameOutputFormat format, ReferencePlanes* references,
               FramePicture& picture);

    // The luma of the last Rgb24 decode, width x height bytes, top row first.
    std::span<const std::uint8_t> LumaCopy() const { return {m_lumaCopy.data(), m_lumaCopySize}; }

private:
    // The three block-major planes a picture is decoded into.
    struct Planes {
        std::int16_t* luma;
        std::int16_t* chroma1;
        std::int16_t* chroma2;
    };

    void SetGeometry(const FrameCodecHeader& h);
    void DecodePlanes(const FrameCodecHeader& h, std::span<const std::uint8_t> payload, const ReferencePlanes* refs,
                      const Planes& out);
    void ConvertYuy2(const FrameCodecHeader& h, const Planes& in);
    void ConvertRgb(const FrameCodecHeader& h, const Planes& in);

    // Derived sizes, kept while width, height and ChromaFormat stay the same.
    int m_width = -1, m_height = -1, m_chromaFormat = -1;
    int m_divisor = 2;
    int m_w8 = 0, m_h8 = 0, m_cw8 = 0, m_ch8 = 0;
    std::size_t m_lumaBlocks = 0, m_chromaBlocks = 0;

    std::vector<std::int16_t> m_luma, m_chroma1, m_chroma2;  // block-major planes
    std::vector<std::uint8_t> m_blockChanged;                // one flag per luma block
    std::vector<std::uint8_t> m_output;
    std::vector<std::uint8_t> m_lumaCopy;
    std::size_t m_lumaCopySize = 0;
};

}  // namespace orvel
