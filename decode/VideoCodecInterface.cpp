#include "decode/VideoCodecInterface.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include "decode/LibavHandles.h"

namespace orvel {

namespace {

// Damaged recordings are common; libavcodec's complaints about them only show
// when tracing is asked for.
void QuietLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("ORVEL_TRACE") == nullptr)
            av_log_set_level(AV_LOG_QUIET);
    });
}

// A decoded picture as planes of 8-bit samples: luma plus two chroma planes
// subsampled by 2^shiftX x 2^shiftY, or luma alone (grey pictures).
struct PlanarView {
    const AVFrame* frame;
    int shiftX = 0;
    int shiftY = 0;
    bool grey = false;

    std::uint8_t Y(int x, int y) const { return frame->data[0][static_cast<std::ptrdiff_t>(y) * frame->linesize[0] + x]; }
    std::uint8_t C(int plane, int x, int y) const
    {
        if (grey)
            return 128;
        return frame->data[plane][static_cast<std::ptrdiff_t>(y >> shiftY) * frame->linesize[plane] + (x >> shiftX)];
    }
};

// Only planar 8-bit YUV (any subsampling) and grey are taken; the Motion-JPEG
// decoder gives nothing else for the streams the recorder writes.
bool ViewOf(const AVFrame* frame, PlanarView& view)
{
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
    if (d == nullptr || (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BE)) != 0)
        return false;
    view.frame = frame;
    if (d->nb_components == 1 && d->comp[0].depth == 8 && d->comp[0].step == 1) {
        view.grey = true;
        return true;
    }
    if (d->nb_components != 3 || (d->flags & AV_PIX_FMT_FLAG_PLANAR) == 0)
        return false;
    for (int i = 0; i < 3; ++i)
        if (d->comp[i].depth != 8 || d->comp[i].step != 1 || d->comp[i].plane != i)
            return false;
    view.shiftX = d->log2_chroma_w;
    view.shiftY = d->log2_chroma_h;
    return true;
}

} // namespace

struct VideoCodecInterface::Context {
    AvCodecContextPtr codec;
    AvFramePtr frame;
    AvPacketPtr packet;
    // MP42 pictures to RGB, and the colour matrix and range it was set for.
    SwsContextPtr scaler;
    int scalerColourSpace = -1;
    int scalerFullRange = -1;
};

