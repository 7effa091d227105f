#pragma once
// Compiles our skin's source (sets/*.layout, icons/*.svg, words/*.txt) into
// the files the viewer reads: rsc/<set>.dsc and rsc/<set>.chk, plus
// rsc/<set>_kr.chk, _ch.chk and _pt.chk for every set whose pictures carry
// words, the logo picture "logo.bmp" and the idle picture "ZivuRuza.bmp".
// A localised container holds the same pictures at the same offsets as the
// default one, with the words translated.

#include <string>
#include <vector>

#include "tools/skinbuilder/CSkinArtist.h"
#include "tools/skinbuilder/SkinLayout.h"

namespace orvel::skinbuilder {

inline constexpr int kLogoWidth = 248;
inline constexpr int kLogoHeight = 40;
inline constexpr int kIdleWidth = 320;
inline constexpr int kIdleHeight = 240;

class CSkinBuilder {
public:
    explicit CSkinBuilder(std::string sourceFolder);

    // Reads and checks every layout file and word list; false with the first
    // error ("file:line: message").
    bool Load(std::string& error);
    // Writes the data files into outFolder (and its "rsc" folder); with a
    // preview folder also one PNG per set and language showing the set laid out.
    bool Write(const std::string& outFolder, const std::string& previewFolder, std::string& error) const;

    const std::vector<LayoutSet>& Sets() const { return m_sets; }

private:
    struct Language {
        std::string suffix;   // "" for the default container
        WordList words;
    };

    bool WriteSet(const LayoutSet& set, const std::string& rsc, const std::string& previewFolder, std::string& error) const;

    std::string m_source;
    CSkinArtist m_artist;
    std::vector<LayoutSet> m_sets;
    std::vector<Language> m_languages;
};

} // namespace orvel::skinbuilder
