#pragma once
// The watermark carried by the quantised DCT coefficients of a JPEG still.
// Per MCU of four luminance blocks, an MD5 of the coefficients (without the
// bits that carry the mark) chooses the parities of up to two coefficients a
// block; MCUs with nothing to carry fold their hash into the next one.
//
// The key and the chain are kept by this object instead of the process, so a
// holder that keeps one object sees the key persist across files while two
// holders never disturb each other.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/Digest.h"

namespace orvel {

class CoefficientWatermark {
public:
    enum class Mode { Off, Embed, Verify };
    using Block = std::array<std::int16_t, 64>;   // natural (row-major) order

    CoefficientWatermark();
    ~CoefficientWatermark();
    CoefficientWatermark(const CoefficientWatermark&) = delete;
    CoefficientWatermark& operator=(const CoefficientWatermark&) = delete;

    // Start of a file: zeroes the chain and the pending count; a key of 0
    // keeps the previous key.
    void Switch(Mode mode, std::uint8_t key);
    Mode GetMode() const { return m_mode; }
    std::uint8_t Key() const { return m_key; }

    // Embeds into one MCU (blocks top-left, top-right, bottom-left,
    // bottom-right). Returns false when the MCU carried no bits.
    bool EmbedMcu(std::array<Block, 4>& blocks);

    // Verifies one MCU, the index-th of the picture. A mismatch flags it and the
    // MCUs without bits just before it whose hashes were chained into it.
    struct McuOutcome {
        bool carried = false;
        bool tampered = false;
    };
    McuOutcome VerifyMcu(const std::array<Block, 4>& blocks, std::vector<std::uint8_t>& flags, std::size_t index);

    // Zig-zag position -> natural index.
    static const std::array<std::uint8_t, 64>& ZigZag();

private:
    struct Selection {
        std::array<std::array<int, 2>, 4> index{};   // natural indices
        std::array<int, 4> count{};
        bool any = false;
    };
    // Selects the coefficients and computes the MCU hash (updating the chain).
    Selection Select(const std::array<Block, 4>& blocks, std::array<std::uint8_t, 16>& hash);
    int ExpectedBit(const std::array<std::uint8_t, 16>& hash, int block, int j) const;

    Mode m_mode = Mode::Off;
    std::uint8_t m_key = 0;
    std::array<std::uint8_t, 16> m_chain{};
    std::size_t m_pending = 0;
    std::unique_ptr<Digest> m_md5;
};

} // namespace orvel
