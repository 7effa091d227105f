#include "cli/ManifestPdf.h"

#include <QFont>
#include <QFontMetrics>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "export/CSnapshotSave.h"

namespace orvel::cli {

namespace {

using Style = ManifestReportLine::Style;

QFont FontFor(Style style)
{
    QFont font(style == Style::Hash ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("Liberation Sans"));
    switch (style) {
    case Style::Title:
        font.setPointSizeF(15);
        font.setBold(true);
        break;
    case Style::Heading:
        font.setPointSizeF(11.5);
        font.setBold(true);
        break;
    case Style::Text:
        font.setPointSizeF(9.5);
        break;
    case Style::Hash:
        font.setPointSizeF(7.5);
        break;
    }
    return font;
}

} // namespace

bool WriteReportPdf(const std::vector<ManifestReportLine>& lines, const std::string& path, std::string& error)
{
    // QPdfWriter draws text only while a QGuiApplication exists.
    if (!CSnapshotSave::PrepareTextRendering()) {
        error = "text cannot be drawn without a QGuiApplication";
        return false;
    }
    QPdfWriter writer(QString::fromStdString(path));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("Export manifest"));
    writer.setCreator(QStringLiteral("orvel-backup"));
    QPainter painter;
    if (!painter.begin(&writer)) {
        error = "cannot write " + path;
        return false;
    }
    const QRect page = painter.viewport();
    int y = 0;
    for (const ManifestReportLine& line : lines) {
        const QFont font = FontFor(line.style);
        painter.setFont(font);
        const QFontMetrics metrics(font, &writer);
        if (line.style == Style::Heading)
            y += metrics.height() / 2;
        const int indent = line.style == Style::Hash ? metrics.horizontalAdvance(QLatin1Char(' ')) * 4 : 0;
        const QRect room(indent, y, page.width() - indent, page.height() - y);
        const QString text = QString::fromStdString(line.text);
        const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere;
        QRect needed = painter.boundingRect(room, flags, text);
        if (needed.bottom() > page.height() && y > 0) {
            writer.newPage();   // only a manifest of very many blocks needs a second page
            y = 0;
            needed = painter.boundingRect(QRect(indent, 0, page.width() - indent, page.height()), flags, text);
        }
        painter.drawText(needed, flags, text);
        y = needed.bottom() + metrics.leading() + 2;
        if (line.style == Style::Title) {
            painter.drawLine(0, y + 4, page.width(), y + 4);
            y += metrics.height() / 2;
        }
    }
    if (!painter.end()) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace orvel::cli
