/*
 * Builds a decoder slot and hands out its picture stores, allocating each store's buffers only
 * when first requested.
 */
#include "data/CDecoderSlot.h"

#include "data/BackupTypes.h"

namespace orvel {

CDecoderSlot::CDecoderSlot(int slot)
    : m_slot(slot), m_decoder(std::make_unique<VideoDecoder>()), m_stores(slot == 1 ? kChannelCount : 1)
{
}

CDecoderSlot::PictureStore& CDecoderSlot::Store(int channel)
{
    // With one store, every channel shares it; otherwise at() throws for a channel outside the
    // stores.
    PictureStore& store = m_stores.size() == 1 ? m_stores.front() : m_stores.at(static_cast<std::size_t>(channel));
    // An empty repeat picture marks a store never used.
    if (store.repeatPicture.empty()) {
        store.repeatPicture.assign(kRepeatPictureBytes, 0);
        store.planes = ReferencePlanes::Allocate();
    }
    return store;
}

} // namespace orvel
