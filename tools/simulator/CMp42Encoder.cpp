#include "tools/simulator/CMp42Encoder.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include "decode/VideoCodecInterface.h"
#include "decode/VideoPixel.h"
#include "tools/simulator/CMjpegEncoder.h"

namespace orvel::sim {

namespace {
constexpr std::size_t kMp42DataOffset = 40;

// The encoder notes every clipped coefficient at a fine quantiser; errors
// still show, and everything with ORVEL_TRACE set.
void QuietEncoderLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (std::getenv("ORVEL_TRACE") == nullptr && av_log_get_level() > AV_LOG_ERROR)
            av_log_set_level(AV_LOG_ERROR);
    });
}
} // namespace


CMp42Encoder::CMp42Encoder(int width, int height, int quantiser)
    : m_width(width), m_height(height), m_quantiser(quantiser)
{
    QuietEncoderLog();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MSMPEG4V2);
    if (codec == nullptr || width < 2 || height < 2 || width % 2 != 0 || height % 2 != 0)
        throw std::runtime_error("CMp42Encoder: no MS-MPEG4v2 encoder or odd size");
    m_context.reset(avcodec_alloc_context3(codec));
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_context || !m_frame || !m_packet)
        throw std::runtime_error("CMp42Encoder: out of memory");
    AVCodecContext* c = m_context.get();
    c->width = width;
    c->height = height;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = AVRational{1, 30};
    c->framerate = AVRational{30, 1};
    // Key frames only where asked for, a constant quantiser, and one packet
    // out for every frame in: no B-frames, no threads.
    c->gop_size = 600;   // the longest interval the encoder takes
    c->max_b_frames = 0;
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    c->global_quality = FF_QP2LAMBDA * quantiser;
    if (avcodec_open2(c, codec, nullptr) < 0)
        throw std::runtime_error("CMp42Encoder: cannot open the encoder");
    m_frame->format = AV_PIX_FMT_YUV420P;
    m_frame->width = width;
    m_frame->height = height;
    if (av_frame_get_buffer(m_frame.get(), 0) < 0)
        throw std::runtime_error("CMp42Encoder: out of memory");
    m_toYuv.reset(sws_getContext(width, height, AV_PIX_FMT_BGR24, width, height, AV_PIX_FMT_YUV420P, SWS_BICUBIC,
                                 nullptr, nullptr, nullptr));
    if (!m_toYuv || sws_setColorspaceDetails(m_toYuv.get(), sws_getCoefficients(SWS_CS_DEFAULT), 1,
                                             sws_getCoefficients(SWS_CS_ITU601), 0, 0, 1 << 16, 1 << 16) < 0)
        throw std::runtime_error("CMp42Encoder: no conversion to BT.601");
    m_pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
}

CMp42Encoder::~CMp42Encoder() = default;

std::vector<std::uint8_t> CMp42Encoder::Encode(const PlanarPicture& picture, bool keyFrame)
{
    if (picture.width != m_width || picture.height != m_height)
        throw std::invalid_argument("CMp42Encoder: picture of another size");
    AVFrame* f = m_frame.get();
    if (av_frame_make_writable(f) < 0)
        throw std::runtime_error("CMp42Encoder: out of memory");
    const int d = ChromaDivisor(picture.chromaFormat);
    const std::size_t cw = static_cast<std::size_t>(picture.ChromaWidth());
    const std::size_t w = static_cast<std::size_t>(m_width);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const std::size_t c = static_cast<std::size_t>(y / d) * cw + static_cast<std::size_t>(x / d);
            video::YuvToRgb(picture.luma[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)],
                            picture.chroma1[c], picture.chroma2[c],
                            &m_pixels[(static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)) * 3]);
        }
    const std::uint8_t* const rows[4] = {m_pixels.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {m_width * 3, 0, 0, 0};
    if (sws_scale(m_toYuv.get(), rows, strides, 0, m_height, f->data, f->linesize) != m_height)
        throw std::runtime_error("CMp42Encoder: conversion failed");
    f->pts = m_pts++;
    f->quality = m_context->global_quality;
    f->pict_type = keyFrame ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;

    if (avcodec_send_frame(m_context.get(), f) < 0 || avcodec_receive_packet(m_context.get(), m_packet.get()) < 0)
        throw std::runtime_error("CMp42Encoder: the encoder gave no frame");
    const std::size_t size = static_cast<std::size_t>(m_packet->size);
    std::vector<std::uint8_t> payload(kMp42DataOffset + size);
    StoreCompressedHeader(payload.data(), m_width, m_height, kFourCCMp42, size);
    std::memcpy(payload.data() + kMp42DataOffset, m_packet->data, size);
    m_lastKey = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
    av_packet_unref(m_packet.get());
    return payload;
}

} // namespace orvel::sim
