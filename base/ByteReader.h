#pragma once
// Explicit little-endian field reads over a byte span. On-disk records are
// always decoded field by field at their offsets, never copied as structs.

#include <cstddef>
#include <cstdint>
#include <span>

namespace orvel {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    std::size_t Size() const { return m_bytes.size(); }

    // True when [offset, offset + size) lies inside the span; written so that
    // it cannot overflow.
    bool Has(std::size_t offset, std::size_t size) const
    {
        return size <= m_bytes.size() && offset <= m_bytes.size() - size;
    }

    // Callers check Has() first; reads outside the span yield 0.
    std::uint8_t U8(std::size_t offset) const { return Has(offset, 1) ? m_bytes[offset] : 0; }

    std::uint16_t U16(std::size_t offset) const
    {
        if (!Has(offset, 2))
            return 0;
        return static_cast<std::uint16_t>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
    }

    std::uint32_t U32(std::size_t offset) const
    {
        if (!Has(offset, 4))
            return 0;
        return static_cast<std::uint32_t>(m_bytes[offset]) |
               (static_cast<std::uint32_t>(m_bytes[offset + 1]) << 8) |
               (static_cast<std::uint32_t>(m_bytes[offset + 2]) << 16) |
               (static_cast<std::uint32_t>(m_bytes[offset + 3]) << 24);
    }

    std::int32_t S32(std::size_t offset) const { return static_cast<std::int32_t>(U32(offset)); }

private:
    std::span<const std::uint8_t> m_bytes;
};

// The matching writers, for the MinMap file and the recorder simulator.
inline void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

inline void PutU32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

inline void PutS32(std::uint8_t* p, std::int32_t v) { PutU32(p, static_cast<std::uint32_t>(v)); }

} // namespace orvel
