#include "decode/CoefficientWatermark.h"

#include <cstdlib>

namespace orvel {

// One digest context for all MCUs of a pass: a context per MCU would cost more
// than the hash of 256 bytes.
CoefficientWatermark::CoefficientWatermark() : m_md5(std::make_unique<Digest>("MD5")) {}
CoefficientWatermark::~CoefficientWatermark() = default;

const std::array<std::uint8_t, 64>& CoefficientWatermark::ZigZag()
{
    static constexpr std::array<std::uint8_t, 64> kOrder = {
        0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
        41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
        30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};
    return kOrder;
}

void CoefficientWatermark::Switch(Mode mode, std::uint8_t key)
{
    m_mode = mode;
    if (key != 0)
        m_key = key;
    m_chain.fill(0);
    m_pending = 0;
}

CoefficientWatermark::Selection CoefficientWatermark::Select(const std::array<Block, 4>& blocks,
                                                             std::array<std::uint8_t, 16>& hash)
{
    Selection s;
    std::array<std::uint8_t, 256> input{};
    for (int b = 0; b < 4; ++b) {
        for (int i = 0; i < 64; ++i)
            input[64 * b + i] = static_cast<std::uint8_t>(blocks[b][i]);
        // The first two non-zero coefficients from zig-zag position 7 on.
        for (int z = 7; z < 64 && s.count[b] < 2; ++z) {
            const int n = ZigZag()[z];
            if (blocks[b][n] != 0)
                s.index[b][s.count[b]++] = n;
        }
        // Their two low bits carry the mark, so they stay out of the hash.
        for (int j = 0; j < s.count[b]; ++j) {
            std::uint8_t& byte = input[64 * b + s.index[b][j]];
            byte = static_cast<std::uint8_t>(static_cast<std::int8_t>(byte) >> 2);
        }
        s.any = s.any || s.count[b] > 0;
    }
    for (int i = 0; i < 16; ++i)
        input[240 + i] ^= m_chain[i];
    m_chain.fill(0);
    m_md5->Update(input.data(), input.size());
    m_md5->Final(hash.data());
    if (!s.any)
        m_chain = hash;   // folded into the next MCU
    return s;
}

int CoefficientWatermark::ExpectedBit(const std::array<std::uint8_t, 16>& hash, int block, int j) const
{
    std::uint8_t byte = hash[block];
    if (m_key != 0)
        byte ^= m_key;
    return (byte >> (7 - 2 * block - j)) & 1;
}

bool CoefficientWatermark::EmbedMcu(std::array<Block, 4>& blocks)
{
    std::array<std::uint8_t, 16> hash{};
    const Selection s = Select(blocks, hash);
    if (!s.any)
        return false;
    for (int b = 0; b < 4; ++b)
        for (int j = 0; j < s.count[b]; ++j) {
            std::int16_t& c = blocks[b][s.index[b][j]];
            if ((std::abs(c) & 1) == ExpectedBit(hash, b, j))
                continue;
            if (c == 1)
                c = 2;   // flipping the low bit would make it 0 and drop it from the selection
            else if (c == -1023)
                c = -1022;   // -1024 has no baseline Huffman category
            else
                c = static_cast<std::int16_t>(c ^ 1);
        }
    return true;
}

CoefficientWatermark::McuOutcome CoefficientWatermark::VerifyMcu(const std::array<Block, 4>& blocks,
                                                                 std::vector<std::uint8_t>& flags,
                                                                 std::size_t index)
{
    std::array<std::uint8_t, 16> hash{};
    const Selection s = Select(blocks, hash);
    McuOutcome out;
    if (!s.any) {
        ++m_pending;
        return out;
    }
    out.carried = true;
    for (int b = 0; b < 4 && !out.tampered; ++b)
        for (int j = 0; j < s.count[b]; ++j)
            if ((std::abs(blocks[b][s.index[b][j]]) & 1) != ExpectedBit(hash, b, j))
                out.tampered = true;
    if (out.tampered && index < flags.size()) {
        // The chained MCUs may lie in earlier MCU rows; they are flagged too,
        // since a change there is what this mismatch may reveal.
        const std::size_t first = m_pending > index ? 0 : index - m_pending;
        for (std::size_t i = first; i <= index; ++i)
            flags[i] = 1;
    }
    m_pending = 0;
    return out;
}

} // namespace orvel
