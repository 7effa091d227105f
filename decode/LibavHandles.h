#pragma once
// Owners of libavcodec's and libswscale's objects, shared by the codec
// interface's decoders and the encoders (simulator, clip export); headers that
// use them need only these forward declarations.

#include <memory>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;

namespace orvel {

struct AvCodecContextDeleter {
    void operator()(AVCodecContext* c) const;
};
struct AvFrameDeleter {
    void operator()(AVFrame* f) const;
};
struct AvPacketDeleter {
    void operator()(AVPacket* p) const;
};
struct SwsContextDeleter {
    void operator()(SwsContext* s) const;
};

using AvCodecContextPtr = std::unique_ptr<AVCodecContext, AvCodecContextDeleter>;
using AvFramePtr = std::unique_ptr<AVFrame, AvFrameDeleter>;
using AvPacketPtr = std::unique_ptr<AVPacket, AvPacketDeleter>;
using SwsContextPtr = std::unique_ptr<SwsContext, SwsContextDeleter>;

} // namespace orvel
