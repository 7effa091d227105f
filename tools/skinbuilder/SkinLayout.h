#pragma once
// Our skin's source: one layout file per skin set, a readable text that the
// skin builder turns into the set's descriptor and image containers.
//
//   # a comment
//   set WIDTH HEIGHT [colour=#1b1f25] [behind=#121519]
//   KIND ID X Y W H [key=value ...]     an item (X, Y in the owner's client area)
//   point ID X1 Y1 [X2 Y2] [next=ID]    an outline point item (one or two points)
//   DECORATION PICTURE ...              drawn into a picture item's image
//
// Item kinds: picture (art=panel|band|rule|plain, caption=, strip= a title
// strip's height), window, button (icon=, glyph=layout:CODE|page:CxR, text=,
// label=, style=raised|flat|tab|danger, iconsize=, font=), label (colour=,
// font=, art=display|plain), combo (list=, sort=), picbox (click=), image
// (art=vtrack|knob|daytrack|daythumb|dayband), rect. Every item takes
// visible=0|1, outline=N@ID (a polygon outline of N points starting at point
// item ID), param= and paramc= (fields 10 and 11 as they are).
// Decorations: text PICTURE X Y W H "words" [align= size= colour= bold=
// literal=1 heading=1 (a section heading like a caption)], line PICTURE X1 Y1 X2 Y2 [colour=], well PICTURE X Y W H,
// icon PICTURE X Y SIZE NAME [colour=].
// Words (text=, caption=, text decorations) are translated for the localised
// containers unless marked literal (label= on buttons is always literal).

#include <map>
#include <string>
#include <vector>

#include "skin/SkinItem.h"

namespace orvel::skinbuilder {

struct LayoutItem {
    int line = 0;
    std::string kind;
    int id = 0;
    int x = 0, y = 0, w = 0, h = 0;   // a point item: (x, y) and (w, h) are its two points
    bool twoPoints = false;
    std::map<std::string, std::string> attrs;

    std::string Attr(const std::string& key, const std::string& def = {}) const
    {
        const auto it = attrs.find(key);
        return it == attrs.end() ? def : it->second;
    }
    int IntAttr(const std::string& key, int def) const;
    bool HasImage() const { return kind == "picture" || kind == "button" || kind == "label" || kind == "image"; }
};

struct LayoutDecoration {
    int line = 0;
    std::string kind;
    int picture = 0;
    int x = 0, y = 0, w = 0, h = 0;   // line: from (x, y) to (w, h); icon: size in w
    std::string text;                 // text: the words; icon: the icon name
    std::map<std::string, std::string> attrs;

    std::string Attr(const std::string& key, const std::string& def = {}) const
    {
        const auto it = attrs.find(key);
        return it == attrs.end() ? def : it->second;
    }
};

struct LayoutSet {
    std::string name;    // "Data09"
    std::string path;    // the layout file, for messages
    int width = 0;
    int height = 0;
    std::map<std::string, std::string> attrs;
    std::vector<LayoutItem> items;
    std::vector<LayoutDecoration> decorations;

    const LayoutItem* Find(int id) const;
    // The words the set's pictures carry, with the line that uses each.
    std::vector<std::pair<std::string, int>> Words() const;
};

// Parses a layout file's text; false with "path:line: message".
bool ParseLayout(const std::string& path, const std::string& name, const std::string& text, LayoutSet& out,
                 std::string& error);

// Checks what a set's parts say of each other: no duplicate id, every item
// and decoration inside the owner, outline points inside the window they
// outline, decorations on existing pictures, every icon named present
// (iconExists answers for a name: a readable icon file). False with "path:line: message".
template <typename IconExists>
bool CheckLayout(const LayoutSet& set, IconExists iconExists, std::string& error);

// Translations of the words on pictures: "English words = translation" lines.
struct WordList {
    std::string path;
    std::map<std::string, std::string> words;
};
bool ParseWords(const std::string& path, const std::string& text, WordList& out, std::string& error);

// The descriptor record of an item; the image offset is left for the caller,
// which knows where the item's picture lies in the container.
SkinItem ItemRecord(const LayoutItem& item);

// The parts of a "#rrggbb" colour; false when it is not one.
bool ParseColour(const std::string& text, int& r, int& g, int& b);

// Non-template core of CheckLayout: the icon names to look for, with lines.
bool CheckLayoutParts(const LayoutSet& set, std::vector<std::pair<std::string, int>>& icons, std::string& error);

template <typename IconExists>
bool CheckLayout(const LayoutSet& set, IconExists iconExists, std::string& error)
{
    std::vector<std::pair<std::string, int>> icons;
    if (!CheckLayoutParts(set, icons, error))
        return false;
    for (const auto& [name, line] : icons)
        if (!iconExists(name)) {
            error = set.path + ":" + std::to_string(line) + ": missing image: no readable icon '" + name + "'";
            return false;
        }
    return true;
}

} // namespace orvel::skinbuilder
