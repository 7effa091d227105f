#include "export/CSnapshotText.h"

#include <algorithm>
#include <memory>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>

namespace orvel {

namespace {

QtMessageHandler g_previousHandler = nullptr;

// Start-up remarks of a headless QGuiApplication (no runtime directory and
// the like) are no business of a command-line user; errors still go through.
void QuietStartupHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && type != QtWarningMsg && g_previousHandler)
        g_previousHandler(type, context, message);
}

} // namespace

bool CSnapshotText::EnsureGuiApplication()
{
    // Created once, destroyed at exit before Qt's own globals (they were made
    // while it was being constructed, so they outlive it).
    static const std::unique_ptr<QGuiApplication> created = []() -> std::unique_ptr<QGuiApplication> {
        if (QCoreApplication::instance() != nullptr)
            return nullptr;
        static int argc = 3;
        static char arg0[] = "orvel", arg1[] = "-platform", arg2[] = "offscreen";
        static char* argv[] = {arg0, arg1, arg2, nullptr};
        g_previousHandler = qInstallMessageHandler(QuietStartupHandler);
        auto app = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler(g_previousHandler);
        return app;
    }();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

CSnapshotText::CSnapshotText() : m_font(QStringLiteral("Arial"))
{
    m_font.setWeight(QFont::Bold);
    // Solid letters: the outline stays pure black and the centre pure white.
    m_font.setStyleStrategy(QFont::NoAntialias);
    // A height of 14 is the cell (ascent plus descent), not the em: scale the
    // em to the cell the font reports at a large size.
    QFont probe(m_font);
    probe.setPixelSize(1000);
    const QFontMetricsF metrics(probe);
    const double cell = metrics.ascent() + metrics.descent();
    m_font.setPixelSize(std::max(1, qRound(14 * 1000 / (cell > 0 ? cell : 1000))));
}

void CSnapshotText::DrawOutlined(QImage& image, const QString& text, int x, int y) const
{
    QPainter painter(&image);
    painter.setFont(m_font);
    painter.setBackgroundMode(Qt::TransparentMode);
    // QPainter places text by its baseline; the cell's top is one ascent above.
    const int baseline = y + painter.fontMetrics().ascent();
    painter.setPen(QColor(0, 0, 0));
    static constexpr int kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
    for (const auto& d : kAround)
        painter.drawText(x + d[0], baseline + d[1], text);
    painter.setPen(QColor(255, 255, 255));
    painter.drawText(x, baseline, text);
}

} // namespace orvel
