#include "export/AviVideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "decode/VideoCodecInterface.h"

namespace orvel {

AviVideoEncoder::AviVideoEncoder() = default;
AviVideoEncoder::~AviVideoEncoder() = default;

bool AviVideoEncoder::Open(int selector, int width, int height, int frameRate)
{
    m_context.reset();
    m_frame.reset();
    m_packet.reset();
    m_scaler.reset();
    m_selector = -1;
    m_pts = 0;
    if (width <= 0 || height <= 0 || frameRate <= 0)
        return false;
    m_width = width;
    m_height = height;
    if (selector == kSelectorUncompressed) {
        // Stored rows are padded to 4 bytes; only these widths need none.
        if (width % 4 != 0)
            return false;
        m_selector = selector;
        m_fourCC = 0;
        return true;
    }
    if (selector != kSelectorMpeg4 && selector != kSelectorCinepak)
        return false;

    const bool mpeg4 = selector == kSelectorMpeg4;
    const AVCodec* codec = avcodec_find_encoder(mpeg4 ? AV_CODEC_ID_MPEG4 : AV_CODEC_ID_CINEPAK);
    if (codec == nullptr)
        return false;
    AvCodecContextPtr context(avcodec_alloc_context3(codec));
    AvFramePtr frame(av_frame_alloc());
    AvPacketPtr packet(av_packet_alloc());
    if (!context || !frame || !packet)
        return false;
    AVCodecContext* c = context.get();
    const std::uint32_t fourCC = mpeg4 ? MakeFourCC('M', '4', 'S', '2') : MakeFourCC('c', 'v', 'i', 'd');
    c->width = width;
    c->height = height;
    c->pix_fmt = mpeg4 ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_RGB24;
    c->time_base = AVRational{1, frameRate};
    c->framerate = AVRational{frameRate, 1};
    c->codec_tag = fourCC;
    // One packet out for every picture in, in the calling thread: no B-frames
    // (they would reorder), no threads (the export shares the machine with
    // playback).
    c->max_b_frames = 0;
    c->thread_count = 1;
    if (mpeg4) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * kMpeg4Quantiser;
        // Simple Profile level 5 covers pictures up to 720 x 576 at the bit
        // rates quantiser 4 gives; libavcodec would claim level 1.
        c->profile = FF_PROFILE_MPEG4_SIMPLE;
        c->level = 5;
    }
    if (avcodec_open2(c, codec, nullptr) < 0)
        return false;

    frame->format = c->pix_fmt;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        return false;
    SwsContext* scaler = sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, c->pix_fmt, SWS_BILINEAR,
                                        nullptr, nullptr, nullptr);
    if (scaler == nullptr)
        return false;

    m_scaler.reset(scaler);
    m_context = std::move(context);
    m_frame = std::move(frame);
    m_packet = std::move(packet);
    m_fourCC = fourCC;
    m_selector = selector;
    return true;
}

bool AviVideoEncoder::Encode(const std::uint8_t* bgrBottomUp, std::span<const std::uint8_t>& data, bool& key)
{
    if (m_selector < 0 || bgrBottomUp == nullptr)
        return false;
    const std::size_t row = static_cast<std::size_t>(m_width) * 3;
    if (m_selector == kSelectorUncompressed) {
        // A DIB is already what the stream stores.
        data = {bgrBottomUp, row * static_cast<std::size_t>(m_height)};
        key = true;
        return true;
    }

    AVFrame* f = m_frame.get();
    if (av_frame_make_writable(f) < 0)
        return false;
    // The top row is the last one in memory: walk the rows backwards.
    const std::uint8_t* const source[1] = {bgrBottomUp + row * static_cast<std::size_t>(m_height - 1)};
    const int sourceStride[1] = {-static_cast<int>(row)};
    if (sws_scale(m_scaler.get(), source, sourceStride, 0, m_height, f->data, f->linesize) != m_height)
        return false;
    f->pts = m_pts++;

    av_packet_unref(m_packet.get());
    if (avcodec_send_frame(m_context.get(), f) < 0 || avcodec_receive_packet(m_context.get(), m_packet.get()) < 0)
        return false;
    data = {m_packet->data, static_cast<std::size_t>(m_packet->size)};
    key = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
    return true;
}

} // namespace orvel
