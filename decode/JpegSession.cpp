/*
 * A libjpeg session: it owns a compress and a decompress object, created on first use, and routes
 * errors and scan-limit breaches to the caller's setjmp by longjmp instead of exiting. Its
 * callbacks find the session again through client_data. It can also wrap the entropy coder's
 * per-MCU function so that a visitor sees each MCU's blocks. The order a caller must keep is: make
 * the session on the heap, call setjmp, take an object, set its source or destination, start, and
 * only then install a visitor, since the entropy module exists only once started. CompressJpeg and
 * DecompressJpeg are the two whole-picture uses.
 */
#include "decode/JpegSession.h"

#include <cstdlib>
#include <memory>

#include <jerror.h>
// The entropy coder's module interface, which the MCU visitors wrap.
#include <jpegint.h>

namespace orvel {

JpegSession::JpegSession(int scanLimit) : m_scanLimit(scanLimit)
{
    // Fills in libjpeg's default handlers, then replaces the three that would exit or print.
    jpeg_std_error(&m_error);
    m_error.error_exit = ErrorExit;
    m_error.emit_message = EmitMessage;
    m_error.output_message = OutputMessage;
}

JpegSession::~JpegSession()
{
    // Only objects that were created get destroyed. free of a null buffer does nothing, so a
    // session that never wrote is handled too.
    if (m_haveCompress)
        jpeg_destroy_compress(&m_compress);
    if (m_haveDecompress)
        jpeg_destroy_decompress(&m_decompress);
    std::free(m_outBuffer);
}

JpegSession& JpegSession::Of(j_common_ptr info) { return *static_cast<JpegSession*>(info->client_data); }

// Returning 1 makes the setjmp of the calling code see a nonzero value and take its failure
// branch.
void JpegSession::ErrorExit(j_common_ptr info) { std::longjmp(Of(info).m_jump, 1); }

// Warnings are counted, trace messages dropped; the scans of a
// decompression are counted against the limit.
void JpegSession::EmitMessage(j_common_ptr info, int level)
{
    JpegSession& s = Of(info);
    // A negative level marks a warning; trace messages are dropped.
    if (level < 0)
        ++s.m_error.num_warnings;
    // libjpeg issues JTRC_SOS at each start-of-scan marker, so this counts the scans. The 501st
    // scan under a limit of 500 jumps out just as an error would.
    if (s.m_scanLimit > 0 && s.m_error.msg_code == JTRC_SOS && ++s.m_scans > s.m_scanLimit)
        std::longjmp(s.m_jump, 1);
}

void JpegSession::OutputMessage(j_common_ptr) {}

void JpegSession::VisitCompressedMcus(McuVisitor visitor)
{
    m_visitor = std::move(visitor);
    // Keeps the entropy coder's own function, then puts EncodeMcu in its place.
    m_encodeMcu = m_compress.entropy->encode_mcu;
    m_compress.entropy->encode_mcu = EncodeMcu;
}

void JpegSession::VisitDecodedMcus(McuVisitor visitor)
{
    m_visitor = std::move(visitor);
    m_decodeMcu = m_decompress.entropy->decode_mcu;
    m_decompress.entropy->decode_mcu = DecodeMcu;
}

boolean JpegSession::EncodeMcu(j_compress_ptr info, JBLOCKROW* blocks)
{
    JpegSession& s = Of(reinterpret_cast<j_common_ptr>(info));
    s.m_visitor(blocks);
    // The visitor runs first, so its changes are what gets coded.
    return s.m_encodeMcu(info, blocks);
}

// A memory source never suspends, so every call decodes a whole MCU.
boolean JpegSession::DecodeMcu(j_decompress_ptr info, JBLOCKROW* blocks)
{
    JpegSession& s = Of(reinterpret_cast<j_common_ptr>(info));
    // A suspended decode returns FALSE before the visitor runs, so the visitor only ever sees
    // complete MCUs.
    if (!s.m_decodeMcu(info, blocks))
        return FALSE;
    s.m_visitor(blocks);
    return TRUE;
}

jpeg_decompress_struct& JpegSession::Decompress()
{
    if (!m_haveDecompress) {
        // err and client_data are set before creation, because libjpeg's create call keeps both
        // and may already report errors through err.
        m_decompress.err = &m_error;
        m_decompress.client_data = this;
        jpeg_create_decompress(&m_decompress);   // interface version 62
        m_haveDecompress = true;
    }
    return m_decompress;
}

jpeg_compress_struct& JpegSession::Compress()
{
    if (!m_haveCompress) {
        m_compress.err = &m_error;
        m_compress.client_data = this;
        jpeg_create_compress(&m_compress);
        m_haveCompress = true;
    }
    return m_compress;
}

void JpegSession::ReadFrom(std::span<const std::uint8_t> file)
{
    // libjpeg reads the bytes only; its interface has no const.
    jpeg_mem_src(&Decompress(), const_cast<unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
}

// jpeg_mem_dest allocates m_outBuffer; the destructor frees it with free.
void JpegSession::WriteToMemory() { jpeg_mem_dest(&Compress(), &m_outBuffer, &m_outSize); }

bool CompressJpeg(const JpegPicture& picture, const JpegCompressOptions& options, std::vector<std::uint8_t>& out)
{
    // Out is cleared first, so a failure leaves it empty.
    out.clear();
    const auto s = std::make_unique<JpegSession>();
    if (setjmp(s->Jump()))
        return false;
    jpeg_compress_struct& c = s->Compress();
    s->WriteToMemory();
    c.image_width = static_cast<JDIMENSION>(picture.width);
    c.image_height = static_cast<JDIMENSION>(picture.height);
    c.input_components = picture.components;
    c.in_color_space = picture.colourSpace;
    // jpeg_set_defaults reads in_color_space, so it must come after the colour space is set.
    jpeg_set_defaults(&c);
    if (options.quality != -1)
        jpeg_set_quality(&c, options.quality, TRUE);
    if (options.fullChroma)
        for (int i = 0; i < c.num_components; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    if (options.densityUnit != 0) {
        c.density_unit = static_cast<UINT8>(options.densityUnit);
        c.X_density = static_cast<UINT16>(options.xDensity);
        c.Y_density = static_cast<UINT16>(options.yDensity);
    }
    jpeg_start_compress(&c, TRUE);
    // The visitor is installed after start, once the entropy module exists.
    if (options.mcuVisitor)
        s->VisitCompressedMcus(options.mcuVisitor);
    while (c.next_scanline < c.image_height) {
        // The const_cast is needed because libjpeg only reads rows through a non-const pointer.
        JSAMPROW row = const_cast<JSAMPROW>(picture.row(static_cast<int>(c.next_scanline)));
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    const std::span<const std::uint8_t> written = s->Written();
    // The bytes are copied out before the session, which owns the buffer, is destroyed.
    out.assign(written.begin(), written.end());
    return true;
}

bool DecompressJpeg(std::span<const std::uint8_t> file, J_COLOR_SPACE colourSpace, JpegPixels& out,
                    bool smoothUpsampling)
{
    const auto s = std::make_unique<JpegSession>();
    if (setjmp(s->Jump()))
        return false;
    jpeg_decompress_struct& d = s->Decompress();
    s->ReadFrom(file);
    jpeg_read_header(&d, TRUE);
    // Set after the header is read, since jpeg_read_header resets the output colour space to its
    // default.
    d.out_color_space = colourSpace;
    d.do_fancy_upsampling = smoothUpsampling ? TRUE : FALSE;
    jpeg_start_decompress(&d);
    out.width = static_cast<int>(d.output_width);
    out.height = static_cast<int>(d.output_height);
    out.components = d.output_components;
    // Rows are packed with no padding, width times components bytes each.
    const std::size_t rowBytes = static_cast<std::size_t>(d.output_width) * static_cast<std::size_t>(d.output_components);
    out.pixels.resize(rowBytes * d.output_height);
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = out.pixels.data() + rowBytes * d.output_scanline;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    return true;
}

} // namespace orvel
