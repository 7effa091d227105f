/*
 * Each deleter passes the owned pointer to libav's matching free call; the av_*_free calls take
 * its address because they also null it.
 */
#include "decode/LibavHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

namespace orvel {

void AvCodecContextDeleter::operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
void AvFrameDeleter::operator()(AVFrame* f) const { av_frame_free(&f); }
void AvPacketDeleter::operator()(AVPacket* p) const { av_packet_free(&p); }
void SwsContextDeleter::operator()(SwsContext* s) const { sws_freeContext(s); }

} // namespace orvel
