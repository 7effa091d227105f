/*
 * Finds the user's interface text in a language file chosen from the locale environment variables.
 * UserLocale reads the environment, IdentifierOfLocale turns its language and territory into an
 * identifier string, IndexOfIdentifier maps that to an index, and FileName to a file found by
 * CResourceDir. Text looks a key up through a single cached parse shared by all callers under a
 * mutex, then cuts the value to kLanguageValueLength characters.
 */
#include "skin/CLanguage.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "data/CPrivateProfile.h"
#include "skin/CResourceDir.h"

namespace orvel {

namespace {

// A value read whole; the cut to kLanguageValueLength characters follows.
constexpr std::size_t kReadAll = 1 << 20;

// A look-up in the parsed language file, which is kept while the file stays
// the same, so that a panel's dozen look-ups read it once.
std::string LookUp(const std::string& path, std::string_view section, std::string_view key, std::string_view def)
{
    static std::mutex mutex;
    static std::string cachedPath;
    static std::filesystem::file_time_type cachedTime;
    static std::uintmax_t cachedSize = 0;
    static CPrivateProfile cached;
    std::error_code ec;
    // The file is queried before the lock is taken, so only the cache itself is serialised.
    const auto time = std::filesystem::last_write_time(path, ec);
    const auto size = std::filesystem::file_size(path, ec);
    const std::lock_guard lock(mutex);
    // The cache is reloaded when the path, write time or size differs, or ec is set.
    if (ec || path != cachedPath || time != cachedTime || size != cachedSize) {
        cached = CPrivateProfile::Load(path);
        // With ec set the path is cleared, so the following call loads the file again.
        cachedPath = ec ? std::string() : path;
        cachedTime = time;
        cachedSize = size;
    }
    // The default also goes through the cut in Text.
    return cached.GetString(section, key, def, kReadAll);
}

// The first count characters of UTF-8 text (a broken sequence counts as one
// byte a character).
std::string CutCharacters(std::string text, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < text.size(); ++n) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        // Example: for "aé" (0x61 0xC3 0xA9) and count 1 the cut keeps "a"; a stray continuation
        // byte counts as one.
        const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
        // The min keeps a truncated trailing sequence from running past the end.
        at = std::min(text.size(), at + length);
    }
    text.resize(at);
    return text;
}

} // namespace

std::string CLanguage::IdentifierOfLocale(std::string_view locale)
{
    // Example: "zh_TW.UTF-8" gives the name "zh_TW", language "zh" and territory "TW", so "0404".
    const std::size_t cut = locale.find_first_of(".@");
    const std::string_view name = locale.substr(0, cut);
    const std::size_t bar = name.find('_');
    const std::string_view language = name.substr(0, bar);
    const std::string_view territory = bar == std::string_view::npos ? std::string_view() : name.substr(bar + 1);
    if (language == "ko")
        return "0412";
    if (language == "ja")
        return "0411";
    if (language == "zh") {
        if (territory == "TW")
            return "0404";
        if (territory == "HK")
            return "0c04";
        if (territory == "SG")
            return "1004";
        if (territory == "MO")
            return "1404";
        return "0804";
    }
    if (language == "pt")
        return territory == "BR" ? "0416" : "0816";
    // Any other language, an empty locale included, falls here.
    return "0409";
}

std::string CLanguage::UserLocale()
{
    // The variables are checked in this order, and the first non-empty one wins.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return {};
}

int CLanguage::IndexOfIdentifier(std::string_view id)
{
    if (id == "0412")
        return 0;
    if (id == "0404" || id == "0804" || id == "0c04" || id == "1004")
        return 1;
    if (id == "0411")
        return 3;
    if (id == "0816" || id == "0416")
        return 4;
    // Identifiers not listed, "0409" among them, get index 2, the default file.
    return 2;
}

int CLanguage::LanguageIndex() { return IndexOfIdentifier(IdentifierOfLocale(UserLocale())); }

const char* CLanguage::FileName(int index)
{
    switch (index) {
    case 0: return "vexlang_kr.ini";
    case 1: return "vexlang_ch.ini";
    case 3: return "vexlang_jp.ini";
    case 4: return "vexlang_pt.ini";
    default: return "vexlang.ini";
    }
}

std::string CLanguage::FilePath() { return CResourceDir::FindDataFile(FileName(LanguageIndex())); }

std::string CLanguage::Text(std::string_view section, std::string_view key, std::string_view def)
{
    const std::string path = FilePath();
    // With no file found, the default text is returned, cut the same way.
    if (path.empty())
        return CutCharacters(std::string(def), kLanguageValueLength);
    return CutCharacters(LookUp(path, section, key, def), kLanguageValueLength);
}

} // namespace orvel
