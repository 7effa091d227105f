/*
 * Encodes the builder's output formats: the item descriptor, a run of signed 32-bit fields after a
 * 32-bit header, and uncompressed bitmap files. It also writes a whole buffer to a file.
 * Multi-byte values are stored through PutU16, PutU32 and PutS32.
 */
#include "tools/skinbuilder/SkinFiles.h"

#include <cstdio>

#include "base/BitmapInfoHeader.h"
#include "base/ByteReader.h"
#include "skin/SkinImage.h"

namespace orvel::skinbuilder {

std::vector<std::uint8_t> EncodeDescriptor(const std::vector<SkinItem>& items)
{
    // The header holds the item count minus one, so 5 items write 4. An empty list writes 0, the
    // same as a single item.
    return EncodeDescriptor(items, items.empty() ? 0 : static_cast<std::uint32_t>(items.size() - 1));
}

std::vector<std::uint8_t> EncodeDescriptor(const std::vector<SkinItem>& items, std::uint32_t count)
{
    std::vector<std::uint8_t> bytes(4 + items.size() * SkinItem::kSize);
    PutU32(bytes.data(), count);
    std::uint8_t* p = bytes.data() + 4;
    for (const SkinItem& item : items) {
        // Each item is written as twelve fields in this fixed order. The buffer itself is sized
        // from SkinItem::kSize.
        const std::int32_t fields[12] = {item.id,      item.kind,      item.left,      item.top,
                                         item.right,   item.bottom,    item.paramA,    item.imageFlag,
                                         item.imageOffset, item.visible, item.paramB,  item.paramC};
        for (std::int32_t field : fields) {
            PutS32(p, field);
            p += 4;
        }
    }
    return bytes;
}

std::vector<std::uint8_t> EncodeBitmapFile(int width, int height, int bitCount, const std::vector<std::uint32_t>& pixels)
{
    BitmapInfoHeader info;
    info.biWidth = width;
    info.biHeight = height;
    info.biBitCount = static_cast<std::uint16_t>(bitCount);
    const std::size_t rowSize = static_cast<std::size_t>(info.RowSize());
    info.biSizeImage = static_cast<std::uint32_t>(rowSize * static_cast<std::size_t>(height));
    // The file header comes first: signature BM, the file size at byte 2 and the pixel data offset
    // at byte 10. The info header follows it. Row padding bytes stay zero from the initial fill.
    const std::size_t size = kContainerHeadersSize + info.biSizeImage;
    std::vector<std::uint8_t> bytes(size, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutU32(bytes.data() + 2, static_cast<std::uint32_t>(size));
    PutU32(bytes.data() + 10, static_cast<std::uint32_t>(kContainerHeadersSize));
    info.Store(bytes.data() + kBitmapFileHeaderSize);
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up, as a positive height requires, so picture row 0 is written
        // last.
        std::uint8_t* row = bytes.data() + kContainerHeadersSize + static_cast<std::size_t>(height - 1 - y) * rowSize;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t v = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
            const std::uint8_t r = static_cast<std::uint8_t>(v >> 16), g = static_cast<std::uint8_t>(v >> 8),
                               b = static_cast<std::uint8_t>(v);
            switch (bitCount) {
            case 16:
                // The 16-bit form keeps the top 5 bits of each channel in 5-5-5 order. For
                // example, r 255, g 128, b 0 gives 0x7E00.
                PutU16(row + 2 * x, static_cast<std::uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)));
                break;
            case 24:
                row[3 * x] = b;
                row[3 * x + 1] = g;
                row[3 * x + 2] = r;
                break;
            // 32 bits and any other depth write blue, green and red, and leave the fourth byte
            // zero.
            default:
                row[4 * x] = b;
                row[4 * x + 1] = g;
                row[4 * x + 2] = r;
                break;
            }
        }
    }
    return bytes;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes, std::string& error)
{
    // The file is closed even when the write fails. A failing close also counts as failure.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file)
        ok = std::fclose(file) == 0 && ok;
    if (!ok)
        error = "cannot write " + path;
    return ok;
}

} // namespace orvel::skinbuilder
