#pragma once
// Built-in tables of the own frame codec, shared by the decoder (decode/) and
// the recorder simulator's encoder: the four standard Huffman tables of ITU-T
// T.81 Annex K (K.3 to K.6) as code-length counts and symbol lists, with their
// canonical codes; the base quantisation tables K.1 and K.2 in natural order;
// the zig-zag order; the quality bands and the multiplier rule. Nothing here is
// ever transmitted in a payload.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvel {

// ---- payload header -------------------------------------------------------

inline constexpr int kFrameCodecMaxWidth = 720;
inline constexpr int kFrameCodecMaxHeight = 560;
inline constexpr std::size_t kFrameCodecHeaderBytes = 7;  // width, height, format, kind, quality

inline constexpr std::uint8_t kChromaFormatHalf = 9;     // chroma planes width/2 x height/2
inline constexpr std::uint8_t kChromaFormatQuarter = 0;  // chroma planes width/4 x height/4

inline constexpr std::uint8_t kFrameKindIntra = 0x20;
inline constexpr std::uint8_t kFrameKindInter = 0x21;  // BlockChangeMap follows the header
// Any other kind byte is a standalone frame (intra coding, references untouched).

// Chroma divisor D of a ChromaFormat: 2 for 9, 4 for 0, 0 for undefined formats.
constexpr int ChromaDivisor(std::uint8_t chromaFormat)
{
    return chromaFormat == kChromaFormatHalf ? 2 : chromaFormat == kChromaFormatQuarter ? 4 : 0;
}

constexpr int RoundUp8(int v) { return (v + 7) & ~7; }

// Bytes of the BlockChangeMap of an inter frame: one bit per luma block of the
// rounded picture, rounded up to whole bytes (bit k of byte j = block 8j + k).
constexpr std::size_t BlockChangeMapBytes(int width, int height)
{
    const std::size_t blocks = static_cast<std::size_t>(RoundUp8(width)) *
                               static_cast<std::size_t>(RoundUp8(height)) / 64;
    return (blocks + 7) / 8;
}

// ---- zig-zag order (T.81 Figure A.6) ---------------------------------------

// Natural (row-major) index of zig-zag position i.
inline constexpr std::array<std::uint8_t, 64> kZigZagToNatural = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63,
};

// Zig-zag position z(k) of natural index k.
inline constexpr std::array<std::uint8_t, 64> kNaturalToZigZag = [] {
    std::array<std::uint8_t, 64> t{};
    for (std::size_t i = 0; i < 64; ++i)
        t[kZigZagToNatural[i]] = static_cast<std::uint8_t>(i);
    return t;
}();

// ---- quantisation ----------------------------------------------------------

// T.81 Table K.1 (luminance), natural order.
inline constexpr std::array<std::uint8_t, 64> kLumaQuantBase = {
    16, 11, 10, 16, 24,  40,  51,  61,
    12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,
    14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,
    24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101,
    72, 92, 95, 98, 112, 100, 103, 99,
};

// T.81 Table K.2 (chrominance), natural order.
inline constexpr std::array<std::uint8_t, 64> kChromaQuantBase = {
    17, 18, 24, 47, 99, 99, 99, 99,
    18, 21, 26, 66, 99, 99, 99, 99,
    24, 26, 56, 99, 99, 99, 99, 99,
    47, 66, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99,
};

inline constexpr int kQualityBandCount = 13;

// Band index 0..12 of a quality byte: 0 for 95 and above ... 12 for below 20.
constexpr int QualityBand(int quality)
{
    constexpr int kLowerBounds[kQualityBandCount - 1] = {95, 90, 85, 80, 75, 70, 65, 60, 50, 40, 30, 20};
    for (int b = 0; b < kQualityBandCount - 1; ++b)
        if (quality >= kLowerBounds[b])
            return b;
    return kQualityBandCount - 1;
}

// QualityScale S of a band, in percent of the base table.
inline constexpr std::array<int, kQualityBandCount> kBandQualityScale = {
    20, 30, 40, 50, 75, 100, 125, 150, 175, 200, 250, 300, 350};

constexpr int QualityScale(int quality) { return kBandQualityScale[static_cast<std::size_t>(QualityBand(quality))]; }

// M = min(255, floor((Q * S + 49) / 100)); the "+ 49" makes exact halves round down.
constexpr std::uint16_t QuantMultiplier(int base, int scale)
{
    const int m = (base * scale + 49) / 100;
    return static_cast<std::uint16_t>(m < 255 ? m : 255);
}

enum class CodecPlane { Luma, Chroma };

// Precomputed multipliers (natural order) for a quality byte; one of 26 tables.
const std::array<std::uint16_t, 64>& QuantTable(CodecPlane plane, int quality);

// ---- Huffman tables --------------------------------------------------------

enum class HuffmanTableId { LumaDc, LumaAc, ChromaDc, ChromaAc };  // K.3, K.5, K.4, K.6

struct HuffmanTableDef {
    std::array<std::uint8_t, 16> counts;  // counts[L-1] = number of codes of length L
    std::span<const std::uint8_t> symbols;  // in code order
};

struct HuffmanCode {
    std::uint16_t code = 0;   // right-aligned, emitted most significant bit first
    std::uint8_t length = 0;  // 0: symbol not in the table
};

const HuffmanTableDef& StandardHuffmanTableDef(HuffmanTableId id);

// Canonical codes (T.81 Annex C), indexed by symbol value, for an encoder.
const std::array<HuffmanCode, 256>& StandardHuffmanCodes(HuffmanTableId id);

}  // namespace orvel
