#pragma once
// The text burnt into snapshots: white letters with a one-pixel black outline
// in "Arial" bold of cell height 14 (Liberation Sans stands in for Arial),
// drawn with QPainter on a QImage so that the viewer and the command line draw
// the same letters. No widgets.

#include <QFont>
#include <QImage>
#include <QString>

namespace orvel {

class CSnapshotText {
public:
    // Qt draws text only while a QGuiApplication exists. The viewer has its
    // own; for headless callers the first call creates one on the offscreen
    // platform (no display needed) and keeps it until exit, so call it from the
    // main thread before any other thread saves. False when a plain
    // QCoreApplication is in the way, which cannot draw text.
    static bool EnsureGuiApplication();

    CSnapshotText();

    // Draws text in black at the eight neighbours of (x, y), then in white at
    // (x, y); (x, y) is the top-left corner of the text's cell.
    void DrawOutlined(QImage& image, const QString& text, int x, int y) const;

    const QFont& Font() const { return m_font; }

private:
    QFont m_font;
};

} // namespace orvel
