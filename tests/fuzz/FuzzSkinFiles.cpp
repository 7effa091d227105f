// The skin set readers on arbitrary bytes: the input serves as a set's
// descriptor and as its image container, read through the files as the
// viewer reads them; every item is asked for its rectangle, its outline and
// its picture.

#include <cstdint>
#include <filesystem>
#include <string>

#include "skin/CSkinSet.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

// A folder of this process with an "rsc" folder in it.
const std::string& Folder()
{
    static const std::string& folder = []() -> const std::string& {
        const std::string& f = orvel::fuzz::ProcessFolder("fuzz-skin-");
        std::filesystem::create_directories(f + "/rsc");
        return f;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    orvel::fuzz::WriteInput(Folder() + "/rsc/Data01.dsc", data, size);
    orvel::fuzz::WriteInput(Folder() + "/rsc/Data01.chk", data, size);
    orvel::CSkinSet set;
    set.Load(Folder(), "Data01", 2);
    for (const auto& [id, item] : set.Items()) {
        static_cast<void>(set.Rectangle(id));
        static_cast<void>(set.OutlinePoints(item));
        orvel::SkinImage image;
        std::string why;
        static_cast<void>(set.ReadImage(item, image, why));
    }
    // The same bytes as a container in memory, at offsets the input names.
    if (size >= 4) {
        const std::uint64_t offset = (std::uint64_t{data[0]} | (std::uint64_t{data[1]} << 8)) % (size + 1);
        orvel::SkinImage image;
        std::string why;
        static_cast<void>(orvel::DecodeContainerImage({data, size}, offset, image, why));
        static_cast<void>(orvel::DecodeContainerImage({data, size}, 0, image, why));
    }
    return 0;
}