namespace {

// What a standard MPEG-4 decompressor hands over: libswscale's conversion with
// the colour matrix and range the stream signals (ITU-R BT.601, limited range,
// when it signals none), as 24-bit pixels blue first, bottom row first.
bool ToBottomUpBgr(SwsContextPtr& scaler, int& colourSpace, int& fullRange, const AVFrame* frame, std::uint8_t* out,
                   std::size_t rowBytes)
{
    const int width = frame->width;
    const int height = frame->height;
    SwsContext* cached = sws_getCachedContext(scaler.release(), width, height, static_cast<AVPixelFormat>(frame->format),
                                              width, height, AV_PIX_FMT_BGR24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (cached == nullptr)
        return false;
    if (cached != scaler.get()) {
        scaler.reset(cached);
        colourSpace = fullRange = -1;   // a new context starts from libswscale's defaults
    }
    // AVCOL_SPC_* and SWS_CS_* share their numbers; unknown ones mean BT.601.
    const int space = frame->colorspace;
    const int full = frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0;
    if (space != colourSpace || full != fullRange) {
        if (sws_setColorspaceDetails(cached, sws_getCoefficients(space), full, sws_getCoefficients(SWS_CS_DEFAULT), 1, 0,
                                     1 << 16, 1 << 16) < 0)
            return false;
        colourSpace = space;
        fullRange = full;
    }
    // A negative stride writes the rows from the bottom up.
    std::uint8_t* const rows[4] = {out + static_cast<std::size_t>(height - 1) * rowBytes, nullptr, nullptr, nullptr};
    const int strides[4] = {-static_cast<int>(rowBytes), 0, 0, 0};
    return sws_scale(cached, frame->data, frame->linesize, 0, height, rows, strides) == height;
}

} // namespace

VideoCodecInterface::VideoCodecInterface() { QuietLibraryLog(); }

VideoCodecInterface::~VideoCodecInterface() = default;

void VideoCodecInterface::Close()
{
    m_context.reset();
    m_codec = Codec::None;
    m_width = m_height = -1;
}

bool VideoCodecInterface::Connect(Codec codec, int width, int height)
{
    if (m_context && m_codec == codec && m_width == width && m_height == height)
        return true;
    Close();
    if (codec == Codec::None || width < 2 || width % 2 != 0 || height < 1 ||
        static_cast<std::int64_t>(width) * height > kMaxPixels)
        return false;

    const AVCodec* decoder = avcodec_find_decoder(codec == Codec::Mp42 ? AV_CODEC_ID_MSMPEG4V2 : AV_CODEC_ID_MJPEG);
    if (decoder == nullptr)
        return false;
    auto context = std::make_unique<Context>();
    context->codec.reset(avcodec_alloc_context3(decoder));
    context->frame.reset(av_frame_alloc());
    context->packet.reset(av_packet_alloc());
    if (!context->codec || !context->frame || !context->packet)
        return false;
    // MS-MPEG4 pictures carry no size of their own: the header's size is it.
    context->codec->width = context->codec->coded_width = width;
    context->codec->height = context->codec->coded_height = height;
    context->codec->codec_tag = codec == Codec::Mp42 ? kFourCCMp42 : kFourCCMjpg;
    // One frame in, one picture out, in the calling thread; damaged data
    // fails the frame instead of being concealed.
    context->codec->thread_count = 1;
    context->codec->err_recognition = AV_EF_EXPLODE;
    if (avcodec_open2(context->codec.get(), decoder, nullptr) < 0)
        return false;

    m_context = std::move(context);
    m_codec = codec;
    m_width = m_openWidth = width;
    m_height = m_openHeight = height;
    ++m_openCount;
    return true;
}

BitmapInfoHeader VideoCodecInterface::OutputFormat() const
{
    BitmapInfoHeader h;
    h.biWidth = m_openWidth;
    h.biHeight = m_openHeight;
    h.biPlanes = 1;
    const bool rgb = m_codec == Codec::Mp42;
    h.biBitCount = rgb ? 24 : 16;
    h.biCompression = rgb ? 0 : kFourCCYuy2;
    h.biSizeImage = static_cast<std::uint32_t>(m_openWidth) * static_cast<std::uint32_t>(m_openHeight) * (rgb ? 3 : 2);
    return h;
}

bool VideoCodecInterface::Decompress(std::span<const std::uint8_t> data, std::span<std::uint8_t> out)
{
    if (!m_context || data.empty() || data.size() > static_cast<std::size_t>(INT32_MAX / 2))
        return false;
    const int width = m_openWidth;
    const int height = m_openHeight;
    const bool rgb = m_codec == Codec::Mp42;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * (rgb ? 3 : 2);
    if (out.size() < rowBytes * static_cast<std::size_t>(height))
        return false;

    // av_new_packet adds the zeroed tail the bitstream readers may look into.
    AVPacket* packet = m_context->packet.get();
    av_packet_unref(packet);
    if (av_new_packet(packet, static_cast<int>(data.size())) < 0)
        return false;
    std::memcpy(packet->data, data.data(), data.size());
    AVCodecContext* codec = m_context->codec.get();
    AVFrame* frame = m_context->frame.get();
    av_frame_unref(frame);
    const int sent = avcodec_send_packet(codec, packet);
    av_packet_unref(packet);
    if (sent < 0 || avcodec_receive_frame(codec, frame) < 0)
        return false;

    const bool sized = frame->width == width && frame->height == height;
    PlanarView view;
    bool done = false;
    if (sized && rgb) {
        done = ToBottomUpBgr(m_context->scaler, m_context->scalerColourSpace, m_context->scalerFullRange, frame,
                             out.data(), rowBytes);
    } else if (sized && ViewOf(frame, view)) {
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = out.data() + static_cast<std::size_t>(y) * rowBytes;
            for (int x = 0; x < width; x += 2, row += 4) {
                row[0] = view.Y(x, y);
                row[1] = view.C(1, x, y);
                row[2] = view.Y(x + 1, y);
                row[3] = view.C(2, x, y);
            }
        }
        done = true;
    }
    av_frame_unref(frame);
    return done;
}

} // namespace orvel
