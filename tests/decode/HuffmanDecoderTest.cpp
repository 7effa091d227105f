// The block decoder (table lookups, shortcuts, fused dequantisation) against
// a plain bit-by-bit decoder of the same rules, on random and on valid
// streams.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "decode/FrameBitReader.h"
#include "decode/FrameCodecTables.h"
#include "decode/HuffmanDecoder.h"

namespace orvel {
namespace {

// Reads the stream bit by bit (zeros past its end) and matches canonical
// codes one length at a time.
class ReferenceDecoder {
public:
    // Keeps a reference to the vector rather than a copy, so the vector must outlive the decoder,
    // as it does inside Compare.
    explicit ReferenceDecoder(const std::vector<std::uint8_t>& data) : m_data(data) {}

    std::size_t Position() const { return m_pos; }

    // The block rules: no code -> the block ends with nothing consumed;
    // ZRL advances 16; EOB ends; a run past 63 reads its bits and ends.
    void Block(HuffmanTableId dcId, HuffmanTableId acId, std::int16_t& predictor, const std::uint16_t* quant,
               std::int16_t* out)
    {
        // Symbol returns -1 and leaves the position unchanged when no code of 1 to 16 bits
        // matches, so the block ends with nothing consumed.
        int s = Symbol(dcId);
        if (s < 0)
            return;
        // A DC size of 0 means a difference of 0 and reads no extra bits.
        const int diff = s ? Extend(Bits(s), s) : 0;
        predictor = static_cast<std::int16_t>(predictor + diff);
        out[0] = static_cast<std::int16_t>(predictor * quant[0]);
        for (int e = 1; e <= 63;) {
            s = Symbol(acId);
            if (s < 0)
                return;
            // The high nibble is the run of skipped positions and the low nibble the bit count. A
            // size of 0 is ZRL only with run 15; any other run, EOB included, ends the block.
            const int run = s >> 4, size = s & 15;
            if (size == 0) {
                if (run != 15)
                    return;
                e += 16;
                continue;
            }
            e += run;
            // The value bits are read before the range check, so a run past 63 still consumes them
            // and the position stays in step with DecodeCodecBlock.
            const int v = Extend(Bits(size), size);
            if (e > 63)
                return;
            // e counts in zigzag order; the table maps it to the natural position in out.
            const int k = kZigZagToNatural[static_cast<std::size_t>(e)];
            out[k] = static_cast<std::int16_t>(v * quant[k]);
            ++e;
        }
    }

private:
    int Bit(std::size_t at) const
    {
        // Bits are taken most significant first. Positions past the data read as zero, so m_pos
        // may move beyond data.size() * 8.
        return at / 8 < m_data.size() ? (m_data[at / 8] >> (7 - at % 8)) & 1 : 0;
    }
    int Bits(int n)
    {
        int v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 1) | Bit(m_pos++);
        return v;
    }
    // Maps an s-bit value to a signed one. For s = 3, v = 2 is below 4 and gives 2 - 8 + 1 = -5,
    // while v = 5 stays 5.
    static int Extend(int v, int s) { return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v; }
    int Symbol(HuffmanTableId id)
    {
        const auto& codes = StandardHuffmanCodes(id);
        int code = 0;
        for (int len = 1; len <= 16; ++len) {
            // Peeks at the next bit without advancing; the position moves only once a code of
            // exactly this length is found.
            code = (code << 1) | Bit(m_pos + static_cast<std::size_t>(len) - 1);
            for (int sym = 0; sym < 256; ++sym)
                if (codes[static_cast<std::size_t>(sym)].length == len && codes[static_cast<std::size_t>(sym)].code == code) {
                    m_pos += static_cast<std::size_t>(len);
                    return sym;
                }
        }
        return -1;
    }

