#pragma once
// A libjpeg session whose errors come back to the caller: libjpeg's default
// error exit ends the process, this one jumps to the setjmp of the call that
// uses the session. The rules of that jump:
//  - the session lives on the heap (the caller holds it in a const pointer
//    made before the setjmp), and so does everything else the call changes
//    after its setjmp and uses after the jump: no such local exists;
//  - no object with a destructor made after the setjmp may be alive during
//    a libjpeg call (the jump would skip its destructor).
// The session destroys its libjpeg objects and frees libjpeg's memory
// destination when it goes.
//
//     const auto s = std::make_unique<JpegSession>();
//     if (setjmp(s->Jump()))
//         return false;   // libjpeg failed
//     jpeg_compress_struct& c = s->Compress();
//     ...

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <vector>

#include <jpeglib.h>
#if !defined(JCS_EXTENSIONS)
#error "libjpeg-turbo is needed: pictures are compressed from blue-green-red rows (JCS_EXT_BGR)"
#endif

namespace orvel {

class JpegSession {
public:
    // A decompression of a file with more than scanLimit scans fails (0: no
    // limit), so that a crafted progressive file cannot run for long.
    explicit JpegSession(int scanLimit = 0);
    ~JpegSession();
    JpegSession(const JpegSession&) = delete;
    JpegSession& operator=(const JpegSession&) = delete;

    std::jmp_buf& Jump() { return m_jump; }

    // The objects, created at first use (their creation may jump too).
    jpeg_decompress_struct& Decompress();
    jpeg_compress_struct& Compress();
    // Decompression from memory the caller keeps alive.
    void ReadFrom(std::span<const std::uint8_t> file);
    // Compression into a buffer of the session; the bytes once finished.
    void WriteToMemory();
    std::span<const std::uint8_t> Written() const { return {m_outBuffer, static_cast<std::size_t>(m_outSize)}; }

    // Warnings libjpeg gave (a slightly damaged file still decodes).
    long Warnings() const { return m_error.num_warnings; }

    // The quantised coefficient blocks of each MCU, in file order, as entropy
    // coding sees them: a compression's visitor sees them before they are
    // coded and may change them; a decompression's sees them once decoded.
    // This lets the coefficient watermark ride along the pass that codes the
    // pixels instead of coding the file a second time. Install it after
    // jpeg_start_compress (one pass: no optimised tables) or after
    // jpeg_start_decompress of a file with a single scan; the visitor must
    // not throw.
    using McuVisitor = std::function<void(JBLOCKROW* blocks)>;
    void VisitCompressedMcus(McuVisitor visitor);
    void VisitDecodedMcus(McuVisitor visitor);

private:
    static void ErrorExit(j_common_ptr info);
    static void EmitMessage(j_common_ptr info, int level);
    static void OutputMessage(j_common_ptr info);
    static JpegSession& Of(j_common_ptr info);
    static boolean EncodeMcu(j_compress_ptr info, JBLOCKROW* blocks);
    static boolean DecodeMcu(j_decompress_ptr info, JBLOCKROW* blocks);

    jpeg_error_mgr m_error{};
    std::jmp_buf m_jump{};
    int m_scans = 0;
    int m_scanLimit = 0;
    jpeg_decompress_struct m_decompress{};
    jpeg_compress_struct m_compress{};
    bool m_haveDecompress = false;
    bool m_haveCompress = false;
    unsigned char* m_outBuffer = nullptr;   // jpeg_mem_dest's, freed with free
    unsigned long m_outSize = 0;
    McuVisitor m_visitor;
    boolean (*m_encodeMcu)(j_compress_ptr, JBLOCKROW*) = nullptr;   // the entropy coder's own
    boolean (*m_decodeMcu)(j_decompress_ptr, JBLOCKROW*) = nullptr;
};

// A picture for CompressJpeg: rows top first, each as libjpeg reads it for
// the colour space.
struct JpegPicture {
    int width = 0;
    int height = 0;
    int components = 3;
    J_COLOR_SPACE colourSpace = JCS_RGB;    // of the rows (JCS_EXT_BGR for blue first)
    std::function<const std::uint8_t*(int y)> row;
};

struct JpegCompressOptions {
    int quality = -1;             // -1: libjpeg's default (75); else baseline forced
    bool fullChroma = false;      // every component sampled 1 x 1 (default: luma 2 x 2)
    int densityUnit = 0;          // 1: dots per inch, 2: per centimetre
    int xDensity = 1, yDensity = 1;
    // Sees (and may change) each MCU's quantised blocks before they are coded:
    // luma blocks first, top-left, top-right, bottom-left, bottom-right with
    // the default sampling.
    JpegSession::McuVisitor mcuVisitor;
};

// A baseline JPEG file of the picture; false when libjpeg fails.
bool CompressJpeg(const JpegPicture& picture, const JpegCompressOptions& options, std::vector<std::uint8_t>& out);

// The pixels of a JPEG file in the given colour space, rows top first with
// no padding; false when libjpeg fails.
struct JpegPixels {
    int width = 0;
    int height = 0;
    int components = 0;
    std::vector<std::uint8_t> pixels;
};
bool DecompressJpeg(std::span<const std::uint8_t> file, J_COLOR_SPACE colourSpace, JpegPixels& out,
                    bool smoothUpsampling = true);

} // namespace orvel
