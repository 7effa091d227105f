#pragma once
// One video window of the display area: it shows one channel's picture
// stretched to its size with the on-screen text over it, or the idle picture
// when it shows no channel. While play runs pictures are stretched without
// smoothing (fast); a still picture is smoothed.

#include <QImage>
#include <QWidget>

#include "playback/ui/COnScreenText.h"

namespace orvel {

struct PresentedFrame;

class CVideoWindow : public QWidget {
    Q_OBJECT
public:
    enum Kind { kSmall = 0, kThumbnail = 1, kLarge = 2, kZoom = 3 };

    CVideoWindow(int index, Kind kind, QWidget* parent = nullptr);

    int Index() const { return m_index; }
    Kind WindowKind() const { return m_kind; }
    int Channel() const { return m_channel; }
    bool HasPicture() const { return m_text.hasPicture; }
    // The picture shown (the idle picture when none).
    const QImage& Picture() const { return m_picture; }
    const OnScreenText& Text() const { return m_text; }

    // Shows a channel's frame; a frame without picture shows the idle one.
    void ShowPicture(int channel, const PresentedFrame& frame, const QString& cameraName);
    // Back to the idle picture and no channel.
    void Clear();
    // Laid out in the current layout (draws its border and time stamp).
    void SetLaidOut(bool laidOut);
    void SetTextOn(bool on);
    void SetTimeStampOn(bool on);
    void SetSmooth(bool smooth);

    // The picture shown when no channel is: read once from the data folder.
    static const QImage& IdlePicture();

signals:
    void Clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_index;
    Kind m_kind;
    int m_channel = -1;
    QImage m_picture;
    OnScreenText m_text;
    bool m_smooth = true;
};

} // namespace orvel
