/*
 * Implements picture mode: a marking model for a ring of 27 thumbnails, integer geometry for the
 * home, zoomed, panned and thumbnail rectangles, and the widget that joins them. OnFramesPresented
 * hands the channel's newest presented frame to ShowPicture, which shows it large and, while the
 * strip is on, writes it into CThumbnailStrip. Thumbnail clicks change marking through Click, and
 * the adjustment and filter act on the strip's current thumbnail. Layout must run before m_picture
 * is taken from m_home, because mode entry, strip toggling and resizing all recompute the home
 * rectangle.
 */
#include "export/ui/CPictureView.h"

#include "playback/ui/CVideoArea.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <span>

#include "data/LocalTime.h"
#include "data/CBackupMgr.h"
#include "decode/AdjustPicture.h"
#include "playback/ui/CPresentedFrames.h"
#include "skin/CPanelHost.h"

namespace orvel {

std::vector<std::uint8_t> BgrBottomUp(const QImage& image)
{
    // Converting to RGB888 gives three bytes per pixel in red, green, blue order. The loop swaps
    // the first and third byte and writes source row y to output row h - 1 - y, with no row
    // padding. For a 2 x 2 image, source row 0 lands at byte offset 6 and row 1 at offset 0.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* src = rgb.constScanLine(y);
        std::uint8_t* dst = out.data() + static_cast<std::size_t>(h - 1 - y) * w * 3;
        for (int x = 0; x < w; ++x) {
            dst[3 * x] = src[3 * x + 2];
            dst[3 * x + 1] = src[3 * x + 1];
            dst[3 * x + 2] = src[3 * x];
        }
    }
    return out;
}

// ---- the strip's marking rules ----

void CThumbnailStrip::Reset()
{
    m_pictures = {};
    m_state.fill(kUnmarked);
    m_marked = 0;
    m_write = 0;
}

void CThumbnailStrip::SetState(int n, int state)
{
    // m_marked mirrors m_state as a bitmask: bit n is set for a current or marked thumbnail and
    // cleared only for kUnmarked, so 27 thumbnails fit in 32 bits. n is not range checked and must
    // lie in 0..26.
    m_state[n] = state;
    if (state == kUnmarked)
        m_marked &= ~(1u << n);
    else
        m_marked |= 1u << n;
}

int CThumbnailStrip::Add(const StripPicture& picture)
{
    // The strip is a ring: after thumbnail 26 the write position wraps to 0, so the 28th picture
    // overwrites slot 0 whatever its marking.
    const int p = m_write;
    SetState(p, kCurrent);
    m_pictures[p] = picture;
    // The thumbnail current before this one is unmarked: one search from p + 1 round to p.
    for (int i = (p + 1) % kCount; i != p; i = (i + 1) % kCount) {
        if (m_state[i] == kCurrent) {
            SetState(i, kUnmarked);
            break;
        }
    }
    m_write = (p + 1) % kCount;
    return p;
}

int CThumbnailStrip::Click(int n)
{
    // Out-of-range numbers report unmarked, and empty thumbnails keep their state, so neither
    // changes the strip.
    if (n < 0 || n >= kCount || m_pictures[n].Empty())
        return n >= 0 && n < kCount ? m_state[n] : kUnmarked;
    // Clicking a thumbnail that is not current makes it current and demotes the old current one to
    // marked, keeping it in the marked set. Clicking the current one unmarks it and leaves none
    // current, after which Current returns -1.
    if (m_state[n] == kMarked || m_state[n] == kUnmarked) {
        for (int i = 0; i < kCount; ++i)
            if (m_state[i] == kCurrent)
                SetState(i, kMarked);
        SetState(n, kCurrent);
    } else {
        SetState(n, kUnmarked);
    }
    return m_state[n];
}

std::vector<int> CThumbnailStrip::Marked() const
{
    // Read from the bitmask, so the current thumbnail is listed along with the marked ones.
    std::vector<int> marked;
    for (int i = 0; i < kCount; ++i)
        if (m_marked & (1u << i))
            marked.push_back(i);
    return marked;
}

int CThumbnailStrip::Current() const
{
    for (int i = 0; i < kCount; ++i)
        if (m_state[i] == kCurrent)
            return i;
    return -1;
}

// ---- geometry ----

