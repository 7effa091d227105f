#pragma once
// A decoding context of the backup manager: the VideoDecoder, a picture store
// per channel (slot 1, playback) or one shared by all channels (slot 2, search
// and export), and the second output picture that block-rotated pictures are
// turned back into.

#include <cstdint>
#include <memory>
#include <vector>

#include "decode/ReferencePlanes.h"
#include "decode/VideoDecoder.h"

namespace orvel {

class CDecoderSlot {
public:
    // A channel's store: the repeat picture (4:1:0 planar, for frames of
    // type 4 and the change maps of type 2) and the own codec's reference
    // planes. Allocated at its first use.
    struct PictureStore {
        std::vector<std::uint8_t> repeatPicture;
        ReferencePlanes planes;
    };

    static constexpr std::size_t kRepeatPictureBytes = 752'640;

    // slot 1 keeps 16 stores, slot 2 one.
    explicit CDecoderSlot(int slot);

    int Slot() const { return m_slot; }
    VideoDecoder& Decoder() { return *m_decoder; }
    PictureStore& Store(int channel);
    std::vector<std::uint8_t>& RotatedPicture() { return m_rotated; }
    std::vector<std::uint8_t>& RepeatOutput() { return m_repeatOutput; }

private:
    int m_slot;
    std::unique_ptr<VideoDecoder> m_decoder;   // large buffers: kept off the stack and the owner
    std::vector<PictureStore> m_stores;
    std::vector<std::uint8_t> m_rotated;
    std::vector<std::uint8_t> m_repeatOutput;
};

} // namespace orvel
