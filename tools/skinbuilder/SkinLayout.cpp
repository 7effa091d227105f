/*
 * Parses a skin set's layout text into a LayoutSet of items and decorations, checks how those
 * parts refer to one another, reads word-translation lists, and turns each item into a descriptor
 * record. ParseLayout tokenizes each line, requires the 'set' line before any item or decoration,
 * and allows only the attribute names listed for each kind. CheckLayoutParts runs after a
 * successful parse and checks ids, bounds, numeric attributes, outline point chains and decoration
 * targets; it also collects icon names for the caller to look up. ItemRecord expects a set that
 * passed that check. Every failure stops at the first problem with a "path:line: message" text.
 */
#include "tools/skinbuilder/SkinLayout.h"

#include <charconv>
#include <set>
#include <sstream>

namespace orvel::skinbuilder {

namespace {

// "point" is not listed here because ParseLayout handles it in its own branch: it takes three or
// five numbers instead of five.
const std::set<std::string> kItemKinds = {"picture", "window", "button", "label", "combo", "picbox", "image", "rect"};
// Added to every item kind except point, which accepts only "next".
const std::set<std::string> kCommonAttrs = {"visible", "outline", "param", "paramc"};
// ParseLayout calls kKindAttrs.at(word) for every item kind and for point, so each of them needs
// an entry here.
const std::map<std::string, std::set<std::string>> kKindAttrs = {
    {"picture", {"art", "caption", "strip"}},
    {"window", {}},
    {"button", {"icon", "glyph", "text", "label", "style", "iconsize", "font"}},
    {"label", {"colour", "font", "art"}},
    {"combo", {"list", "sort"}},
    {"picbox", {"click"}},
    {"image", {"art"}},
    {"rect", {}},
    {"point", {"next"}},
};
// The keys are also the set of accepted decoration words, tested with count() in ParseLayout.
const std::map<std::string, std::set<std::string>> kDecorationAttrs = {
    {"text", {"align", "size", "colour", "bold", "literal", "heading"}},
    {"line", {"colour"}},
    {"well", {}},
    {"icon", {"colour"}},
};

// key is filled only when an '=' comes before any quote in the token. So a="b=c" gives key a and
// value b=c, while "x"=y stays a plain quoted token with value x=y.
struct Token {
    std::string key;     // empty for a plain token
    std::string value;
    bool quoted = false;
};

std::string At(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

// Splits a line into tokens; "quoted text" keeps its blanks, key=value pairs
// are split at the first '='.
bool Tokenize(const std::string& line, std::vector<Token>& out, std::string& why)
{
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        // '#' starts a comment only at the start of a token, so colour=#1b1f25 keeps its '#'.
        if (i >= line.size() || line[i] == '#')
            break;
        Token token;
        std::string text;
        bool sawEquals = false;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
            // Quotes may sit inside a token and are joined with the text around them: ab"c d"e
            // becomes "abc de" and is marked quoted.
            if (line[i] == '"') {
                const std::size_t close = line.find('"', i + 1);
                if (close == std::string::npos) {
                    why = "a quote is not closed";
                    return false;
                }
                text += line.substr(i + 1, close - i - 1);
                token.quoted = true;
                i = close + 1;
                continue;
            }
            // Only the first '=' splits the token; a=b=c gives key a and value b=c.
            if (line[i] == '=' && !sawEquals && !token.quoted) {
                sawEquals = true;
                token.key = text;
                text.clear();
                ++i;
                continue;
            }
            text += line[i++];
        }
        token.value = text;
        // "=5" is rejected, but "a=" is accepted with an empty value.
        if (sawEquals && token.key.empty()) {
            why = "an attribute without a name";
            return false;
        }
        out.push_back(token);
    }
    return true;
}

// Accepts only when the whole text is a decimal int. An empty text, a leading '+', blanks or an
// out-of-range value all return false.
bool ToInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// Reads count plain integer tokens from position at.
bool Numbers(const std::vector<Token>& tokens, std::size_t at, std::size_t count, std::vector<int>& out, std::string& why)
{
    // Appends to out and does not clear it; the two-point branch relies on this to add X2 Y2 after
    // the first three numbers.
    for (std::size_t k = 0; k < count; ++k) {
        if (at + k >= tokens.size() || !tokens[at + k].key.empty() || tokens[at + k].quoted) {
            why = "expected " + std::to_string(count) + " numbers";
            return false;
        }
        int v = 0;
        if (!ToInt(tokens[at + k].value, v)) {
            why = "not a number: '" + tokens[at + k].value + "'";
            return false;
        }
        out.push_back(v);
    }
    return true;
}

bool Attributes(const std::vector<Token>& tokens, std::size_t from, const std::set<std::string>& allowed,
                std::map<std::string, std::string>& out, std::string& why)
{
    // Every token from 'from' onward must be a key=value pair. If 'from' is past the end, nothing
    // is read and the call succeeds.
    for (std::size_t k = from; k < tokens.size(); ++k) {
        const Token& t = tokens[k];
        if (t.key.empty()) {
            why = "unexpected '" + t.value + "'";
            return false;
        }
        if (!allowed.count(t.key)) {
            why = "unknown attribute '" + t.key + "'";
            return false;
        }
        if (out.count(t.key)) {
            why = "attribute '" + t.key + "' given twice";
            return false;
        }
        out[t.key] = t.value;
    }
    return true;
}

bool Inside(int x, int y, int w, int h, int width, int height)
{
    // Written as x <= width - w: x=10, w=30, width=40 gives 10 <= 10, so the rectangle is inside
    // and touches the right edge. Zero or negative sizes fail.
    return x >= 0 && y >= 0 && w > 0 && h > 0 && x <= width - w && y <= height - h;
}

bool ParseOutline(const std::string& text, int& count, int& first)
{
    // "5@20" gives count 5 and first 20; "5@" or "5" fails.
    const std::size_t at = text.find('@');
    return at != std::string::npos && ToInt(text.substr(0, at), count) && ToInt(text.substr(at + 1), first);
}

std::int32_t ColourRef(const std::string& text)
{
    // A colour that does not parse stays white. Red goes in the low byte: "#102030" gives
    // 0x302010.
    int r = 255, g = 255, b = 255;
    ParseColour(text, r, g, b);
    return r | (g << 8) | (b << 16);
}

} // namespace