namespace picture_geometry {

QRect HomeRect(const QSize& view)
{
    // For an 800 x 600 view: h is 300, w is 400, and the rectangle sits at (200, 150).
    const int h = view.height() / 2;
    const int w = h * 4 / 3;
    return QRect((view.width() - w) / 2, (view.height() - h) / 2, w, h);
}

QRect ZoomRect(const QRect& current, const QRect& home, double zoom)
{
    // zoom is in tenths: a 400 x 300 home at zoom 15 becomes 600 x 450. Growing from the home
    // rectangle at (200, 150) gives dw 200 and dh 150, so the result starts at (100, 75); an odd
    // change puts the extra pixel on the right or bottom.
    const int w = static_cast<int>(home.width() * zoom * 0.1);
    const int h = static_cast<int>(home.height() * zoom * 0.1);
    const int dw = w - current.width();
    const int dh = h - current.height();
    // Left and right move by half the change each, top and bottom likewise.
    const int left = current.left() - dw / 2;
    const int top = current.top() - dh / 2;
    return QRect(left, top, w, h);
}

QRect PanRect(const QRect& current, const QPoint& offset, const QSize& view)
{
    QRect r = current.translated(offset);
    constexpr int kKeep = 5;
    // QRect bottom and right are inclusive, hence the + 1; each check keeps at least 5 rows or
    // columns of the picture inside the view on that side.
    if (r.top() > view.height() - kKeep)
        r.moveTop(view.height() - kKeep);
    if (r.bottom() + 1 < kKeep)
        r.moveBottom(kKeep - 1);
    if (r.left() > view.width() - kKeep)
        r.moveLeft(view.width() - kKeep);
    if (r.right() + 1 < kKeep)
        r.moveRight(kKeep - 1);
    return r;
}

QRect ThumbnailRect(const QSize& strip, int i)
{
    const int w = strip.width();
    const int h = strip.height();
    // Nine columns of pitch d and three rows of pitch r + 4, the top offset taking the remainder
    // of h / 3. For a 900 x 180 strip, d is 98 and r 56, so thumbnail 10 (column 1, row 1) is 93 x
    // 56 at (107, 60).
    const int d = (w - 3) / 9 - 1;
    const int r = h / 3 - 4;
    return QRect(9 + (i % 9) * d, h - 3 * (h / 3) + (i / 9) * (r + 4), d - 5, r);
}

double DragZoom(double zoom, int dx)
{
    // The whole step: a drag across a third of the view spans the range.
    const int step = static_cast<int>(dx * 0.05);
    return std::clamp(zoom + step, 10.0, 30.0);
}

} // namespace picture_geometry

// ---- the view ----

CPictureView::CPictureView(CPanelHost& host, CPresentedFrames& frames, QWidget* parent)
    : QWidget(parent), m_host(host), m_frames(frames)
{
    setObjectName(QStringLiteral("PictureView"));
    // paintEvent fills its whole rectangle black first, so no erase behind it is needed.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_strip.Reset();
    connect(&m_frames, &CPresentedFrames::FramesPresented, this, &CPictureView::OnFramesPresented);
    // A channel chosen in picture mode is the one shown large and collected.
    if (auto* area = qobject_cast<CVideoArea*>(parent))
        connect(area, &CVideoArea::ChannelSelected, this, [this](int channel) {
            // Only while picture mode is on and for another channel; re-entering clears the strip
            // and the zoom.
            if (m_on && channel != m_channel)
                SetPictureMode(true, channel);
        });
    hide();
}

void CPictureView::SetPictureMode(bool on, int channel)
{
    // Leaving only hides the view; strip, picture and channel stay until the next entry resets
    // them.
    m_on = on;
    if (!on) {
        hide();
        return;
    }
    m_channel = std::clamp(channel, 0, kChannelCount - 1);
    // With no open backup the name stays empty and DrawOverlay labels the picture CH-nn instead.
    m_cameraName = m_host.Backup().IsOpen()
                       ? QString::fromStdString(m_host.Backup().CameraNames().Name(m_channel))
                       : QString();
    m_strip.Reset();
    m_large = QImage();
    m_zoom = 10;
    m_stripOn = true;
    if (QWidget* area = parentWidget())
        setGeometry(area->rect());
    Layout();
    m_picture = m_home;
    show();
    raise();
    emit StripShown(true);
    // The channel's newest picture at once.
    const PresentedFrame latest = m_frames.Latest(m_channel);
    // Recording the serial keeps OnFramesPresented from adding this same frame to the strip a
    // second time.
    m_lastSerial = latest.serial;
    if (!latest.picture.isNull())
        ShowPicture(StripPicture{latest.picture, latest.picture, latest.record});
}

