#pragma once
// Picture mode's view inside the video area: one channel large in a zoom view
// that zooms (1.0 to 3.0) and pans with the mouse, and below it a strip of 27
// thumbnails that collects the channel's presented pictures. The user marks
// thumbnails; the picture tool panel saves, prints and adjusts the marked ones.

#include <QImage>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <vector>

#include "data/BackupTypes.h"

namespace orvel {

class CPanelHost;
class CPresentedFrames;

// One picture of the strip: as presented, and as shown after the brightness
// and contrast adjustment.
struct StripPicture {
    QImage original;   // RGB32, top row first; null while the thumbnail is empty
    QImage shown;
    FrameEntry record;

    bool Empty() const { return original.isNull(); }
};

// A picture as the still writer takes it: 24 bits, blue-green-red, bottom row first.
std::vector<std::uint8_t> BgrBottomUp(const QImage& image);

// The strip's marking rules, without widgets.
class CThumbnailStrip {
public:
    static constexpr int kCount = 27;
    // Thumbnail states: current and marked, marked, not marked.
    static constexpr int kCurrent = 1;
    static constexpr int kMarked = 0;
    static constexpr int kUnmarked = -1;

    void Reset();
    // Writes a picture at the write position: it becomes current and marked,
    // the previous current one is unmarked. Returns the thumbnail written.
    int Add(const StripPicture& picture);
    // A click on a thumbnail that holds a picture; returns its new state.
    int Click(int n);

    int State(int n) const { return m_state[n]; }
    int WritePosition() const { return m_write; }
    std::uint32_t MarkedSet() const { return m_marked; }
    // The marked thumbnails in ascending number.
    std::vector<int> Marked() const;
    // The current (state 1) thumbnail, or -1.
    int Current() const;
    const StripPicture& Picture(int n) const { return m_pictures[n]; }
    StripPicture& Picture(int n) { return m_pictures[n]; }

private:
    void SetState(int n, int state);

    std::array<StripPicture, kCount> m_pictures;
    std::array<int, kCount> m_state{};
    std::uint32_t m_marked = 0;
    int m_write = 0;
};

// Where things go in the view, as integer arithmetic on its sizes.
namespace picture_geometry {
// The picture at zoom 1.0: half the view's height, 4:3, centred.
QRect HomeRect(const QSize& view);
// The rectangle zoomed about its centre to home x zoom / 10 (zoom 10..30).
QRect ZoomRect(const QRect& current, const QRect& home, double zoom);
// Moved by offset, then held so that 5 pixels stay inside the view.
QRect PanRect(const QRect& current, const QPoint& offset, const QSize& view);
// Thumbnail i in a strip of the given client size.
QRect ThumbnailRect(const QSize& strip, int i);
// One zoom drag step for a horizontal movement, clamped to 10..30.
double DragZoom(double zoom, int dx);
} // namespace picture_geometry

class CPictureView : public QWidget {
    Q_OBJECT
public:
    enum MouseTool { kToolNone = 1, kToolZoom = 2, kToolPan = 3 };

    CPictureView(CPanelHost& host, CPresentedFrames& frames, QWidget* parent = nullptr);

    // Enters picture mode on a channel (the strip refilled from empty) or leaves it.
    void SetPictureMode(bool on, int channel);
    bool PictureMode() const { return m_on; }
    int Channel() const { return m_channel; }
    const QString& CameraName() const { return m_cameraName; }
    void SetThumbnailStrip(bool on);
    bool ThumbnailStripOn() const { return m_stripOn; }
    void SetMouseTool(int tool) { m_tool = tool; }
    int MouseTool() const { return m_tool; }

    // A presented picture of the view's channel: shown large and collected.
    void ShowPicture(const StripPicture& picture);
    void ClickThumbnail(int n);
    // Redraws the current picture through the brightness and contrast levels.
    void ApplyAdjustment(int brightness, int contrast);
    // The smoothing filter on the current picture (for the view only).
    void ApplyFilter();

    CThumbnailStrip& Strip() { return m_strip; }
    const CThumbnailStrip& Strip() const { return m_strip; }
    QRect ZoomViewRect() const { return m_zoomView; }
    QRect StripRect() const { return m_stripRect; }
    QRect HomeRect() const { return m_home; }
    QRect PictureRect() const { return m_picture; }
    const QImage& LargePicture() const { return m_large; }
    double Zoom() const { return m_zoom; }
    // The thumbnail rectangle i in view coordinates.
    QRect ThumbnailRect(int i) const;

signals:
    // The strip was switched on or off (entering picture mode switches it on).
    void StripShown(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Layout();
    void OnFramesPresented();
    void DrawOverlay(QPainter& painter) const;

    CPanelHost& m_host;
    CPresentedFrames& m_frames;
    QString m_cameraName;
    CThumbnailStrip m_strip;
    bool m_on = false;
    bool m_stripOn = true;
    int m_channel = 0;
    int m_tool = kToolNone;
    std::uint64_t m_lastSerial = 0;
    QImage m_large;          // the picture of the zoom view
    FrameEntry m_largeRecord;
    QRect m_zoomView;
    QRect m_stripRect;
    QRect m_home;
    QRect m_picture;
    double m_zoom = 10;
    bool m_dragging = false;
    QPoint m_lastPoint;
};

} // namespace orvel
