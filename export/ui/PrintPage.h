#pragma once
// One printed page of marked pictures, drawn the same way into the preview's
// sheet and onto the printer: cells of the layout (1X2, 2X4, 4X8) in tenths
// of a millimetre, each picture stretched into its cell with the camera name
// and the picture's time written over it, and the footer under the cells.

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <vector>

class QPainter;

namespace orvel {

struct StripPicture;

struct PrintLayout {
    int columns;
    int rows;
    int captionHeight;   // in tenths of a millimetre
    int timeX, timeY;    // the time text's offset in the cell
    int PerPage() const { return columns * rows; }
};

inline constexpr PrintLayout kLayout1X2{1, 2, 60, 1500, 1380};
inline constexpr PrintLayout kLayout2X4{2, 4, 30, 730, 660};
inline constexpr PrintLayout kLayout4X8{4, 8, 15, 320, 320};

struct PrintPicture {
    QImage image;                   // as the still writer prepares it (field pictures line-doubled)
    std::int64_t time = 0;          // seconds since 1970
    std::uint16_t milliseconds = 0;
};

struct PrintJob {
    std::vector<PrintPicture> pictures;   // the marked pictures in ascending number
    int channel = 0;                      // the selected channel (0..15)
    QString cameraName;                   // of the selected channel
    QString footer;                       // the company line from DvrAppName.ini
    QSize paperMm{210, 297};

    int PageCount(const PrintLayout& layout) const;
};

// The picture as printing asks for it: 24 bits, a field picture line-doubled.
PrintPicture PreparePrintPicture(const StripPicture& picture);
// "2024/03/05, 08:00:07.45"
QString PrintTimeText(std::int64_t time, std::uint16_t milliseconds);
// The company name for the footer: DvrAppName.ini of the data directory, else the program's name.
QString PrintFooter();

// Draws page (1-based) into a device area (device pixels: the sheet's rectangle
// in the preview, the page from its top-left corner on a printer).
void DrawPrintPage(QPainter& painter, const QRect& device, const PrintJob& job, const PrintLayout& layout, int page);

} // namespace orvel
