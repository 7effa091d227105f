#include "decode/HuffmanDecoder.h"

namespace orvel {
namespace {

HuffmanDecodeTable Build(const HuffmanTableDef& def)
{
    HuffmanDecodeTable t;
    unsigned code = 0;
    int index = 0;
    for (unsigned len = 1; len <= 16; ++len) {
        const int count = def.counts[len - 1];
        t.offset[len] = index - static_cast<int>(code);
        for (int n = 0; n < count; ++n, ++code, ++index) {
            // Every 16-bit window that starts with this code.
            const unsigned first = code << (16 - len);
            const unsigned last = ((code + 1) << (16 - len)) - 1;
            for (unsigned w = first; w <= last && w < 65536; ++w)
                t.length[w] = static_cast<std::uint8_t>(len);
            if (len <= kHuffmanFastBits)
                for (unsigned w = first >> (16 - kHuffmanFastBits); w <= last >> (16 - kHuffmanFastBits); ++w)
                    t.fast[w] = static_cast<std::uint16_t>((len << 8) | def.symbols[static_cast<std::size_t>(index)]);
        }
        code <<= 1;
    }
    for (std::size_t i = 0; i < def.symbols.size() && i < t.symbols.size(); ++i)
        t.symbols[i] = def.symbols[i];

    // Whole coefficients (size 1..15) whose code and magnitude fit 10 bits.
    constexpr unsigned n = kHuffmanAcBits;
    for (unsigned w = 0; w < (1u << n); ++w) {
        const unsigned window = w << (16 - n);
        const unsigned len = t.length[window];
        if (len == 0 || len > n)
            continue;
        const unsigned symbol = t.symbols[static_cast<std::size_t>(static_cast<int>(window >> (16 - len)) + t.offset[len])];
        const unsigned size = symbol & 15;
        if (size == 0 || len + size > n)
            continue;
        const int v = static_cast<int>((w >> (n - len - size)) & ((1u << size) - 1));
        const int value = v < (1 << (size - 1)) ? v - (1 << size) + 1 : v;
        t.acFast[w] = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) << 16) |
                      static_cast<std::int32_t>((symbol >> 4) << 8) | kAcComplete | static_cast<std::int32_t>(len + size);
    }
    return t;
}

}  // namespace

const HuffmanDecodeTable& StandardHuffmanDecodeTable(HuffmanTableId id)
{
    // Thread-safe static initialisation builds all four once per process.
    static const HuffmanDecodeTable tables[4] = {
        Build(StandardHuffmanTableDef(HuffmanTableId::LumaDc)), Build(StandardHuffmanTableDef(HuffmanTableId::LumaAc)),
        Build(StandardHuffmanTableDef(HuffmanTableId::ChromaDc)), Build(StandardHuffmanTableDef(HuffmanTableId::ChromaAc))};
    return tables[static_cast<int>(id)];
}

}  // namespace orvel
