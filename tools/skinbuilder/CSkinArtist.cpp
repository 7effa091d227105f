/*
 * Draws each skin picture into an opaque image. Render picks a drawer by the item's kind, and each
 * drawer takes its background from the set's "colour" attribute and its art from the item's
 * attributes. Panels, buttons and labels share the rounded-box helper and the fixed dark palette.
 * Words pass through Words, so a translated picture and an English one are drawn by the same code.
 * Icons are SVG files recoloured to a single colour, while the screen-layout and page glyphs are
 * built from small grids.
 */
#include "tools/skinbuilder/CSkinArtist.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>

namespace orvel::skinbuilder {

namespace {

// The palette of our dark skin.
const QColor kWindow(0x12, 0x15, 0x19);
const QColor kPanel(0x1b, 0x1f, 0x25);
const QColor kPanelBorder(0x2a, 0x2f, 0x38);
const QColor kRaised(0x26, 0x2b, 0x33);
const QColor kRaisedBorder(0x36, 0x3c, 0x48);
const QColor kDisabledFace(0x1f, 0x23, 0x2a);
const QColor kText(0xe6, 0xe9, 0xee);
const QColor kMuted(0x8b, 0x94, 0x9e);
const QColor kAccent(0x2f, 0x8f, 0xf0);
const QColor kAccentBorder(0x5a, 0xa6, 0xf3);
const QColor kWarning(0xe5, 0x53, 0x4b);
const QColor kDisplay(0x0b, 0x0d, 0x10);
const QColor kWell(0x13, 0x16, 0x1b);
const QColor kBand(0x0e, 0x11, 0x14);
constexpr double kDisabledGlyph = 0.35;

// Resolves a colour attribute. An empty attribute gives def, and the four palette names give their
// palette colours. Anything else goes to ParseColour, and def is used when that fails.
QColor Colour(const std::string& text, const QColor& def)
{
    if (text.empty())
        return def;
    if (text == "muted")
        return kMuted;
    if (text == "text")
        return kText;
    if (text == "accent")
        return kAccent;
    if (text == "warning")
        return kWarning;
    int r = 0, g = 0, b = 0;
    return ParseColour(text, r, g, b) ? QColor(r, g, b) : def;
}

// Sets a second font family to fall back on for characters the first lacks. The size is in pixels,
// so pictures come out the same at any screen resolution.
QFont UiFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// Fills an opaque canvas with one colour, so any pixel a drawer leaves alone shows that colour,
// such as the corners outside a rounded box.
QImage Canvas(int width, int height, const QColor& fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// A rounded rectangle whose 1-pixel border lies on whole pixels.
void RoundedBox(QPainter& p, const QRectF& r, double radius, const QColor& face, const QColor& border)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(border.isValid() ? QPen(border, 1.0) : Qt::NoPen);
    p.setBrush(face);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

// Draws a screen-layout icon. code names a grid of a x a cells, and where span is non-zero, a span
// x span block starting at row, col is drawn as one larger, fainter cell. An unknown code draws
// nothing.
void DrawLayoutGlyph(QPainter& p, const QRect& box, const std::string& code, const QColor& colour)
{
    struct Grid {
        const char* name;
        int a, row, col, span;
    };
    // For example, the 3x3 entry with span 2 at 0,0 draws one big cell over the top-left 2x2 block
    // and five small cells around it. The 5x5 entry with span 3 at 1,1 draws a central big cell
    // ringed by sixteen small ones.
    static const Grid kGrids[] = {{"1X1", 1, 0, 0, 0}, {"2X2", 2, 0, 0, 0}, {"3X3", 3, 0, 0, 0},
                                  {"4X4", 4, 0, 0, 0}, {"1P5", 3, 0, 0, 2}, {"1P7", 4, 0, 0, 3},
                                  {"1P9", 5, 0, 0, 4}, {"1P12", 4, 0, 0, 2}, {"1P16", 5, 1, 1, 3}};
    const Grid* grid = nullptr;
    for (const Grid& g : kGrids)
        if (code == g.name)
            grid = &g;
    if (!grid)
        return;
    // Cell edges on whole pixels, one pixel of gap between cells.
    const auto edge = [&](int i, int from, int length) { return from + static_cast<int>(std::lround(i * (length + 1) / double(grid->a))); };
    // The big cell gets 55% of the colour's alpha, so it reads lighter than the small cells.
    QColor large = colour;
    large.setAlphaF(colour.alphaF() * 0.55);
    for (int r = 0; r < grid->a; ++r)
        for (int c = 0; c < grid->a; ++c) {
            const bool inLarge = grid->span > 0 && r >= grid->row && r < grid->row + grid->span && c >= grid->col &&
                                 c < grid->col + grid->span;
            // Cells under the big block are skipped, so the translucent big cell is not blended
            // over them.
            if (inLarge)
                continue;
            const QRect cell(QPoint(edge(c, box.left(), box.width()), edge(r, box.top(), box.height())),
                             QPoint(edge(c + 1, box.left(), box.width()) - 2, edge(r + 1, box.top(), box.height()) - 2));
            p.fillRect(cell, colour);
        }
    if (grid->span > 0) {
        const QRect big(QPoint(edge(grid->col, box.left(), box.width()), edge(grid->row, box.top(), box.height())),
                        QPoint(edge(grid->col + grid->span, box.left(), box.width()) - 2,
                               edge(grid->row + grid->span, box.top(), box.height()) - 2));
        p.fillRect(big, large);
    }
}

// Draws a page icon into box. It fills the box solid, then clears the inside back to transparent,
// which leaves a two-pixel frame, then fills columns x rows cells inside it. The clear needs a
// target with an alpha channel.
void DrawPageGlyph(QPainter& p, const QRect& box, int columns, int rows, const QColor& colour)
{
    // A sheet of paper (an outline on a transparent picture) with its grid
    // of pictures.
    p.fillRect(box, colour);
    const QRect inner = box.adjusted(2, 2, -2, -2);
    p.save();
    // Clear mode sets pixels to fully transparent rather than painting over them. restore returns
    // the painter to normal blending for the cells.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(inner, Qt::transparent);
    p.restore();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Cells follow the same one-pixel-gap rule as the layout glyph, but with truncating
            // division. For an inner width of 8 and two columns, the cells are x 0-2 and 4-7.
            // std::max keeps each cell at least one pixel wide when the box is too small for the
            // gaps.
            const int x0 = inner.left() + c * (inner.width() + 1) / columns;
            const int x1 = inner.left() + (c + 1) * (inner.width() + 1) / columns - 2;
            const int y0 = inner.top() + r * (inner.height() + 1) / rows;
            const int y1 = inner.top() + (r + 1) * (inner.height() + 1) / rows - 2;
            p.fillRect(QRect(QPoint(x0, y0), QPoint(std::max(x0, x1), std::max(y0, y1))), colour);
        }
}

// A section heading: small muted capitals, spaced out.
void Heading(QPainter& p, const QRect& r, const QString& text)
{
    QFont font = UiFont(11, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    p.setFont(font);
    p.setPen(kMuted);
    // The text is uppercased here, so a caption can be written in any case.
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, text.toUpper());
}

} // namespace

// A null word list or a literal request returns the English text unchanged. A phrase the list
// lacks is also drawn in English.
QString Words(const std::string& english, const WordList* words, bool literal)
{
    if (!words || literal)
        return QString::fromStdString(english);
    const auto it = words->words.find(english);
    return QString::fromStdString(it == words->words.end() ? english : it->second);
}

CSkinArtist::CSkinArtist(const std::string& iconFolder) : m_iconFolder(iconFolder) {}

// Returns true only when the SVG file exists and parses. The builder passes this check to
// CheckLayout while loading.
bool CSkinArtist::HasIcon(const std::string& name) const
{
    const QString path = QString::fromStdString(m_iconFolder + "/" + name + ".svg");
    return QFile::exists(path) && QSvgRenderer(path).isValid();
}

// Renders the SVG scaled to size x size onto a transparent image, then fills it in SourceIn mode.
// That keeps each pixel's coverage as alpha but replaces its colour, so every icon comes out in
// the requested colour with its antialiased edges intact.
QImage CSkinArtist::Icon(const std::string& name, int size, const QColor& colour) const
{
    QImage glyph(size, size, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    QSvgRenderer svg(QString::fromStdString(m_iconFolder + "/" + name + ".svg"));
    QPainter p(&glyph);
    p.setRenderHint(QPainter::Antialiasing);
    svg.render(&p, QRectF(0, 0, size, size));
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(glyph.rect(), colour);
    return glyph;
}

// Any kind other than picture, button and label goes to ImagePart. ImagePart returns a plain
// panel-coloured canvas for art it does not know.
QImage CSkinArtist::Render(const LayoutSet& set, const LayoutItem& item, const WordList* words) const
{
    if (item.kind == "picture")
        return Picture(set, item, words);
    if (item.kind == "button")
        return Button(set, item, words);
    if (item.kind == "label")
        return LabelBackground(set, item);
    return ImagePart(set, item);
}

QImage CSkinArtist::Picture(const LayoutSet& set, const LayoutItem& item, const WordList* words) const
{
    // The behind colour fills the canvas first, so the corners outside the rounded panel match the
    // window around it.
    const QColor face = Colour(set.attrs.count("colour") ? set.attrs.at("colour") : "", kPanel);
    const QColor behind = Colour(set.attrs.count("behind") ? set.attrs.at("behind") : "", kWindow);
    const std::string art = item.Attr("art", "panel");
    QImage image = Canvas(item.w, item.h, behind);
    QPainter p(&image);
    const QRect all(0, 0, item.w, item.h);
    // band is a dark full fill with a one-pixel line along the bottom row. rule and plain are flat
    // fills.
    if (art == "band") {
        p.fillRect(all, kBand);
        p.fillRect(QRect(0, item.h - 1, item.w, 1), QColor(0x23, 0x28, 0x31));
    } else if (art == "rule") {
        p.fillRect(all, QColor(0x1e, 0x22, 0x29));
    } else if (art == "plain") {
        p.fillRect(all, face);
    } else {
        // A panel: rounded, with a faint light edge at the top; a pop-up
        // window has a darker title strip.
        RoundedBox(p, all, 6, face, kPanelBorder);
        const int strip = item.IntAttr("strip", 0);
        if (strip > 0) {
            // The clip follows the panel's inner rounded edge (inset 1, radius 5), so the strip's
            // top corners stay inside the border. The strip covers rows 1 to strip - 1, and a
            // border-coloured line follows at row strip. For strip 24, the band is rows 1-23 and
            // the line is row 24.
            QPainterPath clip;
            clip.addRoundedRect(QRectF(all).adjusted(1, 1, -1, -1), 5, 5);
            p.save();
            p.setClipPath(clip);
            p.fillRect(QRect(1, 1, item.w - 2, strip - 1), kBand);
            p.restore();
            p.fillRect(QRect(1, strip, item.w - 2, 1), kPanelBorder);
        } else {
            // Without a strip, a highlight line on row 1 runs from x 6 to w - 7, clear of the
            // radius-6 corners.
            p.fillRect(QRect(6, 1, item.w - 12, 1), face.lighter(118));
        }
    }
    if (!item.Attr("caption").empty())
        Heading(p, QRect(12, 6, item.w - 24, 18), Words(item.Attr("caption"), words));
    // Decorations are listed for the whole set and placed in set coordinates. Only those naming
    // this picture's id are drawn, shifted by the picture's own position.
    for (const LayoutDecoration& d : set.decorations) {
        if (d.picture != item.id)
            continue;
        const QRect r(d.x - item.x, d.y - item.y, d.w, d.h);
        if (d.kind == "well") {
            RoundedBox(p, r, 4, kWell, QColor(0x26, 0x2b, 0x33));
        } else if (d.kind == "line") {
            // For a line, w and h are read as the far corner in set coordinates, inclusive, not as
            // a size. A line from 20,50 to 200,50 is therefore one pixel tall.
            p.fillRect(QRect(QPoint(d.x - item.x, d.y - item.y), QPoint(d.w - item.x, d.h - item.y)),
                       Colour(d.Attr("colour"), kPanelBorder));
        } else if (d.kind == "icon") {
            p.drawImage(r.topLeft(), Icon(d.text, d.w, Colour(d.Attr("colour"), kMuted)));
        } else if (d.Attr("heading") == "1") {
            Heading(p, r, Words(d.text, words));
        } else {
            // Plain text defaults to 11 pixels and the muted colour. std::stoi throws on a size
            // attribute that does not start with a number. literal=1 draws the text untranslated.
            p.setFont(UiFont(d.Attr("size").empty() ? 11 : std::stoi(d.Attr("size")), d.Attr("bold") == "1"));
            p.setPen(Colour(d.Attr("colour"), kMuted));
            const std::string align = d.Attr("align", "left");
            const int h = align == "center" ? Qt::AlignHCenter : align == "right" ? Qt::AlignRight : Qt::AlignLeft;
            p.drawText(r, h | Qt::AlignVCenter, Words(d.text, words, d.Attr("literal") == "1"));
        }
    }
    return image;
}

QImage CSkinArtist::Button(const LayoutSet& set, const LayoutItem& item, const WordList* words) const
{
    const QColor panel = Colour(set.attrs.count("colour") ? set.attrs.at("colour") : "", kPanel);
    const std::string style = item.Attr("style", "raised");
    const int w = item.w, h = item.h;
    // The image is three button widths wide: cell 0 is normal, cell 1 is lit or pressed and cell 2
    // is disabled, all with the same content.
    QImage image = Canvas(3 * w, h, panel);
    QPainter p(&image);
    // text is translated. label is used only when text is empty, and is drawn exactly as written.
    const QString text = !item.Attr("text").empty() ? Words(item.Attr("text"), words)
                                                    : QString::fromStdString(item.Attr("label"));
    const std::string icon = item.Attr("icon");
    const std::string glyph = item.Attr("glyph");
    int iconSize = item.IntAttr("iconsize", 0);
    // Without an iconsize, the icon is 60% of the shorter side, rounded down to even, with a
    // minimum of 10. A 28 x 24 button gives 24 x 6 / 10 = 14. A 15 x 15 button gives 8, which is
    // raised to 10.
    if (iconSize <= 0)
        iconSize = std::max(10, (std::min(w, h) * 6 / 10) & ~1);
    const QFont font = UiFont(item.IntAttr("font", 12), true);

    for (int state = 0; state < 3; ++state) {
        const QRect cell(state * w, 0, w, h);
        QColor faceColour, borderColour, glyphColour;
        // flat has a face and border only when lit; its other states show the panel with no
        // border. tab lights up in the raised colour. Every other style, raised and danger
        // included, is a filled box whose lit state is accent, or warning for danger.
        if (style == "flat") {
            faceColour = state == 1 ? kAccent : panel;
            borderColour = state == 1 ? kAccentBorder : QColor();
            glyphColour = state == 1 ? Qt::white : state == 2 ? kMuted : QColor(0xc9, 0xd1, 0xd9);
        } else if (style == "tab") {
            faceColour = state == 1 ? kRaised : panel;
            borderColour = state == 1 ? kRaisedBorder : kPanelBorder;
            glyphColour = state == 1 ? Qt::white : state == 2 ? kMuted : kMuted.lighter(125);
        } else {
            faceColour = state == 1 ? (style == "danger" ? kWarning : kAccent) : state == 2 ? kDisabledFace : kRaised;
            borderColour = state == 1 ? (style == "danger" ? kWarning.lighter(120) : kAccentBorder)
                                      : state == 2 ? kPanelBorder : kRaisedBorder;
            glyphColour = state == 1 ? QColor(Qt::white) : style == "danger" && state == 0 ? kWarning.lighter(115) : kText;
        }
        // Disabled content is dimmed through alpha over the state's face: to 0.6 for flat and 0.35
        // for all other styles.
        if (state == 2)
            glyphColour.setAlphaF(style == "flat" ? 0.6 : kDisabledGlyph);
        RoundedBox(p, cell, 4, faceColour, borderColour);
        // A lit tab gets a 2-pixel accent bar three pixels above the bottom. Every non-flat button
        // in the normal state, tabs included, gets a top highlight line instead.
        if (style == "tab" && state == 1)
            p.fillRect(QRect(cell.left() + 6, h - 3, w - 12, 2), kAccent);
        else if (style != "flat" && state == 0)
            p.fillRect(QRect(cell.left() + 4, 1, w - 8, 1), faceColour.lighter(125));

        // The content: an icon or a glyph, then the words, centred as a group.
        int glyphWidth = 0;
        // Layout glyphs are a third wider than the icon size and page glyphs a quarter narrower. A
        // glyph prefix other than layout: or page: leaves glyphWidth at 0 and draws no glyph.
        if (!icon.empty())
            glyphWidth = iconSize;
        else if (glyph.rfind("layout:", 0) == 0)
            glyphWidth = iconSize * 4 / 3;
        else if (glyph.rfind("page:", 0) == 0)
            glyphWidth = iconSize * 3 / 4;
        p.setFont(font);
        const QFontMetrics metrics(font);
        const int textWidth = text.isEmpty() ? 0 : metrics.horizontalAdvance(text);
        const int gap = glyphWidth > 0 && textWidth > 0 ? 7 : 0;
        // The glyph, the 7-pixel gap (present only when both parts exist) and the text are centred
        // as one group. For w 100, a 16-pixel icon and 40 pixels of text, left is (100 - 63) / 2 =
        // 18, so the icon sits at 18 and the text starts at 41.
        const int left = cell.left() + (w - glyphWidth - gap - textWidth) / 2;
        const int top = (h - iconSize) / 2;
        if (!icon.empty()) {
            p.drawImage(QPoint(left, top), Icon(icon, iconSize, glyphColour));
        } else if (glyph.rfind("layout:", 0) == 0) {
            // layout: is 7 characters long, so the rest of the string is the grid code. The glyph
            // gives up a pixel at top and bottom.
            DrawLayoutGlyph(p, QRect(left, top + 1, glyphWidth, iconSize - 2), glyph.substr(7), glyphColour);
        } else if (glyph.rfind("page:", 0) == 0) {
            const std::string grid = glyph.substr(5);
            const std::size_t x = grid.find('x');
            // The part after page: reads as columns x rows, as in 3x2. atoi gives 0 for anything
            // unreadable, which std::max raises to 1. With no x, the whole part is the column
            // count and rows is 1.
            const int columns = std::max(1, std::atoi(grid.substr(0, x).c_str()));
            const int rows = x == std::string::npos ? 1 : std::max(1, std::atoi(grid.substr(x + 1).c_str()));
            // The page is drawn on its own transparent image because DrawPageGlyph clears pixels.
            // On the opaque button canvas, that clear would wipe out the face instead of letting
            // it show through. end finishes the painting before the page is composited.
            QImage page(glyphWidth, iconSize, QImage::Format_ARGB32_Premultiplied);
            page.fill(Qt::transparent);
            QPainter pp(&page);
            DrawPageGlyph(pp, page.rect(), columns, rows, glyphColour);
            pp.end();
            p.drawImage(QPoint(left, top), page);
        }
        if (textWidth > 0) {
            p.setPen(glyphColour);
            p.drawText(QRect(left + glyphWidth + gap, 0, textWidth + 2, h), Qt::AlignLeft | Qt::AlignVCenter, text);
        }
    }
    return image;
}

QImage CSkinArtist::LabelBackground(const LayoutSet& set, const LayoutItem& item) const
{
    const QColor panel = Colour(set.attrs.count("colour") ? set.attrs.at("colour") : "", kPanel);
    // With the display art, which is the default, a dark rounded display box is drawn. Any other
    // art leaves the flat panel-coloured canvas.
    QImage image = Canvas(item.w, item.h, panel);
    QPainter p(&image);
    if (item.Attr("art", "display") == "display")
        RoundedBox(p, image.rect(), 4, kDisplay, kPanelBorder);
    else
        p.fillRect(image.rect(), panel);
    return image;
}

QImage CSkinArtist::ImagePart(const LayoutSet& set, const LayoutItem& item) const
{
    const QColor panel = Colour(set.attrs.count("colour") ? set.attrs.at("colour") : "", kPanel);
    const std::string art = item.Attr("art");
    QImage image = Canvas(item.w, item.h, panel);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (art == "vtrack") {
        // A vertical groove with a tick at every tenth of the travel.
        const int cx = item.w / 2;
        // param packs both insets as top x 100 + bottom, so 1208 gives top 12 and bottom 8. The
        // groove reaches 2 pixels past the travel at each end.
        const int inset = item.IntAttr("param", 0);
        const int top = inset / 100, bottom = inset % 100;
        RoundedBox(p, QRectF(cx - 3, top - 2, 6, item.h - top - bottom + 4), 3, kDisplay, kPanelBorder);
        // Eleven ticks sit left of the groove, one at each tenth of the travel. They are 5 pixels
        // long at 0, 5 and 10, and 3 pixels otherwise. For h 120 with insets 12 and 8, they fall
        // every 10 pixels from y 12 to 112.
        for (int k = 0; k <= 10; ++k) {
            const int y = top + (item.h - top - bottom) * k / 10;
            p.fillRect(QRect(cx - 10, y, k % 5 == 0 ? 5 : 3, 1), kMuted.darker(130));
        }
    } else if (art == "knob") {
        RoundedBox(p, image.rect(), 3, kText, QColor(0xb8, 0xc0, 0xcc));
        p.fillRect(QRect(4, item.h / 2, item.w - 8, 1), kAccent);
    } else if (art == "daytrack") {
        // The day: a groove with a tick every hour, longer every six.
        RoundedBox(p, QRectF(6, item.h / 2 - 2, item.w - 7, 4), 2, kDisplay, kPanelBorder);
        // 25 ticks, for hours 0 to 24, are spaced 8 pixels apart from x 6, so the day spans 192
        // pixels. A tick past the right edge is moved to the last column. Every sixth hour is 4
        // pixels tall and brighter.
        for (int hour = 0; hour <= 24; ++hour) {
            const int x = 6 + hour * 8;
            const int length = hour % 6 == 0 ? 4 : 2;
            p.fillRect(QRect(std::min(x, item.w - 1), item.h - length, 1, length), kMuted.darker(hour % 6 == 0 ? 100 : 140));
        }
    } else if (art == "daythumb") {
        RoundedBox(p, image.rect(), 2, kAccent, kAccentBorder);
        p.fillRect(QRect(item.w / 2, 3, 1, item.h - 6), Qt::white);
    } else if (art == "dayband") {
        // dayband leaves a 5-pixel strip of panel colour on the left. Unknown art returns the
        // plain canvas.
        p.fillRect(QRect(5, 0, item.w - 5, item.h), kDisplay);
    }
    return image;
}

QImage CSkinArtist::Logo(int width, int height) const
{
    // The mark is a square of height - 12 pixels, with 6 pixels above and below it. The words
    // start 10 pixels after the mark, and the baseline sits half a cap height below the middle,
    // which centres the capitals. The second word follows the bold first word after one pixel, in
    // the light weight and a softer colour. For height 40, the mark is 28 pixels and the text
    // starts at x 42.
    QImage image = Canvas(width, height, kPanel);
    QPainter p(&image);
    const int mark = height - 12;
    p.drawImage(QPoint(4, 6), Icon("mark", mark, kAccent));
    QFont bold = UiFont(19, true);
    QFont light = UiFont(19, false);
    const int baseline = height / 2 + QFontMetrics(bold).capHeight() / 2;
    int x = 4 + mark + 10;
    p.setFont(bold);
    p.setPen(kText);
    p.drawText(QPoint(x, baseline), QStringLiteral("Orvel"));
    x += QFontMetrics(bold).horizontalAdvance(QStringLiteral("Orvel")) + 1;
    p.setFont(light);
    p.setPen(kMuted.lighter(115));
    p.drawText(QPoint(x, baseline), QStringLiteral("BackupView"));
    return image;
}

// Fills the picture with the display colour and centres a dim icon one fifth of the height in it.
// For 320 x 240, the icon is 48 pixels at 136, 96.
QImage CSkinArtist::Idle(int width, int height) const
{
    QImage image = Canvas(width, height, kDisplay);
    QPainter p(&image);
    const int size = height / 5;
    p.drawImage(QPoint((width - size) / 2, (height - size) / 2), Icon("camoff", size, QColor(0x3a, 0x41, 0x4c)));
    return image;
}

} // namespace orvel::skinbuilder