int LayoutItem::IntAttr(const std::string& key, int def) const
{
    int v = def;
    const auto it = attrs.find(key);
    // The result is ignored, so a value that does not parse leaves the default. CheckLayoutParts
    // checks the numeric keys beforehand.
    if (it != attrs.end())
        ToInt(it->second, v);
    return v;
}

const LayoutItem* LayoutSet::Find(int id) const
{
    // Linear search returning the first match; CheckLayoutParts rejects duplicate ids, so the
    // first match is the only one.
    for (const LayoutItem& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

std::vector<std::pair<std::string, int>> LayoutSet::Words() const
{
    std::vector<std::pair<std::string, int>> words;
    // Items come first, then decorations; repeated words are kept. A button's label= is never
    // collected.
    for (const LayoutItem& item : items) {
        if (!item.Attr("text").empty())
            words.emplace_back(item.Attr("text"), item.line);
        if (!item.Attr("caption").empty())
            words.emplace_back(item.Attr("caption"), item.line);
    }
    for (const LayoutDecoration& d : decorations)
        if (d.kind == "text" && d.Attr("literal") != "1")
            words.emplace_back(d.text, d.line);
    return words;
}

bool ParseColour(const std::string& text, int& r, int& g, int& b)
{
    // The text must be exactly '#' followed by six hex digits. For example, "#1b1f25" gives r=27,
    // g=31, b=37.
    if (text.size() != 7 || text[0] != '#')
        return false;
    unsigned value = 0;
    const auto result = std::from_chars(text.data() + 1, text.data() + 7, value, 16);
    if (result.ec != std::errc() || result.ptr != text.data() + 7)
        return false;
    r = static_cast<int>((value >> 16) & 0xff);
    g = static_cast<int>((value >> 8) & 0xff);
    b = static_cast<int>(value & 0xff);
    return true;
}

bool ParseLayout(const std::string& path, const std::string& name, const std::string& text, LayoutSet& out,
                 std::string& error)
{
    // Builds into a local set, so out is left unchanged when parsing fails.
    LayoutSet set;
    set.name = name;
    set.path = path;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    bool haveSet = false;
    // CR from CRLF line endings is skipped as a blank by Tokenize.
    while (std::getline(lines, line)) {
        ++number;
        std::vector<Token> tokens;
        std::string why;
        if (!Tokenize(line, tokens, why)) {
            error = At(path, number) + why;
            return false;
        }
        if (tokens.empty())
            continue;
        const std::string& word = tokens[0].value;
        // The kind must be a plain word, not key=value and not quoted.
        if (!tokens[0].key.empty() || tokens[0].quoted) {
            error = At(path, number) + "a line starts with a kind";
            return false;
        }
        std::vector<int> n;
        if (word == "set") {
            if (haveSet) {
                error = At(path, number) + "a second 'set' line";
                return false;
            }
            // Attributes start at token 3, so any extra plain token after WIDTH HEIGHT is rejected
            // as unexpected.
            if (!Numbers(tokens, 1, 2, n, why) || !Attributes(tokens, 3, {"colour", "behind"}, set.attrs, why)) {
                error = At(path, number) + why;
                return false;
            }
            set.width = n[0];
            set.height = n[1];
            if (set.width <= 0 || set.height <= 0) {
                error = At(path, number) + "the owner window has no size";
                return false;
            }
            haveSet = true;
            continue;
        }
        // Blank and comment lines may come before 'set'; anything else may not.
        if (!haveSet) {
            error = At(path, number) + "the file must begin with 'set WIDTH HEIGHT'";
            return false;
        }
        if (kItemKinds.count(word) || word == "point") {
            LayoutItem item;
            item.line = number;
            item.kind = word;
            // Six tokens: the kind followed by ID X Y W H.
            std::size_t attrsFrom = 6;
            if (word == "point") {
                // point ID X1 Y1 [X2 Y2]
                if (!Numbers(tokens, 1, 3, n, why)) {
                    error = At(path, number) + why;
                    return false;
                }
                attrsFrom = 4;
                // Both X2 and Y2 must be plain tokens. "point 1 2 3 4" has only five tokens, so it
                // takes the one-point path, and Attributes then rejects '4'.
                if (tokens.size() >= 6 && tokens[4].key.empty() && tokens[5].key.empty()) {
                    if (!Numbers(tokens, 4, 2, n, why)) {
                        error = At(path, number) + why;
                        return false;
                    }
                    item.twoPoints = true;
                    attrsFrom = 6;
                } else {
                    // Pads n to five entries so the n[3] and n[4] reads below are valid; a
                    // one-point item keeps (w, h) = (0, 0).
                    n.push_back(0);
                    n.push_back(0);
                }
            } else if (!Numbers(tokens, 1, 5, n, why)) {
                error = At(path, number) + why;
                return false;
            }
            item.id = n[0];
            item.x = n[1];
            item.y = n[2];
            item.w = n[3];
            item.h = n[4];
            // Copied so that the common attributes can be added without changing the table.
            std::set<std::string> allowed = kKindAttrs.at(word);
            if (word != "point")
                allowed.insert(kCommonAttrs.begin(), kCommonAttrs.end());
            if (!Attributes(tokens, attrsFrom, allowed, item.attrs, why)) {
                error = At(path, number) + why;
                return false;
            }
            set.items.push_back(item);
            continue;
        }
        if (kDecorationAttrs.count(word)) {
            LayoutDecoration d;
            d.line = number;
            d.kind = word;
            std::size_t attrsFrom = 0;
            if (word == "icon") {
                // icon PICTURE X Y SIZE NAME
                if (!Numbers(tokens, 1, 4, n, why) || tokens.size() < 6 || !tokens[5].key.empty()) {
                    // why is still empty when the numbers parsed but NAME is missing.
                    error = At(path, number) + (why.empty() ? "icon needs PICTURE X Y SIZE NAME" : why);
                    return false;
                }
                d.text = tokens[5].value;
                attrsFrom = 6;
                // SIZE is copied into h as well: icon 3 10 12 16 gear gives w = h = 16.
                n.push_back(n[3]);
            } else {
                if (!Numbers(tokens, 1, 5, n, why)) {
                    error = At(path, number) + why;
                    return false;
                }
                attrsFrom = 6;
                if (word == "text") {
                    // The words must be a single quoted token right after the five numbers.
                    if (tokens.size() < 7 || !tokens[6].key.empty() || !tokens[6].quoted) {
                        error = At(path, number) + "text needs its words in quotes";
                        return false;
                    }
                    d.text = tokens[6].value;
                    attrsFrom = 7;
                }
            }
            d.picture = n[0];
            d.x = n[1];
            d.y = n[2];
            d.w = n[3];
            d.h = n[4];
            if (!Attributes(tokens, attrsFrom, kDecorationAttrs.at(word), d.attrs, why)) {
                error = At(path, number) + why;
                return false;
            }
            set.decorations.push_back(d);
            continue;
        }
        error = At(path, number) + "unknown kind '" + word + "'";
        return false;
    }
    if (!haveSet) {
        error = path + ":1: the file must begin with 'set WIDTH HEIGHT'";
        return false;
    }
    // out is replaced only after the whole text has parsed.
    out = std::move(set);
    return true;
}

// Three passes: the first checks ids, bounds and attribute values, the second follows point chains
// and outlines, and the third checks decorations against their pictures. Icon names are appended
// to icons in the order they are met.
bool CheckLayoutParts(const LayoutSet& set, std::vector<std::pair<std::string, int>>& icons, std::string& error)
{
    std::map<int, int> seen;
    for (const LayoutItem& item : set.items) {
        const std::string at = At(set.path, item.line);
        if (const auto it = seen.find(item.id); it != seen.end()) {
            error = at + "duplicate id " + std::to_string(item.id) + " (first at line " + std::to_string(it->second) + ")";
            return false;
        }
        seen[item.id] = item.line;
        // Point items are not held to the owner's bounds here; their coordinates are checked
        // against the outlined window in the second pass.
        if (item.kind != "point" && !Inside(item.x, item.y, item.w, item.h, set.width, set.height)) {
            error = at + "rectangle of item " + std::to_string(item.id) + " lies outside its owner (" +
                    std::to_string(set.width) + " x " + std::to_string(set.height) + ")";
            return false;
        }
        // When present, these values must be whole integers; an empty value counts as absent.
        for (const char* key : {"visible", "param", "paramc", "font", "list", "sort", "click", "iconsize", "next", "strip"}) {
            int v = 0;
            if (!item.Attr(key).empty() && !ToInt(item.Attr(key), v)) {
                error = at + "attribute '" + key + "' is not a number";
                return false;
            }
        }
        if (!item.Attr("colour").empty()) {
            int r, g, b;
            if (!ParseColour(item.Attr("colour"), r, g, b)) {
                error = at + "colour is not #rrggbb";
                return false;
            }
        }
        if (!item.Attr("icon").empty())
            icons.emplace_back(item.Attr("icon"), item.line);
        const std::string glyph = item.Attr("glyph");
        // rfind(prefix, 0) == 0 is a prefix test; only the prefix is checked, not the rest.
        if (!glyph.empty() && glyph.rfind("layout:", 0) != 0 && glyph.rfind("page:", 0) != 0) {
            error = at + "glyph is layout:CODE or page:COLUMNSxROWS";
            return false;
        }
    }
    for (const LayoutItem& item : set.items) {
        const std::string at = At(set.path, item.line);
        if (item.kind == "point" && !item.Attr("next").empty()) {
            const LayoutItem* next = set.Find(item.IntAttr("next", 0));
            if (!next || next->kind != "point") {
                error = at + "next names no point item";
                return false;
            }
        }
        if (item.Attr("outline").empty())
            continue;
        int count = 0, first = 0;
        // An outline needs at least three points.
        if (!ParseOutline(item.Attr("outline"), count, first) || count < 3) {
            error = at + "outline is COUNT@FIRST_POINT_ID with at least 3 points";
            return false;
        }
        const LayoutItem* point = set.Find(first);
        int taken = 0;
        // Each point item gives at most two points, so (count + 1) / 2 items are enough. With
        // count 5, a chain of two-point items gives 2 + 2 + 1; a chain of one-point items gives
        // only 3 and fails the check below.
        for (int visit = 0; visit < (count + 1) / 2 && taken < count; ++visit) {
            if (!point || point->kind != "point") {
                error = at + "the outline's chain of point items breaks off";
                return false;
            }
            // A second point is taken only while more are still needed, so with taken = 4 and
            // count = 5 the third item gives one point.
            const int points = point->twoPoints && taken + 1 < count ? 2 : 1;
            for (int p = 0; p < points; ++p) {
                const int px = p == 0 ? point->x : point->w;
                const int py = p == 0 ? point->y : point->h;
                // Points are relative to the outlined item, from 0 to w and from 0 to h inclusive.
                if (px < 0 || py < 0 || px > item.w || py > item.h) {
                    error = At(set.path, point->line) + "point lies outside the window it outlines (item " +
                            std::to_string(item.id) + ")";
                    return false;
                }
            }
            taken += points;
            // The chain ends when an item has no next. A missing id becomes null, which fails on
            // the next visit only if more points are still needed.
            point = point->Attr("next").empty() ? nullptr : set.Find(point->IntAttr("next", 0));
        }
        if (taken < count) {
            error = at + "the outline has fewer points than it counts";
            return false;
        }
    }
    for (const LayoutDecoration& d : set.decorations) {
        const std::string at = At(set.path, d.line);
        const LayoutItem* picture = set.Find(d.picture);
        // Decorations may sit only on picture or image items.
        if (!picture || (picture->kind != "picture" && picture->kind != "image")) {
            error = at + "decoration on item " + std::to_string(d.picture) + ", which is no picture";
            return false;
        }
        const int px = picture->x, py = picture->y;
        bool inside = true;
        // A line's two endpoints, in owner coordinates, must both fall within the picture's
        // rectangle, edges included.
        if (d.kind == "line")
            inside = d.x >= px && d.y >= py && d.w >= px && d.h >= py && d.x <= px + picture->w &&
                     d.w <= px + picture->w && d.y <= py + picture->h && d.h <= py + picture->h;
        else
            inside = Inside(d.x - px, d.y - py, d.w, d.h, picture->w, picture->h);
        if (!inside) {
            error = at + "rectangle lies outside picture " + std::to_string(d.picture);
            return false;
        }
        if (d.kind == "icon")
            icons.emplace_back(d.text, d.line);
        // Only colours starting with '#' are checked here; other values are not checked.
        if (!d.Attr("colour").empty() && d.Attr("colour")[0] == '#') {
            int r, g, b;
            if (!ParseColour(d.Attr("colour"), r, g, b)) {
                error = at + "colour is not #rrggbb";
                return false;
            }
        }
    }
    return true;
}

bool ParseWords(const std::string& path, const std::string& text, WordList& out, std::string& error)
{
    WordList list;
    list.path = path;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Trims blanks, tabs and CRs; a line of only blanks becomes empty and is skipped.
    const auto trim = [](std::string s) {
        const std::size_t a = s.find_first_not_of(" \t\r");
        const std::size_t b = s.find_last_not_of(" \t\r");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    };
    while (std::getline(lines, line)) {
        ++number;
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#')
            continue;
        // Splits at the first '=', so a translation may itself contain '='. A later line with the
        // same English words replaces the earlier one.
        const std::size_t eq = t.find('=');
        if (eq == std::string::npos || trim(t.substr(0, eq)).empty() || trim(t.substr(eq + 1)).empty()) {
            error = At(path, number) + "expected 'English words = translation'";
            return false;
        }
        list.words[trim(t.substr(0, eq))] = trim(t.substr(eq + 1));
    }
    out = std::move(list);
    return true;
}

SkinItem ItemRecord(const LayoutItem& item)
{
    SkinItem r;
    r.id = item.id;
    r.left = item.x;
    r.top = item.y;
    // right and bottom are x + w and y + h: button 1 10 20 30 40 gives left 10, top 20, right 40,
    // bottom 60. A point item stores its second point instead.
    r.right = item.kind == "point" ? item.w : item.x + item.w;
    r.bottom = item.kind == "point" ? item.h : item.y + item.h;
    r.visible = item.IntAttr("visible", 1);
    r.imageFlag = item.HasImage() ? 1 : 0;
    // rect and point share kPointKind. A kind not in this table leaves r.kind at its default.
    static const std::pair<const char*, std::int32_t> kKinds[] = {
        {"picture", kPictureKind}, {"window", kWindowKind}, {"button", kButtonKind}, {"label", kLabelKind},
        {"combo", kComboKind},     {"picbox", kPictureBoxKind}, {"image", kImageKind}, {"rect", kPointKind},
        {"point", kPointKind}};
    for (const auto& [name, kind] : kKinds)
        if (item.kind == name)
            r.kind = kind;
    if (item.kind == "label") {
        // A label with no colour gets "#e6e9ee" packed by ColourRef; its font defaults to 12.
        r.paramA = ColourRef(item.Attr("colour", "#e6e9ee"));
        r.paramB = item.IntAttr("font", 12);
    } else if (item.kind == "combo") {
        r.paramB = item.IntAttr("list", 1);
        r.paramC = item.IntAttr("sort", 0);
    } else if (item.kind == "picbox") {
        r.paramB = item.IntAttr("click", 0);
    } else if (item.kind == "point") {
        r.paramB = item.twoPoints ? 2 : 1;
        r.paramC = item.IntAttr("next", -1);
    }
    const std::string outline = item.Attr("outline");
    // Overrides the kind-specific paramB and paramC with COUNT and FIRST_POINT_ID; relies on
    // CheckLayoutParts having accepted the COUNT@ID form.
    if (!outline.empty()) {
        const std::size_t at = outline.find('@');
        r.paramB = std::stoi(outline.substr(0, at));
        r.paramC = std::stoi(outline.substr(at + 1));
    }
    // Explicit param= and paramc= win over everything above: outline=6@30 with paramc=7 gives
    // paramB 6 and paramC 7.
    r.paramB = item.IntAttr("param", r.paramB);
    r.paramC = item.IntAttr("paramc", r.paramC);
    return r;
}

} // namespace orvel::skinbuilder
