#pragma once
// One skin set as it lies on disk: the descriptor "rsc/<name>.dsc" with its
// item records and the image container chosen for the language. This half
// knows nothing of windows; CSkin puts its items on screen.
//
// Descriptor: a 4-byte count N, then item records for k = 0 to N inclusive
// (N + 1 records); each is stored under its id, a later record replacing an
// earlier one with the same id; records the file does not hold add nothing.
// Both files are only ever read.

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "skin/SkinImage.h"
#include "skin/SkinItem.h"

namespace orvel {

struct SkinPoint {
    int x = 0;
    int y = 0;
    bool operator==(const SkinPoint&) const = default;
};

// An outline longer than this is taken as damage: the window stays rectangular.
inline constexpr int kMaxOutlinePoints = 4096;

class CSkinSet {
public:
    using ItemMap = std::unordered_map<std::int32_t, SkinItem>;

    // Loads set name from folder/rsc. A missing, short or damaged descriptor
    // gives an empty set and false, with the reason in Diagnostic(); a
    // missing container keeps the items and is reported there too.
    bool Load(const std::string& folder, const std::string& name, int languageIndex);

    // The items of descriptor bytes; complete is false when the bytes end
    // inside a record or before the count (the part read is kept).
    static ItemMap ParseDescriptor(std::span<const std::uint8_t> bytes, bool& complete);

    // The container suffix of a language index: "_kr.chk", "_ch.chk",
    // "_pt.chk", or ".chk" for the default (2) and Japanese (3).
    static const char* ContainerSuffix(int languageIndex);

    const SkinItem* Find(std::int32_t id) const;
    std::size_t Count() const { return m_items.size(); }
    const ItemMap& Items() const { return m_items; }

    // Fields 2 to 5 of a kind-20 item, else four times -1.
    SkinRect Rectangle(std::int32_t id) const;

    // The polygon outline of a window item: field 10 points, gathered along
    // the chain of point items that starts at the id in field 11. Empty when
    // the window stays rectangular (fewer than 3 points, or a missing first
    // point item).
    std::vector<SkinPoint> OutlinePoints(const SkinItem& owner) const;

    // The item's picture, read from the container (only for items whose image
    // flag is set). False with a reason otherwise.
    bool ReadImage(const SkinItem& item, SkinImage& out, std::string& why) const;
    // The same as stored, for a caller that converts into its own memory.
    bool ReadBitmap(const SkinItem& item, ContainerBitmap& out, std::string& why) const;

    const std::string& Name() const { return m_name; }
    const std::string& DescriptorPath() const { return m_descriptorPath; }
    const std::string& ContainerPath() const { return m_containerPath; }
    int LanguageIndex() const { return m_languageIndex; }
    const std::string& Diagnostic() const { return m_diagnostic; }

private:
    std::string m_name;
    std::string m_descriptorPath;
    std::string m_containerPath;
    int m_languageIndex = 2;
    std::string m_diagnostic;
    ItemMap m_items;
};

} // namespace orvel
