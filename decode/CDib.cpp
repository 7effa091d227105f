/*
 * Holds a BMP picture as two byte buffers: the info header with its colour table, and the pixel
 * bytes. A decoded palette is built from the colour table. Load fills the buffers from a file or
 * from bytes, and Create makes a blank 8- or 24-bit picture; both end by building the palette.
 * Serialize and Store rebuild a file with the pixels placed right after the header and table.
 */
#include "decode/CDib.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace orvel {

namespace {

// Room after the header for a full 8-bit colour table even when the pixel
// offset claims less: 1,024 - 14.
constexpr std::size_t kInfoSlack = 1010;

// Lets unique_ptr close the file on every early return.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

void CDib::Free()
{
    m_info.clear();
    m_bits.clear();
    m_palette.clear();
}

bool CDib::Load(const std::string& path)
{
    Free();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return Load(file);
}

bool CDib::Load(std::span<const std::uint8_t> file)
{
    Free();
    const ByteReader r(file);
    // Requires the whole file header and the 'BM' signature.
    if (!r.Has(0, kFileHeaderSize) || file[0] != 'B' || file[1] != 'M')
        return false;
    const std::uint32_t pixelOffset = r.U32(10);
    if (pixelOffset < kFileHeaderSize || pixelOffset > file.size())
        return false;   // the reads of header or pixels would come up short

    // The info buffer is zero-filled and has slack past the pixel offset. A header whose colour
    // table reaches beyond that offset then reads zeros rather than running past the buffer.
    std::vector<std::uint8_t> info(std::size_t{pixelOffset} + kInfoSlack, 0);
    std::copy(file.begin() + kFileHeaderSize, file.begin() + pixelOffset, info.begin());
    const BitmapInfoHeader h = BitmapInfoHeader::Parse(info);
    // Rejects a header too small for the parsed layout, or one whose colour table would not fit in
    // the buffer.
    if (h.biSize < BitmapInfoHeader::kSize || h.biSize > info.size() ||
        h.ColorTableSize() > info.size() - h.biSize)
        return false;   // not our header layout, or a damaged colour-table size

    m_info = std::move(info);
    m_bits.assign(file.begin() + pixelOffset, file.end());
    // A colour table too short for its palette leaves the object empty and reports failure.
    if (!MakePalette()) {
        Free();
        return false;
    }
    return true;
}

bool CDib::MakePalette()
{
    m_palette.clear();
    const BitmapInfoHeader h = Header();
    std::uint64_t count = h.biClrUsed;
    if (count == 0)
        count = h.biBitCount == 1 ? 2 : h.biBitCount == 4 ? 16 : h.biBitCount == 8 ? 256 : 0;
    if (count == 0)
        return true;   // deeper pictures have no palette
    const std::span<const std::uint8_t> table(m_info.data() + h.biSize, m_info.size() - h.biSize);
    // Each entry takes 4 bytes, so a shorter table fails instead of reading past the buffer.
    if (count > table.size() / 4)
        return false;
    m_palette.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        m_palette[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i], 0};
    return true;
}

BitmapInfoHeader CDib::Header() const
{
    // An info buffer too short for the header parses as a default header.
    return m_info.size() >= BitmapInfoHeader::kSize ? BitmapInfoHeader::Parse(m_info) : BitmapInfoHeader{};
}

std::span<const std::uint8_t> CDib::ColorTable() const
{
    if (IsEmpty())
        return {};
    const BitmapInfoHeader h = Header();
    return {m_info.data() + h.biSize, static_cast<std::size_t>(h.ColorTableSize())};
}

bool CDib::HasAllPixels() const
{
    if (IsEmpty())
        return false;
    const BitmapInfoHeader h = Header();
    // For run-length compressed pictures (1 and 2) the stored image size counts. Otherwise the
    // need is the row size times the rows.
    const std::uint64_t need =
        (h.biCompression == 1 || h.biCompression == 2) ? h.biSizeImage : h.RowSize() * h.Rows();
    return need <= m_bits.size();
}

std::vector<std::uint8_t> CDib::Serialize()
{
    if (IsEmpty())
        return {};
    BitmapInfoHeader h = Header();
    std::uint64_t image = h.biSizeImage;
    // Uncompressed pictures have their size recomputed, so a wrong stored biSizeImage does not
    // matter.
    if (h.biCompression != 1 && h.biCompression != 2)
        image = h.RowSize() * h.Rows();
    const std::uint64_t headerAndTable = std::uint64_t{h.biSize} + h.ColorTableSize();
    const std::uint64_t fileSize = kFileHeaderSize + headerAndTable + image;
    // Gives an empty result when the pixels are too short or the file would not fit BMP's 32-bit
    // size field.
    if (image > m_bits.size() || fileSize > UINT32_MAX)
        return {};
    // Writes the recomputed image size back into the held header as well, which is why Serialize
    // is not const.
    h.biSizeImage = static_cast<std::uint32_t>(image);
    h.Store(m_info.data());

    std::vector<std::uint8_t> out(static_cast<std::size_t>(fileSize));
    out[0] = 'B';
    out[1] = 'M';
    PutU32(&out[2], static_cast<std::uint32_t>(fileSize));
    // Any gap the loaded file had between colour table and pixels is dropped: pixels follow the
    // table directly.
    PutU32(&out[10], static_cast<std::uint32_t>(kFileHeaderSize + headerAndTable));
    std::copy_n(m_info.begin(), headerAndTable, out.begin() + kFileHeaderSize);
    std::copy_n(m_bits.begin(), image, out.begin() + static_cast<std::ptrdiff_t>(kFileHeaderSize + headerAndTable));
    return out;
}

// Returns the byte count written, or 0 for an empty picture or any failed open, write or close.
std::size_t CDib::Store(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = Serialize();
    if (bytes.empty())
        return 0;
    // "wb" truncates: a rewrite over a longer file leaves no stale tail.
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return 0;
    // Errors of a buffered write can first appear at fclose. Releasing the pointer keeps the
    // deleter from closing the file a second time.
    if (std::fclose(f.release()) != 0)
        return 0;
    return bytes.size();
}

bool CDib::Create(int width, int height, int bitCount)
{
    Free();
    if (width <= 0 || height <= 0 || (bitCount != 8 && bitCount != 24))
        return false;
    BitmapInfoHeader h;
    h.biWidth = width;
    h.biHeight = height;
    h.biBitCount = static_cast<std::uint16_t>(bitCount);
    h.biSizeImage = 0;
    const std::uint64_t image = h.RowSize() * h.Rows();
    // A picture too large for the 32-bit image size field is refused.
    if (image > UINT32_MAX)
        return false;
    h.biSizeImage = static_cast<std::uint32_t>(image);
    // Unlike Load, the info buffer here is exactly header plus colour table, with no slack.
    m_info.assign(BitmapInfoHeader::kSize + h.ColorTableSize(), 0);
    h.Store(m_info.data());
    // Fills the colour table as a grey ramp: entry i gets the value i in each of its three colour
    // bytes.
    for (std::size_t i = 0; i < h.ColorTableSize() / 4; ++i)
        for (std::size_t c = 0; c < 3; ++c)
            m_info[BitmapInfoHeader::kSize + 4 * i + c] = static_cast<std::uint8_t>(i);
    // The new picture's pixels start as zeros.
    m_bits.assign(static_cast<std::size_t>(image), 0);
    return MakePalette();
}

} // namespace orvel
