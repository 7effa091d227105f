/*
 * Reads one skin set from disk. Load builds the descriptor and container paths, reads no more of
 * the descriptor than its count calls for, and parses the bytes into items keyed by id. The
 * container is opened only to check that it exists. The other methods then look items up in that
 * map: Rectangle for point items, OutlinePoints by following point-item links, and ReadBitmap and
 * ReadImage to fetch pictures from the container at each item's offset.
 */
#include "skin/CSkinSet.h"

#include <algorithm>
#include <filesystem>

#include "base/ByteReader.h"
#include "data/CReadOnlyFile.h"

namespace orvel {

namespace {

// Reads twelve signed 32-bit fields at 4-byte steps from at. The caller has already checked that a
// whole record lies there.
SkinItem ParseItem(const ByteReader& r, std::size_t at)
{
    SkinItem item;
    item.id = r.S32(at + 0);
    item.kind = r.S32(at + 4);
    item.left = r.S32(at + 8);
    item.top = r.S32(at + 12);
    item.right = r.S32(at + 16);
    item.bottom = r.S32(at + 20);
    item.paramA = r.S32(at + 24);
    item.imageFlag = r.S32(at + 28);
    item.imageOffset = r.S32(at + 32);
    item.visible = r.S32(at + 36);
    item.paramB = r.S32(at + 40);
    item.paramC = r.S32(at + 44);
    return item;
}

// The container for the language: the localised one only when the folder
// lists an entry of exactly that name (letter case included, also on file
// systems that ignore it), else the default one.
std::string ChooseContainer(const std::string& rsc, const std::string& name, int languageIndex)
{
    const std::string fallback = rsc + "/" + name + ".chk";
    const std::string wanted = name + CSkinSet::ContainerSuffix(languageIndex);
    // Languages whose suffix is plain ".chk" need no folder scan.
    if (wanted == name + ".chk")
        return fallback;
    std::error_code ec;
    // The error_code form means a missing or unreadable folder only ends the loop, with no
    // exception, and the default container is used.
    for (std::filesystem::directory_iterator it(rsc, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string() == wanted)
            return rsc + "/" + wanted;
    return fallback;
}

} // namespace

const char* CSkinSet::ContainerSuffix(int languageIndex)
{
    switch (languageIndex) {
    case 0: return "_kr.chk";
    case 1: return "_ch.chk";
    case 4: return "_pt.chk";
    default: return ".chk";
    }
}

CSkinSet::ItemMap CSkinSet::ParseDescriptor(std::span<const std::uint8_t> bytes, bool& complete)
{
    ItemMap items;
    const ByteReader r(bytes);
    // Fewer than 4 bytes means there is no count, so the result is empty and incomplete.
    complete = r.Has(0, 4);
    if (!complete)
        return items;
    // Computed in 64 bits so a count of 0xFFFFFFFF gives 2^32 records rather than wrapping to
    // zero.
    const std::uint64_t records = std::uint64_t{r.U32(0)} + 1;
    for (std::uint64_t k = 0; k < records; ++k) {
        const std::uint64_t at = 4 + k * SkinItem::kSize;
        // Records past the end of the bytes are simply left out; complete stays true.
        if (at >= bytes.size())
            break;   // the end of the file: nothing more to add
        if (!r.Has(static_cast<std::size_t>(at), SkinItem::kSize)) {
            complete = false;   // a record cut short
            break;
        }
        const SkinItem item = ParseItem(r, static_cast<std::size_t>(at));
        // A later record with the same id overwrites the earlier one.
        items[item.id] = item;
    }
    return items;
}

bool CSkinSet::Load(const std::string& folder, const std::string& name, int languageIndex)
{
    m_name = name;
    m_languageIndex = languageIndex;
    // Cleared first, so a failed load leaves no items from an earlier set.
    m_items.clear();
    m_diagnostic.clear();
    const std::string rsc = folder + "/rsc";
    m_descriptorPath = rsc + "/" + name + ".dsc";
    m_containerPath = ChooseContainer(rsc, name, languageIndex);

    CReadOnlyFile file(m_descriptorPath);
    if (!file.IsOpen()) {
        m_diagnostic = "cannot open " + m_descriptorPath;
        return false;
    }
    std::uint8_t countBytes[4];
    if (!file.ReadExact(0, countBytes)) {
        m_diagnostic = m_descriptorPath + " holds no item count";
        return false;
    }
    // Never more than the file holds, however large the count.
    const std::uint64_t wanted = 4 + (std::uint64_t{ByteReader(countBytes).U32(0)} + 1) * SkinItem::kSize;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(wanted, file.Size())));
    // The buffer is cut to the bytes actually read, so a short read shows up as a cut record.
    bytes.resize(file.ReadAt(0, bytes));
    bool complete = false;
    m_items = ParseDescriptor(bytes, complete);
    if (!complete) {
        m_items.clear();
        m_diagnostic = m_descriptorPath + " ends inside an item record";
        return false;
    }
    // The items stand without their pictures: controls then draw their captions.
    if (!CReadOnlyFile(m_containerPath).IsOpen())
        m_diagnostic = "cannot open " + m_containerPath;
    return true;
}

const SkinItem* CSkinSet::Find(std::int32_t id) const
{
    const auto it = m_items.find(id);
    // The pointer refers into the map, so the next Load, which clears the map, invalidates it.
    return it == m_items.end() ? nullptr : &it->second;
}

SkinRect CSkinSet::Rectangle(std::int32_t id) const
{
    const SkinItem* item = Find(id);
    if (!item || item->kind != kPointKind)
        return kNoRect;
    return {item->left, item->top, item->right, item->bottom};
}

std::vector<SkinPoint> CSkinSet::OutlinePoints(const SkinItem& owner) const
{
    const int n = owner.paramB;
    if (n < 3 || n > kMaxOutlinePoints)
        return {};
    const SkinItem* point = Find(owner.paramC);
    if (!point)
        return {};
    std::vector<SkinPoint> points;
    const std::size_t wanted = static_cast<std::size_t>(n);
    // Each point item can supply two points (its second pair when its paramB is 2), so (n + 1) / 2
    // visits are enough. Example: n = 5 with every item giving two points collects 2 + 2 + 1,
    // because the last second point is skipped once five are held.
    const int visits = (n + 1) / 2;
    for (int v = 0; v < visits && points.size() < wanted; ++v) {
        if (v > 0) {
            // A missing link: the last point item found stands in for it.
            if (const SkinItem* next = Find(point->paramC))
                point = next;
        }
        points.push_back({point->left, point->top});
        if (point->paramB == 2 && points.size() < wanted)
            points.push_back({point->right, point->bottom});
    }
    if (points.size() < 3)
        return {};
    return points;
}

bool CSkinSet::ReadBitmap(const SkinItem& item, ContainerBitmap& out, std::string& why) const
{
    // Only a positive flag together with a non-negative offset leads to a read from the container.
    if (item.imageFlag <= 0 || item.imageOffset < 0) {
        why = "item " + std::to_string(item.id) + " has no image";
        return false;
    }
    return ReadContainerBitmap(m_containerPath, static_cast<std::uint64_t>(item.imageOffset), out, why);
}

bool CSkinSet::ReadImage(const SkinItem& item, SkinImage& out, std::string& why) const
{
    ContainerBitmap bitmap;
    return ReadBitmap(item, bitmap, why) && DecodeContainerPixels(bitmap.header, bitmap.Pixels(), out, why);
}

} // namespace orvel
