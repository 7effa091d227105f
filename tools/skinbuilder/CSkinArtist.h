#pragma once
// Draws our skin's pictures from the layout: panel backgrounds with their
// captions and decorations, buttons in their three states (normal, lit or
// pressed, disabled) side by side, label backgrounds, slider parts, the logo
// and the idle picture. Icons are SVG files drawn as single-colour glyphs;
// the screen-layout and page glyphs are drawn from their grids.

#include <QColor>
#include <QImage>
#include <QString>
#include <map>
#include <string>

#include "tools/skinbuilder/SkinLayout.h"

namespace orvel::skinbuilder {

class CSkinArtist {
public:
    explicit CSkinArtist(const std::string& iconFolder);

    bool HasIcon(const std::string& name) const;

    // The picture of an item; words translates the words on it (null: English).
    QImage Render(const LayoutSet& set, const LayoutItem& item, const WordList* words) const;

    // The logo picture of the logo panel and the idle picture of a video
    // window without a channel.
    QImage Logo(int width, int height) const;
    QImage Idle(int width, int height) const;

    // A glyph of an icon in one colour, size x size pixels.
    QImage Icon(const std::string& name, int size, const QColor& colour) const;

private:
    QImage Picture(const LayoutSet& set, const LayoutItem& item, const WordList* words) const;
    QImage Button(const LayoutSet& set, const LayoutItem& item, const WordList* words) const;
    QImage LabelBackground(const LayoutSet& set, const LayoutItem& item) const;
    QImage ImagePart(const LayoutSet& set, const LayoutItem& item) const;

    std::string m_iconFolder;
};

// The words as drawn: translated unless literal or English.
QString Words(const std::string& english, const WordList* words, bool literal = false);

} // namespace orvel::skinbuilder