void CPictureView::SetThumbnailStrip(bool on)
{
    m_stripOn = on;
    Layout();
    // A new layout changes m_home, so the picture returns to the home centre at the current zoom
    // and any pan is dropped; resizeEvent does the same.
    m_picture = picture_geometry::ZoomRect(m_home, m_home, m_zoom);
    update();
    emit StripShown(on);
}

void CPictureView::Layout()
{
    const QRect client = rect();
    if (m_stripOn) {
        // For a 600-pixel-high view the zoom view is 420 high and the strip 180 high, starting at
        // y 420.
        m_zoomView = QRect(0, 0, client.width(), static_cast<int>(client.height() * 0.7));
        const int stripHeight = static_cast<int>(client.height() * 0.3);
        m_stripRect = QRect(0, client.height() - stripHeight, client.width(), stripHeight);
    } else {
        m_zoomView = client;
        m_stripRect = QRect();
    }
    m_home = picture_geometry::HomeRect(m_zoomView.size());
}

QRect CPictureView::ThumbnailRect(int i) const
{
    return picture_geometry::ThumbnailRect(m_stripRect.size(), i).translated(m_stripRect.topLeft());
}

void CPictureView::resizeEvent(QResizeEvent*)
{
    Layout();
    m_picture = picture_geometry::ZoomRect(m_home, m_home, m_zoom);
}

void CPictureView::OnFramesPresented()
{
    if (!m_on)
        return;
    // Pictures arrive coalesced: the strip collects the newest one of each delivery.
    const PresentedFrame latest = m_frames.Latest(m_channel);
    if (latest.picture.isNull() || latest.serial == m_lastSerial)
        return;
    // The serial is taken before the channel check, so a frame of another channel is skipped once
    // and not looked at again.
    m_lastSerial = latest.serial;
    if (latest.record.channel != m_channel)
        return;
    ShowPicture(StripPicture{latest.picture, latest.picture, latest.record});
}

void CPictureView::ShowPicture(const StripPicture& picture)
{
    m_large = picture.shown;
    m_largeRecord = picture.record;
    if (m_stripOn)
        m_strip.Add(picture);
    update();
}

void CPictureView::ClickThumbnail(int n)
{
    // The large picture changes only when the click leaves the thumbnail current; unmarking keeps
    // the previous large picture.
    if (m_strip.Click(n) == CThumbnailStrip::kCurrent) {
        m_large = m_strip.Picture(n).shown;
        m_largeRecord = m_strip.Picture(n).record;
    }
    update();
}

