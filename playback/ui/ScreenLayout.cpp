/*
 * Holds the nine screen layouts, codes 1 to 9, and turns one into window rectangles. LayOut cuts
 * the area into a grid of equal cells, leaves out the cells under the large window's square and
 * gives the rest to the small windows row by row.
 */
#include "playback/ui/ScreenLayout.h"

namespace orvel {

namespace {

struct LayoutEntry {
    const char* name;
    int windows;
    int grid;
    // Row and column are of the large square's top-left cell, in cells.
    int largeRow, largeColumn, largeSpan;   // span 0: no large window
};

// Code n is entry n - 1; the small windows are the cells outside the large square, e.g. 1P5 has 9
// - 4 = 5 and 1P16 has 25 - 9 = 16.
constexpr LayoutEntry kLayouts[9] = {
    {"1X1", 1, 1, 0, 0, 0},  {"2X2", 4, 2, 0, 0, 0},   {"3X3", 9, 3, 0, 0, 0},
    {"4X4", 16, 4, 0, 0, 0}, {"1P5", 5, 3, 0, 0, 2},   {"1P7", 7, 4, 0, 0, 3},
    {"1P9", 9, 5, 0, 0, 4},  {"1P12", 12, 4, 0, 0, 2}, {"1P16", 16, 5, 1, 1, 3},
};

// Codes outside 1 to 9 give zero windows, an empty name and an empty geometry.
const LayoutEntry* Entry(int code) { return code >= 1 && code <= 9 ? &kLayouts[code - 1] : nullptr; }

} // namespace

int LayoutWindowCount(int code)
{
    const LayoutEntry* entry = Entry(code);
    return entry ? entry->windows : 0;
}

QString LayoutName(int code)
{
    const LayoutEntry* entry = Entry(code);
    return entry ? QString::fromLatin1(entry->name) : QString();
}

LayoutGeometry LayOut(int code, QSize area)
{
    LayoutGeometry g;
    const LayoutEntry* entry = Entry(code);
    if (!entry)
        return g;
    const int a = entry->grid;
    // Width 639 on a 2 grid gives cells of 320, and small windows 319 wide at x 0 and 320, leaving
    // a one-pixel gap.
    const int cellW = (area.width() + 1) / a;
    const int cellH = (area.height() + 1) / a;
    const auto inLarge = [&](int row, int column) {
        return entry->largeSpan > 0 && row >= entry->largeRow && row < entry->largeRow + entry->largeSpan &&
               column >= entry->largeColumn && column < entry->largeColumn + entry->largeSpan;
    };
    int next = 0;
    for (int row = 0; row < a; ++row)
        for (int column = 0; column < a; ++column)
            if (!inLarge(row, column) && next < entry->windows)
                g.small[static_cast<std::size_t>(next++)] = QRect(column * cellW, row * cellH, cellW - 1, cellH - 1);
    g.windows = next;
    if (entry->largeSpan > 0)
        g.large = QRect(entry->largeColumn * cellW, entry->largeRow * cellH, entry->largeSpan * cellW,
                        entry->largeSpan * cellH);
    return g;
}

} // namespace orvel
