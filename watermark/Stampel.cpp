// The Stampel watermark. Each 40 x 40 block is split into two 40 x 20 halves:
// the reference half states a number (the difference of the means of its top
// and bottom 20 rows), the data half stores that number bit by bit in the
// parities of quantised 10 x 10 sub-block means. Which half is which follows a
// per-block pattern, so a copied half does not verify.
//
// The constants, rounding and single-precision arithmetic must stay as they are:
// stills watermarked by the recorder's own software verify with this code and
// the other way round. Only libc is used (malloc, free) so the library carries
// no other dependency.

#include "watermark/Stampel.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Fixed for every call; they were process-wide once, here they travel with the
// call so that two threads may embed at the same time.
struct Params {
    int subHeight = 10, subWidth = 10;   // one bit-carrying sub-block
    int subAcross = 2, subDown = 4;      // per half block: 8 bits
    int blockHeight = 40, blockWidth = 40;
    float meanStep = 1.0f;               // region means become multiples of this
    float bitStep = 2.0f;                // sub-block means become multiples of this
    float low = 16.0f, high = 239.0f;    // input range
    float tolerance = 1.1f;              // verifier: allowed |stored - measured|
    std::int64_t seed = 64207315;        // block pattern generator start
};

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Abs(float v) { return v < 0.0f ? -v : v; }
// The library's rounding: add one half and truncate toward zero.
int Round(float v) { return static_cast<int>(v + 0.5f); }

struct Picture {
    unsigned char* bytes;
    int height, width;
    bool gray;   // 8 bits a pixel
    std::size_t Count() const { return static_cast<std::size_t>(height) * static_cast<std::size_t>(width); }
};

// The block pattern: +1 or -1 per block, from a Park-Miller step in signed
// 64-bit arithmetic whose wrap constant is the recorder's (not 2^31 - 1).
signed char* MakePattern(const Params& p, int blocks)
{
    auto* pattern = static_cast<signed char*>(std::malloc(blocks > 0 ? static_cast<std::size_t>(blocks) : 1));
    if (!pattern)
        return nullptr;
    std::int64_t n = p.seed;
    for (int i = 0; i < blocks; ++i) {
        n = 16807 * (n % 127773) - 2836 * (n / 127773);
        if (n <= 0)
            n += INT64_C(9223300000000000000);
        pattern[i] = (n % 2 != 0) ? 1 : -1;
    }
    return pattern;
}

// Luma of every pixel, limited and rounded to whole values; for 24 bits also
// the chroma planes when the caller wants them (the embedder does).
void ConvertIn(const Params& p, const Picture& pic, float* y, float* cb, float* cr)
{
    const std::size_t count = pic.Count();
    if (pic.gray) {
        for (std::size_t i = 0; i < count; ++i)
            y[i] = Clamp(static_cast<float>(pic.bytes[i]), p.low, p.high);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* px = pic.bytes + 3 * i;
        const float p0 = Clamp(px[0], p.low, p.high);
        const float p1 = Clamp(px[1], p.low, p.high);
        const float p2 = Clamp(px[2], p.low, p.high);
        const float luma = Clamp(0.299f * p0 + 0.587f * p1 + 0.114f * p2, p.low, p.high);
        y[i] = static_cast<float>(Round(luma));
        if (cb) {
            cb[i] = 0.5f * p2 - (0.16874f * p0 + 0.33126f * p1);
            cr[i] = 0.5f * p0 - 0.41869f * p1 - 0.08131f * p2;
        }
    }
}

unsigned char ToByte(float v) { return static_cast<unsigned char>(Round(Clamp(v, 0.0f, 255.0f))); }

// Every pixel is rewritten, also those outside the block grid.
void ConvertOut(const Picture& pic, const float* y, const float* cb, const float* cr)
{
    const std::size_t count = pic.Count();
    if (pic.gray) {
        for (std::size_t i = 0; i < count; ++i)
            pic.bytes[i] = ToByte(y[i]);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        unsigned char* px = pic.bytes + 3 * i;
        px[0] = ToByte(y[i] + 1.402f * cr[i]);
        px[1] = ToByte(y[i] - 0.34414f * cb[i] - 0.71414f * cr[i]);
        px[2] = ToByte(y[i] + 1.772f * cb[i]);
    }
}

// A rectangle of the luma plane.
struct Region {
    float* y;
    std::size_t stride;
    int top, left, height, width;

