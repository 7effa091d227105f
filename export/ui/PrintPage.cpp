/*
 * Turns marked strip pictures into printable ones and draws a page of them. PreparePrintPicture
 * runs the still writer's preparation and converts its BGR rows into a top-down RGB image.
 * PrintTimeText and PrintFooter supply the caption and footer text. DrawPrintPage lays a page out
 * in tenths of a millimetre of the job's paper, mapped onto whatever device rectangle it is given,
 * so the preview and the printer share one drawing path.
 */
#include "export/ui/PrintPage.h"

#include <QFile>
#include <QFont>
#include <QPainter>
#include <QSettings>

#include "data/LocalTime.h"
#include "export/CSnapshotSave.h"
#include "export/ui/CPictureView.h"
#include "skin/CResourceDir.h"

namespace orvel {

int PrintJob::PageCount(const PrintLayout& layout) const
{
    const int n = static_cast<int>(pictures.size());
    // Rounds up: 5 pictures in 1X2 (2 per page) give (5+1)/2 = 3 pages; no pictures give 0.
    return (n + layout.PerPage() - 1) / layout.PerPage();
}

PrintPicture PreparePrintPicture(const StripPicture& picture)
{
    // The still writer's preparation on the shown (adjusted) pixels.
    const std::vector<std::uint8_t> bottomUp = BgrBottomUp(picture.shown);
    SnapshotInput in;
    in.pixels = bottomUp;
    in.width = picture.shown.width();
    in.height = picture.shown.height();
    SnapshotPicture prepared;
    PrintPicture out;
    out.time = picture.record.time;
    out.milliseconds = picture.record.milliseconds;
    // On failure the time is kept but the image stays null; DrawPrintPage then draws only the
    // captions for that cell.
    if (!CSnapshotSave::PreparePicture(in, prepared))
        return out;
    QImage image(prepared.width, prepared.height, QImage::Format_RGB888);
    for (int y = 0; y < prepared.height; ++y) {
        // Prepared pixels may be stored bottom-up; those rows are read from the end so the image
        // comes out top-down.
        const int row = prepared.bottomUp ? prepared.height - 1 - y : y;
        // Rows are read at width*3 bytes each, with no padding between them.
        const std::uint8_t* src = prepared.pixels.data() + static_cast<std::size_t>(row) * prepared.width * 3;
        std::uint8_t* dst = image.scanLine(y);
        for (int x = 0; x < prepared.width; ++x) {
            // Bytes 0 and 2 are swapped, turning BGR into RGB888.
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    out.image = image;
    return out;
}

QString PrintTimeText(std::int64_t time, std::uint16_t milliseconds)
{
    const LocalFields t = ToLocalFields(time);
    // 457 ms gives 45 hundredths, written as '4' and '5'.
    const int hundredths = milliseconds / 10;
    return QString::asprintf("%d/%.2d/%.2d, %.2d:%.2d:%.2d.%c%c", t.year, t.month, t.day, t.hour, t.minute, t.second,
                             '0' + hundredths / 10 % 10, '0' + hundredths % 10);
}

QString PrintFooter()
{
    const std::string path = CResourceDir::FindDataFile("DvrAppName.ini");
    if (!path.empty()) {
        QSettings ini(QString::fromStdString(path), QSettings::IniFormat);
        // The key "Company" in group "DvrAppName"; a missing file or an empty value falls back to
        // the fixed name.
        const QString name = ini.value(QStringLiteral("DvrAppName/Company")).toString();
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("OrvelBackupView");
}

namespace {

void DrawOutlined(QPainter& painter, const QPoint& at, const QString& text)
{
    painter.setPen(Qt::black);
    // Eight copies in black, 3 window units (0.3 mm) away in each direction, then white on top, so
    // the text reads over any picture.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (dx || dy)
                painter.drawText(at + QPoint(dx * 3, dy * 3), text);
    painter.setPen(Qt::white);
    painter.drawText(at, text);
}

} // namespace

void DrawPrintPage(QPainter& painter, const QRect& device, const PrintJob& job, const PrintLayout& layout, int page)
{
    // Paper in tenths of a millimetre: A4 gives 2100 x 2970.
    const int W = job.paperMm.width() * 10;
    const int H = job.paperMm.height() * 10;
    const int Dw = device.width(), Dh = device.height();
    painter.save();
    painter.setWindow(0, 0, W, H);
    // Maps the whole paper window onto the device rectangle inset by 1/20 on each side, leaving a
    // 5% margin.
    painter.setViewport(device.x() + Dw / 20, device.y() + Dh / 20, Dw - Dw / 10, Dh - Dh / 10);
    // Cells are separated by 30-unit (3 mm) gaps. For 2X4 on A4: cellW = (2100-60+30)/2 = 1035,
    // cellH = (2970-120+30)/4 = 720.
    const int cellW = (W - layout.columns * 30 + 30) / layout.columns;
    const int cellH = (H - layout.rows * 30 + 30) / layout.rows;
    QFont font(QStringLiteral("Liberation Sans"));
    font.setBold(true);
    font.setPixelSize(layout.captionHeight);
    painter.setFont(font);
    // Page 2 of 2X4 starts at picture index 8; a short last page stops at the end of the list.
    const int first = (page - 1) * layout.PerPage();
    for (int k = 0; k < layout.PerPage(); ++k) {
        const int index = first + k;
        if (index >= static_cast<int>(job.pictures.size()))
            break;
        const PrintPicture& picture = job.pictures[index];
        // Cells are filled row by row, left to right.
        const QRect cell((k % layout.columns) * (cellW + 30), (k / layout.columns) * (cellH + 30), cellW, cellH);
        if (!picture.image.isNull())
            painter.drawImage(cell, picture.image);
        // The text's cell top-left as given; QPainter places text by its baseline.
        const int ascent = layout.captionHeight;
        DrawOutlined(painter, cell.topLeft() + QPoint(12, 7 + ascent), job.cameraName);
        DrawOutlined(painter, cell.topLeft() + QPoint(layout.timeX, layout.timeY + ascent),
                     PrintTimeText(picture.time, picture.milliseconds));
    }
    painter.restore();
    // The footer in the bottom margin: the company and the page.
    painter.save();
    QFont footerFont(QStringLiteral("Liberation Sans"));
    // The footer font is 1/60 of the device height, but never below 6 pixels.
    footerFont.setPixelSize(std::max(6, Dh / 60));
    painter.setFont(footerFont);
    painter.setPen(Qt::black);
    // The bottom 1/20 strip, with the same horizontal inset as the cells.
    const QRect margin(device.x() + Dw / 20, device.y() + Dh - Dh / 20, Dw - Dw / 10, Dh / 20);
    painter.drawText(margin, Qt::AlignLeft | Qt::AlignVCenter, job.footer);
    painter.drawText(margin, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1 / %2").arg(page).arg(job.PageCount(layout)));
    painter.restore();
}

} // namespace orvel
