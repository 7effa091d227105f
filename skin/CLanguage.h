#pragma once
// The language of the interface: an index taken afresh from the user's locale
// at every use, the language file it names, and text lookups with English
// defaults. The same index picks the skin's localised image containers.
//
//   index 0  Korean              vexlang_kr.ini
//   index 1  Chinese             vexlang_ch.ini
//   index 2  any other language  vexlang.ini
//   index 3  Japanese            vexlang_jp.ini   (default skin images)
//   index 4  Portuguese          vexlang_pt.ini

#include <string>
#include <string_view>

#include "skin/LanguageKeys.h"

namespace orvel {

// At most this many characters of a value are used.
inline constexpr std::size_t kLanguageValueLength = 499;

class CLanguage {
public:
    // The four-digit language identifier of a POSIX locale name such as
    // "ko_KR.UTF-8" or "pt_BR": the identifiers the index table knows, and
    // "0409" (English) for every other locale.
    static std::string IdentifierOfLocale(std::string_view locale);
    // The locale of texts: LC_ALL, else LC_MESSAGES, else LANG.
    static std::string UserLocale();
    static int IndexOfIdentifier(std::string_view identifier);
    static int LanguageIndex();

    static const char* FileName(int index);
    // The language file of the current index, found in the data directory
    // (then the XDG data folders); empty when there is none.
    static std::string FilePath();

    // The value of key in section, or def when the file, section or key is
    // missing; cut to kLanguageValueLength characters.
    static std::string Text(std::string_view section, std::string_view key, std::string_view def);
    static std::string Text(const LanguageKey& k) { return Text(k.section, k.key, k.def); }
    // The same with an empty default (message texts).
    static std::string GetLanguageText(std::string_view section, std::string_view key)
    {
        return Text(section, key, {});
    }
};

} // namespace orvel