    const std::vector<std::uint8_t>& m_data;
    std::size_t m_pos = 0;
};

void Compare(const std::vector<std::uint8_t>& data, bool luma, int quality)
{
    const HuffmanTableId dcId = luma ? HuffmanTableId::LumaDc : HuffmanTableId::ChromaDc;
    const HuffmanTableId acId = luma ? HuffmanTableId::LumaAc : HuffmanTableId::ChromaAc;
    const std::uint16_t* quant = QuantTable(luma ? CodecPlane::Luma : CodecPlane::Chroma, quality).data();
    ReferenceDecoder ref(data);
    FrameBitReader bits;
    bits.Reset(data);
    std::int16_t p1 = 0, p2 = 0;
    // Stops after 200 blocks or once the reference has read past the end. One block that starts
    // past the end is still compared.
    for (int block = 0; block < 200 && ref.Position() <= data.size() * 8; ++block) {
        std::int16_t a[64] = {}, b[64] = {};
        ref.Block(dcId, acId, p1, quant, a);
        const unsigned rows =
            DecodeCodecBlock(bits, StandardHuffmanDecodeTable(dcId), StandardHuffmanDecodeTable(acId), p2, quant, b);
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ(a[i], b[i]) << "block " << block << " position " << i;
        ASSERT_EQ(p1, p2);
        unsigned want = 0;
        for (int i = 8; i < 64; ++i)
            if (b[i])
                want |= 1u << (i >> 3);
        // Extra row bits are allowed. Row 0 is not checked, because i starts at 8.
        ASSERT_EQ(rows & want, want);  // every row with values is named
        // Both decoders must agree on whether they have read beyond the data.
        ASSERT_EQ(bits.PastEnd(), ref.Position() > data.size() * 8) << "block " << block;
    }
}

TEST(HuffmanDecoderTest, RandomStreamsMatchPlainDecoder)
{
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        // Between 1 and 200 bytes.
        std::vector<std::uint8_t> data(1 + rng() % 200);
        // Mostly zero bits decode as long runs of short codes; all kinds mixed.
        for (auto& byte : data)
            byte = static_cast<std::uint8_t>(round % 3 == 0 ? rng() & rng() : rng());
        Compare(data, round % 2 == 0, static_cast<int>(rng() % 256));
    }
}

TEST(HuffmanDecoderTest, ValidStreamsMatchPlainDecoder)
{
    std::mt19937 rng(6);
    for (int round = 0; round < 100; ++round) {
        const bool luma = round % 2 == 0;
        const HuffmanTableId acId = luma ? HuffmanTableId::LumaAc : HuffmanTableId::ChromaAc;
        const HuffmanTableId dcId = luma ? HuffmanTableId::LumaDc : HuffmanTableId::ChromaDc;
        std::vector<std::uint8_t> data;
        // acc gathers bits most significant first, and a byte is pushed after each eighth bit.
        unsigned acc = 0;
        int n = 0;
        auto put = [&](unsigned v, int count) {
            for (int i = count - 1; i >= 0; --i) {
                acc = (acc << 1) | ((v >> i) & 1);
                if (++n == 8) {
                    data.push_back(static_cast<std::uint8_t>(acc));
                    acc = 0;
                    n = 0;
                }
            }
        };
        auto symbol = [&](HuffmanTableId id, unsigned s) {
            const HuffmanCode c = StandardHuffmanCodes(id)[s];
            put(c.code, c.length);
        };
        for (int block = 0; block < 30; ++block) {
            // DC sizes 0 to 11. After the symbol, the low dcSize bits of a random number follow as
            // the value.
            const unsigned dcSize = rng() % 12;
            symbol(dcId, dcSize);
            put(rng(), static_cast<int>(dcSize));
            for (int e = 1; e < 64;) {
                // Runs are usually 0 to 2, and 0 to 15 about one time in four. Sizes are likewise
                // usually 1 to 3, and 1 to 10 at times.
                const unsigned run = rng() % (rng() % 4 == 0 ? 16 : 3);
                const unsigned size = 1 + rng() % (rng() % 4 == 0 ? 10 : 3);
                if (rng() % 12 == 0) {
                    symbol(acId, 0x00);  // EOB
                    break;
                }
                symbol(acId, (run << 4) | size);  // runs may pass 63 on purpose
                put(rng(), static_cast<int>(size));
                // e moves past the run and the value, so a block may also end at 63 without an
                // EOB.
                e += static_cast<int>(run) + 1;
            }
        }
        // Fills out a partly written byte with zero bits. When none is pending, the seven zeros
        // stay in acc and are never written.
        put(0, 7);
        Compare(data, luma, 90);
    }
}

}  // namespace
}  // namespace orvel
