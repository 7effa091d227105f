#pragma once
// Hand-made skin sets for tests: a data folder with "rsc/<set>.dsc" and
// image containers written with the skin builder's writers.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "skin/SkinItem.h"
#include "tools/skinbuilder/SkinFiles.h"

namespace orvel::test {

// A picture of one colour.
inline std::vector<std::uint32_t> Solid(int width, int height, std::uint32_t colour)
{
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), colour);
}

inline SkinItem Item(int id, int kind, int left, int top, int right, int bottom)
{
    SkinItem item;
    item.id = id;
    item.kind = kind;
    item.left = left;
    item.top = top;
    item.right = right;
    item.bottom = bottom;
    item.visible = 1;
    return item;
}

inline SkinItem PointItem(int id, int x1, int y1, int x2, int y2, bool two, int next)
{
    SkinItem item = Item(id, kPointKind, x1, y1, x2, y2);
    item.paramB = two ? 2 : 1;
    item.paramC = next;
    return item;
}

// Builds an image container: each picture appended, its offset noted.
class ContainerMaker {
public:
    // Returns the offset the picture starts at.
    std::int32_t Add(int width, int height, int bitCount, const std::vector<std::uint32_t>& pixels)
    {
        const auto offset = static_cast<std::int32_t>(m_bytes.size());
        const std::vector<std::uint8_t> bitmap = skinbuilder::EncodeBitmapFile(width, height, bitCount, pixels);
        m_bytes.insert(m_bytes.end(), bitmap.begin(), bitmap.end());
        return offset;
    }
    // Gives item the picture (image flag set).
    void AddTo(SkinItem& item, int width, int height, int bitCount, const std::vector<std::uint32_t>& pixels)
    {
        item.imageFlag = 1;
        item.imageOffset = Add(width, height, bitCount, pixels);
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

inline void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::string error;
    ASSERT_TRUE(skinbuilder::WriteBytes(path.string(), bytes, error)) << error;
}

// Writes set name into folder/rsc: its descriptor and its default container.
inline void WriteSkinSet(const std::filesystem::path& folder, const std::string& name, const std::vector<SkinItem>& items,
                         const ContainerMaker& container)
{
    WriteFile(folder / "rsc" / (name + ".dsc"), skinbuilder::EncodeDescriptor(items));
    WriteFile(folder / "rsc" / (name + ".chk"), container.Bytes());
}

} // namespace orvel::test
