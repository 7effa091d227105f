#pragma once
// Decoding side of the four built-in Huffman tables: per table a 65,536-entry
// table that maps the next 16 stream bits to the length of the code they begin
// with (0: no code), and per length the offset that turns a code of that
// length into an index of the symbol list (T.81 Annex C). Built once per
// process, shared read-only.
//
// The block decoder below also dequantises while it de-zigzags: each value is
// multiplied by the natural-position multiplier as it is stored (16-bit
// product), which is what a separate dequantisation pass would produce.

#include <array>
#include <cstdint>

#include "decode/FrameBitReader.h"
#include "decode/FrameCodecTables.h"

namespace orvel {

inline constexpr unsigned kHuffmanFastBits = 9;
inline constexpr unsigned kHuffmanAcBits = 10;
inline constexpr std::int32_t kAcComplete = 0x80;

struct HuffmanDecodeTable {
    // Shortcut for the frequent short codes, derived from the same codes:
    // (length << 8) | symbol for windows of 9 bits that begin a code of at
    // most 9 bits, else 0 (then the 16-bit length table decides).
    std::array<std::uint16_t, 1u << kHuffmanFastBits> fast{};
    std::array<std::uint8_t, 65536> length{};
    std::array<int, 17> offset{};  // symbol index = code + offset[length]
    std::array<std::uint8_t, 256> symbols{};
    // AC tables only: per 10-bit window, a coefficient whose code and
    // magnitude bits both lie in the window, decoded in full: value << 16 |
    // run << 8 | bits used, with kAcComplete set; 0 where it does not fit.
    std::array<std::int32_t, 1u << kHuffmanAcBits> acFast{};
};

// The decode table of a built-in table; the four are built on first use.
const HuffmanDecodeTable& StandardHuffmanDecodeTable(HuffmanTableId id);

// Next symbol, or -1 when the window begins no code (nothing is consumed).
inline int DecodeSymbol(FrameBitReader& bits, const HuffmanDecodeTable& t)
{
    const std::uint32_t window = bits.Peek16();
    if (const unsigned f = t.fast[window >> (16 - kHuffmanFastBits)]) {
        bits.Skip(f >> 8);
        return static_cast<int>(f & 0xFF);
    }
    const unsigned len = t.length[window];
    if (len == 0)
        return -1;
    bits.Skip(len);
    return t.symbols[static_cast<unsigned>(static_cast<int>(window >> (16 - len)) + t.offset[len])];
}

// Decodes one block into 'out' (natural order, zeroed by the caller),
// dequantised with 'quant'. Returns the rows (bit r for natural row r) that
// received AC values: 0 lets the caller take the DC-only shortcut of the
// inverse transform, and zero rows need no row pass. Nothing outside those
// rows and out[0] is written, so clearing them readies 'out' for the next
// block.
inline unsigned DecodeCodecBlock(FrameBitReader& bits, const HuffmanDecodeTable& dc, const HuffmanDecodeTable& ac,
                             std::int16_t& predictor, const std::uint16_t* quant, std::int16_t* out)
{
    bits.Refill();
    const int dcSymbol = DecodeSymbol(bits, dc);
    if (dcSymbol < 0)
        return 0;  // no code begins here: the block ends, nothing consumed
    const int diff = dcSymbol ? bits.ReadSigned(static_cast<unsigned>(dcSymbol)) : 0;
    // The predictor is a wrapping 16-bit value; products are kept in 16 bits.
    predictor = static_cast<std::int16_t>(static_cast<std::uint16_t>(predictor) + static_cast<std::uint16_t>(diff));
    out[0] = static_cast<std::int16_t>(static_cast<std::uint16_t>(predictor) * quant[0]);

    unsigned rows = 0;
    for (unsigned e = 1; e <= 63;) {
        bits.Refill();
        // The common case, a short code with few magnitude bits, in one lookup.
        if (const std::int32_t f = ac.acFast[bits.Peek16() >> (16 - kHuffmanAcBits)]) {
            bits.Skip(static_cast<unsigned>(f & 31));
            e += static_cast<unsigned>(f >> 8) & 15;
            if (e > 63)
                break;
            const unsigned k = kZigZagToNatural[e];
            out[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(f >> 16) * quant[k]);
            rows |= 1u << (k >> 3);
            ++e;
            continue;
        }
        const int acSymbol = DecodeSymbol(bits, ac);
        if (acSymbol < 0)
            break;
        const auto symbol = static_cast<unsigned>(acSymbol);
        const unsigned run = symbol >> 4;
        const unsigned size = symbol & 15;
        if (size == 0) {
            if (run != 15)
                break;  // EOB
            e += 16;    // ZRL; past 63 it ends the block
            continue;
        }
        e += run;
        const int value = bits.ReadSigned(size);
        if (e > 63)
            break;  // a run beyond the block: its bits are read, nothing is stored outside
        const unsigned k = kZigZagToNatural[e];
        out[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(value) * quant[k]);
        rows |= 1u << (k >> 3);
        ++e;
    }
    return rows;
}

}  // namespace orvel
