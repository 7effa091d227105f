#pragma once
// Encoder of the recorder's own DCT frame codec, the counterpart of the
// viewer's FrameCodec: 8x8 blocks of planar luma plus two subsampled chroma
// planes, the built-in quantisation bands and Huffman tables of
// decode/FrameCodecTables.h, and intra, inter and standalone frames.
//
// Like the decoder it keeps reference planes: an intra frame replaces them
// with its reconstruction, a standalone frame leaves them alone, and an inter
// frame is predicted from them (never from the previous inter frame), so an
// inter run cannot drift. In an inter frame every chroma block and the luma
// blocks marked in the BlockChangeMap are differences to the reference; the
// map marks the luma blocks whose source is unchanged since the intra frame
// or changed only a little (see kDifferenceMeanAbs), the others are coded on
// their own. Unchanged blocks cost a few bits: their difference is coded as
// zero without a transform.
//
// The decoder adds no level shift (its inverse transform yields the samples
// themselves), so the forward transform works on 0..255 samples directly.

#include <cstdint>
#include <vector>

#include "decode/FrameCodecTables.h"

namespace orvel::sim {

// A picture as the codec carries it: full-size luma and two chroma planes
// subsampled by the ChromaFormat's divisor, all rows top first, no padding.
// chroma1 is the plane the viewer puts beside its blue gain (1.793), chroma2
// the one beside its red gain (2.113); see YuvFromRgb.
struct PlanarPicture {
    int width = 0;
    int height = 0;
    std::uint8_t chromaFormat = kChromaFormatHalf;
    std::vector<std::uint8_t> luma;
    std::vector<std::uint8_t> chroma1;
    std::vector<std::uint8_t> chroma2;

    int ChromaWidth() const { return width / ChromaDivisor(chromaFormat); }
    int ChromaHeight() const { return height / ChromaDivisor(chromaFormat); }

    // A picture of the given size, filled with one colour.
    static PlanarPicture Filled(int width, int height, std::uint8_t chromaFormat, std::uint8_t y = 16,
                                std::uint8_t c1 = 128, std::uint8_t c2 = 128);
};

struct YuvColour {
    std::uint8_t y = 16;
    std::uint8_t c1 = 128;
    std::uint8_t c2 = 128;
};

// The inverse of the viewer's YUV-to-RGB conversion for a colour as the screen
// shows it (the viewer's 24-bit pictures keep blue in byte 0 and red in byte 2),
// so that decoded pictures show the colours asked for.
YuvColour YuvFromRgb(int r, int g, int b);

// A planar picture from 24-bit pixels (r, g, b per pixel, rows top first);
// each chroma sample averages its D x D pixels. width must divide by the
// divisor D of chromaFormat and so must height.
PlanarPicture PlanarFromRgb(const std::uint8_t* rgb, int width, int height, std::uint8_t chromaFormat);

// Block rotation as the reader undoes it: tiles of f x g pixels (16, 8 or 4 by
// what divides width and height) turned by 180 degrees, luma moving in units
// of two pixels that keep their order, chroma sample by sample. Applying it
// twice gives the picture back.
void RotateTiles(PlanarPicture& picture);

class CFrameEncoder {
public:
    // A luma block whose mean absolute change against the reference is at most
    // this is coded as a difference in an inter frame.
    static constexpr int kDifferenceMeanAbs = 6;

    // Codes one frame. frameKind is kFrameKindIntra, kFrameKindInter or any
    // other byte for a standalone frame. blockRotated stores the picture with
    // its tiles rotated and width and height written + 1000, the recorder's
    // marker for the reader to turn them back. An inter frame needs a
    // reference of the same size and format (HasReferenceFor), else throws
    // std::logic_error; so does a size the codec cannot carry (width above 720
    // or not a multiple of 16 for ChromaFormat 9 or 32 for 0, height above 560
    // or not a multiple of D, or a luma plane above 376,320 samples) and
    // planes whose sizes do not match the picture.
    std::vector<std::uint8_t> Encode(const PlanarPicture& picture, std::uint8_t frameKind, int quality,
                                     bool blockRotated = false);

    bool HasReferenceFor(const PlanarPicture& picture) const;
    void DropReference() { m_hasReference = false; }

    // What a decoder shows for the last frame, before any block rotation is
    // undone (the coded arrangement).
    const PlanarPicture& Reconstruction() const;
    // Luma blocks of the last frame and, for an inter frame, how many of them
    // were coded as differences.
    int LumaBlocks() const { return m_lumaBlocks; }
    int DifferenceBlocks() const { return m_differenceBlocks; }

    // Whether the codec can carry pictures of this size and format.
    static bool IsCodableSize(int width, int height, std::uint8_t chromaFormat);

private:
    // A plane padded to whole blocks by repeating its last column and row.
    struct Plane {
        int width = 0;    // rounded up to a multiple of 8
        int height = 0;
        std::vector<std::uint8_t> samples;
    };
    static void PadPlane(const std::vector<std::uint8_t>& src, int width, int height, Plane& out);

    // The last frame's reconstruction, cut from its planes when asked for.
    mutable PlanarPicture m_recon;
    mutable bool m_reconStale = false;
    bool m_reconInReference = false;   // an intra frame: its planes are m_refRecon
    int m_reconWidth = 0;
    int m_reconHeight = 0;
    std::uint8_t m_reconFormat = 0;
    bool m_hasReference = false;
    // The last intra frame: reconstruction, source (to spot unchanged blocks)
    // and quantised coefficients (zig-zag order, 64 a block).
    Plane m_refRecon[3];
    Plane m_refSource[3];
    std::vector<std::int16_t> m_refCoefficients[3];
    std::uint8_t m_refFormat = 0;
    int m_refWidth = 0;
    int m_refHeight = 0;
    int m_refQuality = -1;
    // Buffers of the frame being coded, kept to save allocations.
    Plane m_src[3];
    Plane m_work[3];
    std::vector<std::int16_t> m_workCoefficients[3];
    int m_lumaBlocks = 0;
    int m_differenceBlocks = 0;
};

} // namespace orvel::sim
