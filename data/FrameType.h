#pragma once
// The frame types of a frame entry and every question the code that decodes,
// positions and plays frames asks about them. Callers ask here instead of
// comparing type numbers, so that they cannot disagree about a type.
//
// Two facts shape the sets below. A standalone frame (34) decodes by itself
// but neither uses nor updates the channel's reference planes: the inter
// frames after it lean on the intra frame before it. An MPEG-4 delta frame (8)
// needs the frames before it in its codec's context: a decode cannot start
// there.

#include <cstdint>

namespace orvel {

enum class FrameType : std::uint8_t {
    CodecKey = 1,          // codec-interface picture (MPEG-4 or Motion-JPEG), key frame
    FieldPackedDelta = 2,  // field-packed Motion-JPEG with a change map against the repeat picture
    Repeat = 4,            // show the channel's last picture again, no payload
    CodecDelta8 = 8,       // MPEG-4 delta frame
    CodecDelta16 = 16,     // Motion-JPEG frame that plays only under restrictions
    OwnIntra = 32,
    OwnInter = 33,
    OwnStandalone = 34,
};

namespace FrameTypes {

constexpr bool Is(std::uint8_t type, FrameType t) { return type == static_cast<std::uint8_t>(t); }

// One of the types above; any other value is not decoded and shows nothing.
constexpr bool IsKnown(std::uint8_t type)
{
    return Is(type, FrameType::CodecKey) || Is(type, FrameType::FieldPackedDelta) || Is(type, FrameType::Repeat) ||
           Is(type, FrameType::CodecDelta8) || Is(type, FrameType::CodecDelta16) || Is(type, FrameType::OwnIntra) ||
           Is(type, FrameType::OwnInter) || Is(type, FrameType::OwnStandalone);
}

// No payload: the entry's size field is the picture width and its offset
// field the picture height.
constexpr bool IsRepeat(std::uint8_t type) { return Is(type, FrameType::Repeat); }

// Shown in play only at speed 1 with one channel, and by a forward step.
constexpr bool IsRestricted(std::uint8_t type) { return Is(type, FrameType::CodecDelta16); }

// Decoded through the codec interface (MPEG-4 and Motion-JPEG).
constexpr bool DecodesThroughCodecInterface(std::uint8_t type)
{
    return Is(type, FrameType::CodecKey) || Is(type, FrameType::FieldPackedDelta) ||
           Is(type, FrameType::CodecDelta8) || Is(type, FrameType::CodecDelta16);
}

// Decoded by the own frame codec.
constexpr bool DecodesWithOwnCodec(std::uint8_t type)
{
    return Is(type, FrameType::OwnIntra) || Is(type, FrameType::OwnInter) || Is(type, FrameType::OwnStandalone);
}

// Decodes by itself but leaves the channel's references as they were:
// decoding one does not make the inter frames after it decodable.
constexpr bool IsStandalone(std::uint8_t type) { return Is(type, FrameType::OwnStandalone); }

// A key frame for decoding start: it decodes by itself and leaves what the
// frames after it lean on (the reference planes, the repeat picture, the
// codec's context). Priming, the clip export and the frames command walk back
// to one of these.
constexpr bool StartsDecoding(std::uint8_t type)
{
    return Is(type, FrameType::CodecKey) || Is(type, FrameType::OwnIntra);
}

// Decodes by itself, needing no frame before it: playback decodes these
// without priming, and clears the channel's key-seen flag when it passes one
// over.
constexpr bool DecodesAlone(std::uint8_t type) { return StartsDecoding(type) || IsStandalone(type); }

// A delta frame needing its predecessor: decoded against the picture store
// (reference planes or repeat picture) that its channel's last key frame
// filled, so playback primes the channel first when that key frame was not
// decoded in the present run. The MPEG-4 delta frame (8) leans on its codec's
// context instead; playback decodes it straight.
constexpr bool NeedsPredecessor(std::uint8_t type)
{
    return Is(type, FrameType::FieldPackedDelta) || Is(type, FrameType::Repeat) || Is(type, FrameType::OwnInter);
}

// Forward play's stop rule: when the first frame not yet due is one of these
// (a frame that decodes alone, or an MPEG-4 delta frame), its channel's
// key-seen flag is cleared.
constexpr bool ClearsKeySeenAtStop(std::uint8_t type)
{
    return DecodesAlone(type) || Is(type, FrameType::CodecDelta8);
}

} // namespace FrameTypes

} // namespace orvel