    float Mean() const
    {
        float sum = 0.0f;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                sum += y[static_cast<std::size_t>(top + r) * stride + static_cast<std::size_t>(left + c)];
        return sum / static_cast<float>(height * width);
    }
    void Add(float delta) const
    {
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c)
                y[static_cast<std::size_t>(top + r) * stride + static_cast<std::size_t>(left + c)] += delta;
    }
};

struct BlockHalves {
    Region top, bottom;    // of the reference half
    Region data;           // the data half
    Region SubBlock(const Params& p, int bit) const
    {
        const int row = bit / p.subAcross, col = bit % p.subAcross;
        return {data.y, data.stride, data.top + row * p.subHeight, data.left + col * p.subWidth, p.subHeight,
                p.subWidth};
    }
};

BlockHalves Halves(const Params& p, float* y, std::size_t stride, int blockRow, int blockCol, signed char pattern)
{
    const int top = blockRow * p.blockHeight, left = blockCol * p.blockWidth;
    const int halfWidth = p.blockWidth / 2, halfHeight = p.blockHeight / 2;
    // Pattern +1: the left half is the reference, -1: the right half.
    const int refLeft = pattern > 0 ? left : left + halfWidth;
    const int dataLeft = pattern > 0 ? left + halfWidth : left;
    return {{y, stride, top, refLeft, halfHeight, halfWidth},
            {y, stride, top + halfHeight, refLeft, p.blockHeight - halfHeight, halfWidth},
            {y, stride, top, dataLeft, p.blockHeight, halfWidth}};
}

void EmbedBlock(const Params& p, const BlockHalves& h)
{
    // Set the reference means to whole multiples of the mean step.
    const float mT = h.top.Mean(), mB = h.bottom.Mean();
    const float b = static_cast<float>(Round(mT / p.meanStep)) * p.meanStep;
    const float a = static_cast<float>(Round(mB / p.meanStep)) * p.meanStep;
    h.top.Add(-(mT - b));
    h.bottom.Add(-(mB - a));

    // Differential code of the difference's eight low bits.
    const int d = Round(Abs(b - a));
    const int bits = p.subAcross * p.subDown;
    for (int i = 0; i < bits; ++i) {
        const int di = (d >> i) & 1;
        const int bit = i == 0 ? di : (((d >> (i - 1)) & 1) ^ di);
        const Region sub = h.SubBlock(p, i);
        const float m = sub.Mean();
        const int q = Round(m / p.bitStep);
        const float e = m - p.bitStep * static_cast<float>(q);
        if ((q & 1) == bit)
            sub.Add(-e);
        else
            sub.Add(e >= 0.0f ? p.bitStep - e : -p.bitStep - e);
    }
}

bool BlockMatches(const Params& p, const BlockHalves& h)
{
    const float measured = Abs(h.top.Mean() - h.bottom.Mean());
    const int bits = p.subAcross * p.subDown;
    int stored = 0, previous = 0;
    for (int i = 0; i < bits; ++i) {
        const int r = Round(h.SubBlock(p, i).Mean() / p.bitStep) & 1;
        const int di = i == 0 ? r : (r ^ previous);
        stored |= di << i;
        previous = di;
    }
    return Abs(static_cast<float>(stored) - measured) < p.tolerance;
}

void MarkBlock(const Params& p, const Picture& pic, int blockRow, int blockCol)
{
    for (int r = 0; r < p.blockHeight; ++r) {
        const std::size_t row = static_cast<std::size_t>(blockRow * p.blockHeight + r) * static_cast<std::size_t>(pic.width);
        for (int c = 0; c < p.blockWidth; ++c) {
            const std::size_t i = row + static_cast<std::size_t>(blockCol * p.blockWidth + c);
            if (pic.gray) {
                pic.bytes[i] = 255;
                continue;
            }
            unsigned char* px = pic.bytes + 3 * i;
            px[0] = 255;
            px[1] = px[1] > 50 ? static_cast<unsigned char>(px[1] - 50) : 0;
            px[2] = px[2] > 50 ? static_cast<unsigned char>(px[2] - 50) : 0;
        }
    }
}

struct Score {
    int matching = 0, altered = 0;
    bool ok = true;   // false: out of memory
};

