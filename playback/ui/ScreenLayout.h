#pragma once
// The nine screen layouts of the video area: how many small windows each has
// and where they and the large window lie on an area of a given size. Cells
// are (w + 1) / a by (h + 1) / a; a window leaves a one-pixel gap to the next.

#include <QRect>
#include <QSize>
#include <QString>
#include <array>

namespace orvel {

inline constexpr int kLayout1X1 = 1;
inline constexpr int kLayout2X2 = 2;
inline constexpr int kLayout3X3 = 3;
inline constexpr int kLayout4X4 = 4;
inline constexpr int kLayout1P5 = 5;
inline constexpr int kLayout1P7 = 6;
inline constexpr int kLayout1P9 = 7;
inline constexpr int kLayout1P12 = 8;
inline constexpr int kLayout1P16 = 9;

// Small windows of a layout code (0 for a code outside 1 to 9).
int LayoutWindowCount(int code);
// True for the codes with a large window (5 to 9).
inline bool LayoutHasLarge(int code) { return code >= kLayout1P5 && code <= kLayout1P16; }
// "1X1" ... "1P16"; empty for another code.
QString LayoutName(int code);

struct LayoutGeometry {
    int windows = 0;                 // small windows in use, 0 to 16
    std::array<QRect, 16> small{};   // null rectangles for the windows not in use
    QRect large;                     // null without a large window
};

LayoutGeometry LayOut(int code, QSize area);

} // namespace orvel
