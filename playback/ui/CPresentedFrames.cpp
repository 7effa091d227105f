/*
 * Keeps the newest picture per channel for the viewer and carries the engine's frames and stop
 * requests from the timer thread to the GUI thread. PresentFrame converts the decoded picture to
 * RGB32 before locking, then stores it in the channel's slot with a new serial under the mutex.
 * Off the GUI thread, only the first frame since the last wake writes the eventfd, so many frames
 * cause one wake. OnWake runs on the GUI thread, drains the counter and emits StopRequested before
 * FramesPresented. Latest, PresentMask and Clear use the same mutex.
 */
#include "playback/ui/CPresentedFrames.h"

#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

#include "decode/SimdDispatch.h"

namespace orvel {

CPresentedFrames::CPresentedFrames(QObject* parent)
    : QObject(parent), m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    // The notifier exists only when eventfd succeeded.
    if (m_wake.Get() >= 0) {
        m_notifier = new QSocketNotifier(m_wake.Get(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &CPresentedFrames::OnWake);
    }
}

void CPresentedFrames::Wake()
{
    const std::uint64_t one = 1;
    // A full counter (never in practice) still leaves the descriptor readable.
    [[maybe_unused]] const ssize_t written = ::write(m_wake.Get(), &one, sizeof one);
}

void CPresentedFrames::OnWake()
{
    std::uint64_t count = 0;
    // Reading the eventfd resets its counter to zero, so the notifier stays quiet until the next
    // write.
    [[maybe_unused]] const ssize_t got = ::read(m_wake.Get(), &count, sizeof count);
    // Each flag is cleared before its signal, so a frame presented during a slot sets it again and
    // wakes again.
    if (m_stopPending.exchange(false))
        emit StopRequested(m_stopReason.load());
    if (m_deliveryPending.exchange(false))
        emit FramesPresented();
}

namespace {

// One row of blue-green-red bytes as 0xffRRGGBB words.
void RowToRgb32(const std::uint8_t* s, std::uint32_t* d, int width)
{
    for (int x = 0; x < width; ++x, s += 3)
        d[x] = 0xff000000u | (std::uint32_t{s[2]} << 16) | (std::uint32_t{s[1]} << 8) | s[0];
}

#if defined(__x86_64__) || defined(__i386__)
// The same, 16 pixels a step: the 48 bytes are split at pixel boundaries into
// four groups of 12, each spread to four words with one shuffle.
__attribute__((target("ssse3"))) void RowToRgb32Ssse3(const std::uint8_t* s, std::uint32_t* d, int width)
{
    // Places bytes 0-2, 3-5, 6-8 and 9-11 of a group in the low three bytes of four words; -1
    // zeroes each top byte for the alpha OR.
    const __m128i spread = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xff000000u));
    int x = 0;
    for (; x + 16 <= width; x += 16, s += 48, d += 16) {
        const __m128i c0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i c1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        // Byte windows 0-11, 12-23, 24-35 and 36-47, each moved to the register's low 12 bytes,
        // hold pixels 0-3, 4-7, 8-11 and 12-15.
        const __m128i groups[4] = {c0, _mm_alignr_epi8(c1, c0, 12), _mm_alignr_epi8(c2, c1, 8), _mm_srli_si128(c2, 4)};
        for (int i = 0; i < 4; ++i)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i),
                             _mm_or_si128(_mm_shuffle_epi8(groups[i], spread), alpha));
    }
    // s and d have already advanced, so fewer than 16 leftover pixels go through the plain loop.
    RowToRgb32(s, d, width - x);
}
#endif

using RowFn = void (*)(const std::uint8_t*, std::uint32_t*, int);

RowFn RowConverter()
{
#if defined(__x86_64__) || defined(__i386__)
    // Chosen once, on the first call; the SSSE3 path needs both UseSse2Kernels and CPU support.
    static const RowFn chosen = UseSse2Kernels() && __builtin_cpu_supports("ssse3") ? RowToRgb32Ssse3 : RowToRgb32;
    return chosen;
#else
    return RowToRgb32;
#endif
}

} // namespace

QImage CPresentedFrames::ToImage(const DecodedPicture& picture)
{
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0)
        return {};
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    // Source rows are packed three bytes per pixel with no padding; at height 240, output row 0
    // comes from source row 239.
    const std::size_t row = static_cast<std::size_t>(picture.width) * 3;
    const RowFn convert = RowConverter();
    for (int y = 0; y < picture.height; ++y)   // rows come bottom first
        convert(picture.pixels + static_cast<std::size_t>(picture.height - 1 - y) * row,
                reinterpret_cast<std::uint32_t*>(image.scanLine(y)), picture.width);
    return image;
}

void CPresentedFrames::PresentFrame(int channel, const FrameEntry& record, const DecodedPicture& picture)
{
    // Frames for channels outside 0 to kChannelCount - 1 are dropped before any conversion.
    if (channel < 0 || channel >= kChannelCount)
        return;
    QImage image = ToImage(picture);
    {
        const std::lock_guard lock(m_mutex);
        PresentedFrame& slot = m_frames[static_cast<std::size_t>(channel)];
        slot.record = record;
        slot.picture = std::move(image);
        // One counter for all channels, so serials also order frames across channels.
        slot.serial = ++m_serial;
    }
    // A seek or a step on the window's thread shows its pictures at once.
    if (QThread::currentThread() == thread()) {
        emit FramesPresented();
        return;
    }
    // Only the frame that sets the flag writes the descriptor; later ones ride on the same wake.
    if (!m_deliveryPending.exchange(true))
        Wake();
}

void CPresentedFrames::Stop(StopReason reason)
{
    // On the window's thread (a seek, a step) play stops before the engine
    // moves; from the timer's thread it is left for the GUI thread, never
    // waited for.
    if (QThread::currentThread() == thread()) {
        emit StopRequested(static_cast<int>(reason));
        return;
    }
    // The reason is stored before the flag, so OnWake, which reads the flag first, finds it set.
    m_stopReason = static_cast<int>(reason);
    m_stopPending = true;
    Wake();
}

PresentedFrame CPresentedFrames::Latest(int channel) const
{
    const std::lock_guard lock(m_mutex);
    if (channel < 0 || channel >= kChannelCount)
        return {};
    return m_frames[static_cast<std::size_t>(channel)];
}

std::uint16_t CPresentedFrames::PresentMask() const
{
    const std::lock_guard lock(m_mutex);
    std::uint16_t mask = 0;
    for (int c = 0; c < kChannelCount; ++c)
        if (!m_frames[static_cast<std::size_t>(c)].picture.isNull())
            mask = static_cast<std::uint16_t>(mask | (1u << c));
    return mask;
}

void CPresentedFrames::Clear()
{
    const std::lock_guard lock(m_mutex);
    // m_serial is left as it is, so serials keep growing after another backup is opened.
    m_frames = {};
}

} // namespace orvel