Score Verify(const Params& p, const Picture& pic, bool mark, unsigned char* map = nullptr, int mapSize = 0)
{
    Score score;
    const int down = pic.height / p.blockHeight, across = pic.width / p.blockWidth;
    if (down == 0 || across == 0)
        return score;
    auto* y = static_cast<float*>(std::malloc(pic.Count() * sizeof(float)));
    signed char* pattern = MakePattern(p, down * across);
    if (!y || !pattern) {
        std::free(y);
        std::free(pattern);
        score.ok = false;
        return score;
    }
    ConvertIn(p, pic, y, nullptr, nullptr);
    for (int br = 0; br < down; ++br)
        for (int bc = 0; bc < across; ++bc) {
            const int index = br * across + bc;
            const bool matches = BlockMatches(p, Halves(p, y, static_cast<std::size_t>(pic.width), br, bc, pattern[index]));
            if (map && index < mapSize)
                map[index] = matches ? 0 : 1;
            if (matches) {
                ++score.matching;
            } else {
                ++score.altered;
                if (mark)
                    MarkBlock(p, pic, br, bc);
            }
        }
    std::free(y);
    std::free(pattern);
    return score;
}

bool Valid(const unsigned char* pixels, int height, int width) { return pixels && height > 0 && width > 0; }

} // namespace

extern "C" STAMPEL_API int DVRWMEmbed(unsigned char* pixels, int height, int width, int bitsPerPixel)
{
    if (!Valid(pixels, height, width))
        return 0;
    const Params p;
    const Picture pic{pixels, height, width, bitsPerPixel == 8};

    // The verifier only reads the picture here, so nothing needs restoring.
    const Score before = Verify(p, pic, false);
    if (!before.ok)
        return 0;
    if (before.matching - before.altered > 0)
        return -1;

    const std::size_t count = pic.Count();
    auto* y = static_cast<float*>(std::malloc(count * sizeof(float)));
    float* cb = pic.gray ? nullptr : static_cast<float*>(std::malloc(count * sizeof(float)));
    float* cr = pic.gray ? nullptr : static_cast<float*>(std::malloc(count * sizeof(float)));
    const int down = height / p.blockHeight, across = width / p.blockWidth;
    signed char* pattern = MakePattern(p, down * across);
    if (!y || !pattern || (!pic.gray && (!cb || !cr))) {
        std::free(y);
        std::free(cb);
        std::free(cr);
        std::free(pattern);
        return 0;
    }
    ConvertIn(p, pic, y, cb, cr);
    for (int br = 0; br < down; ++br)
        for (int bc = 0; bc < across; ++bc)
            EmbedBlock(p, Halves(p, y, static_cast<std::size_t>(width), br, bc, pattern[br * across + bc]));
    ConvertOut(pic, y, cb, cr);
    std::free(y);
    std::free(cb);
    std::free(cr);
    std::free(pattern);
    return 1;
}

// The reporting verifiers read the picture's full range: the embedder may
// move a sub-block that sits at the input limit (pure black or white) just
// beyond it, and limiting again on reading would undo that move and report a
// fresh still as altered. The embedder's own check keeps the input range.
Params ReadingParams()
{
    Params p;
    p.low = 0.0f;
    p.high = 255.0f;
    return p;
}

extern "C" STAMPEL_API int DVRWMVerify(unsigned char* pixels, int height, int width, int bitsPerPixel, int markAltered,
                                       int* matchingBlocks, int* alteredBlocks)
{
    Score score;
    if (Valid(pixels, height, width))
        score = Verify(ReadingParams(), Picture{pixels, height, width, bitsPerPixel == 8}, markAltered != 0);
    if (matchingBlocks)
        *matchingBlocks = score.matching;
    if (alteredBlocks)
        *alteredBlocks = score.altered;
    return score.matching - score.altered;
}

extern "C" STAMPEL_API int DVRWMVerifyBlocks(const unsigned char* pixels, int height, int width, int bitsPerPixel,
                                             unsigned char* blockMap, int blockMapSize)
{
    if (!Valid(pixels, height, width))
        return 0;
    // Without marking the picture is only read.
    const Picture pic{const_cast<unsigned char*>(pixels), height, width, bitsPerPixel == 8};
    const Score score = Verify(ReadingParams(), pic, false, blockMap, blockMapSize);
    return score.matching - score.altered;
}

STAMPEL_API int nStampel = 0;

STAMPEL_API int fnStampel() { return 42; }

CStampel::CStampel() = default;

CStampel& CStampel::operator=(const CStampel&) = default;
