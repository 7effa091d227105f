#pragma once
// Bit reader of the frame codec's entropy-coded data: most significant bit
// first, no byte stuffing and no markers (every byte is data).
//
// The bits come out exactly as from a 16-bit big-endian word reader; a 64-bit
// buffer refilled a whole word at a time only makes it cheaper. No byte beyond
// the payload is ever read: past its end the stream reads as zero bits, and
// PastEnd() tells (sticky) that such a bit was consumed, so that the frame
// loop can stop decoding cleanly.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace orvel {

class FrameBitReader {
public:
    void Reset(std::span<const std::uint8_t> data)
    {
        m_data = data.data();
        m_size = data.size();
        m_pos = 0;
        m_buffer = 0;
        m_count = 0;
        m_padBits = 0;
    }

    // Guarantees at least 57 valid bits: one code (16) plus its magnitude (11).
    void Refill()
    {
        if (m_count >= 57)
            return;
        if (m_size - m_pos >= 8) {
            std::uint64_t word;
            std::memcpy(&word, m_data + m_pos, 8);
            word = __builtin_bswap64(word);
            // Bits below the valid count are the following stream bits; a
            // later refill ORs the same bits there again.
            m_buffer |= word >> m_count;
            const unsigned bytes = (63 - m_count) >> 3;
            m_pos += bytes;
            m_count += bytes * 8;
            return;
        }
        while (m_count <= 56) {
            std::uint64_t byte = 0;
            if (m_pos < m_size)
                byte = m_data[m_pos++];
            else
                m_padBits += 8;
            m_buffer |= byte << (56 - m_count);
            m_count += 8;
        }
    }

    std::uint32_t Peek16() const { return static_cast<std::uint32_t>(m_buffer >> 48); }

    void Skip(unsigned n)
    {
        m_buffer <<= n;
        m_count -= n;
    }

    // Reads an s-bit magnitude (1..16) and extends its sign as T.81 F.2.2.1.
    int ReadSigned(unsigned s)
    {
        const int v = static_cast<int>(m_buffer >> (64 - s));
        Skip(s);
        return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v;
    }

    // True once a bit beyond the payload was consumed.
    bool PastEnd() const { return m_padBits > m_count; }

private:
    const std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_pos = 0;
    std::uint64_t m_buffer = 0;  // valid bits left-aligned
    unsigned m_count = 0;        // valid bits in m_buffer
    unsigned m_padBits = 0;      // zero bits appended past the payload's end
};

}  // namespace orvel