void CPictureView::ApplyAdjustment(int brightness, int contrast)
{
    const int n = m_strip.Current();
    if (n < 0)
        return;
    StripPicture& picture = m_strip.Picture(n);
    // Each adjustment starts from the stored original, so repeated steps do not compound. QImage
    // rows may be padded, so pixels are packed row by row into a tight w x h x 3 buffer before the
    // call and copied back the same way after it.
    QImage rgb = picture.original.convertToFormat(QImage::Format_RGB888);
    const int w = rgb.width(), h = rgb.height();
    std::vector<std::uint8_t> packed(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        std::copy_n(rgb.constScanLine(y), w * 3, packed.data() + static_cast<std::size_t>(y) * w * 3);
    std::vector<std::uint8_t> work;
    // The adjustment treats the three bytes alike in order; hue and saturation stay.
    const std::uint8_t* out =
        AdjustPicture(w, h, std::span<const std::uint8_t>(packed), static_cast<std::size_t>(w) * h, 128, brightness,
                      128, contrast, work);
    QImage adjusted(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        std::copy_n(out + static_cast<std::size_t>(y) * w * 3, w * 3, adjusted.scanLine(y));
    // The result replaces the thumbnail's shown picture, so the strip and the large view both show
    // it; other marked thumbnails keep theirs.
    picture.shown = adjusted.convertToFormat(QImage::Format_RGB32);
    m_large = picture.shown;
    m_largeRecord = picture.record;
    update();
}

void CPictureView::ApplyFilter()
{
    const int n = m_strip.Current();
    if (n < 0)
        return;
    // The filter smooths the shown picture: scaled to 704 x 560 with linear
    // interpolation for the view; the strip keeps the picture as it was.
    m_large = m_strip.Picture(n).shown.scaled(704, 560, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
}

void CPictureView::DrawOverlay(QPainter& painter) const
{
    if (m_large.isNull())
        return;
    const LocalFields t = ToLocalFields(m_largeRecord.time);
    // Channel index 2 without a camera name is labelled CH-03.
    const QString camera =
        m_cameraName.isEmpty() ? QStringLiteral("CH-%1").arg(m_channel + 1, 2, 10, QLatin1Char('0')) : m_cameraName;
    const QString text = QStringLiteral("%1   %2/%3/%4 %5:%6:%7")
                             .arg(camera)
                             .arg(t.year)
                             .arg(t.month, 2, 10, QLatin1Char('0'))
                             .arg(t.day, 2, 10, QLatin1Char('0'))
                             .arg(t.hour, 2, 10, QLatin1Char('0'))
                             .arg(t.minute, 2, 10, QLatin1Char('0'))
                             .arg(t.second, 2, 10, QLatin1Char('0'));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(m_zoomView.adjusted(8, 6, -8, -6), Qt::AlignLeft | Qt::AlignTop, text);
}

void CPictureView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    painter.save();
    // The clip keeps a zoomed or panned picture off the strip; restoring before the overlay and
    // strip lets those draw outside it.
    painter.setClipRect(m_zoomView);
    if (!m_large.isNull())
        painter.drawImage(m_picture, m_large);
    painter.restore();
    DrawOverlay(painter);
    if (!m_stripOn)
        return;
    painter.fillRect(m_stripRect, QColor(0x16, 0x19, 0x1e));
    for (int i = 0; i < CThumbnailStrip::kCount; ++i) {
        const QRect r = ThumbnailRect(i);
        const StripPicture& p = m_strip.Picture(i);
        if (!p.Empty())
            painter.drawImage(r, p.shown);
        else
            painter.fillRect(r, QColor(0x24, 0x28, 0x30));
        const int state = m_strip.State(i);
        // Cyan marks the current thumbnail, yellow a marked one, white an unmarked one; empty
        // thumbnails get a 1-pixel line.
        const QColor border = state == CThumbnailStrip::kCurrent ? Qt::cyan
                              : state == CThumbnailStrip::kMarked ? Qt::yellow
                                                                   : Qt::white;
        painter.setPen(QPen(border, p.Empty() ? 1 : 2));
        painter.drawRect(r.adjusted(-1, -1, 0, 0));
    }
}

void CPictureView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // A press inside the strip only picks a thumbnail and never starts a drag; empty thumbnails
    // are ignored.
    if (m_stripOn && m_stripRect.contains(pos)) {
        for (int i = 0; i < CThumbnailStrip::kCount; ++i)
            if (ThumbnailRect(i).contains(pos) && !m_strip.Picture(i).Empty())
                ClickThumbnail(i);
        return;
    }
    if (m_large.isNull() || !m_picture.contains(pos) || m_tool == kToolNone)
        return;
    setCursor(m_tool == kToolZoom ? Qt::SizeHorCursor : Qt::ClosedHandCursor);
    m_dragging = true;
    m_lastPoint = pos;
}

void CPictureView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPoint pos = event->position().toPoint();
    if (m_tool == kToolZoom) {
        const double zoom = picture_geometry::DragZoom(m_zoom, pos.x() - m_lastPoint.x());
        if (zoom != m_zoom) {
            m_zoom = zoom;
            m_lastPoint = pos;
            // Zooming from m_picture rather than the home rectangle keeps the centre where panning
            // left it.
            m_picture = picture_geometry::ZoomRect(m_picture, m_home, m_zoom);
        }
    } else if (m_tool == kToolPan) {
        m_picture = picture_geometry::PanRect(m_picture, pos - m_lastPoint, m_zoomView.size());
        m_lastPoint = pos;
    }
    update();
}

void CPictureView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return;
    m_dragging = false;
    unsetCursor();
    update();
}

} // namespace orvel
