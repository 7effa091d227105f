/*
 * Reads and writes JPEG stills for a JpegImage, a bottom-up bitmap whose rows are reached top
 * first through a row table, and checks or embeds the coefficient watermark on the way. A read
 * decodes the pixels with DecodePixels. When a file's MCUs are the mark's 2 x 2 luma tiles, the
 * check rides along that same decode; otherwise VerifyCoefficients decodes the file a second time
 * and walks its luma coefficients tile by tile. ApplyFlags then turns the per-tile flags into
 * counts and, unless countOnly, into marked pixels. A write goes through Compress to CompressJpeg,
 * and a visitor marks each MCU's luma before entropy coding.
 */
#include "decode/JpegImage.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include "decode/CoefficientWatermark.h"
#include "decode/JpegSession.h"

namespace orvel {

// ---------------------------------------------------------------- JpegImage

int JpegImage::Allocate(int width, int height, int bitCount, const std::string& name,
                        std::span<const std::uint8_t> palette)
{
    // A held picture is never replaced here; callers such as DecodePixels call Free first.
    if (m_allocated)
        return 1;
    if (width <= 0 || height <= 0 || (bitCount != 8 && bitCount != 24))
        return 2;
    // Rows are padded to 4 bytes: width 5 at 24 bits gives (15 + 3) / 4 * 4 = 16 bytes. The 64-bit
    // product keeps huge widths from wrapping before the 2^34-byte limit is checked.
    const std::uint64_t rowSize = (static_cast<std::uint64_t>(width) * (bitCount / 8) + 3) / 4 * 4;
    if (rowSize * static_cast<std::uint64_t>(height) > (std::uint64_t{1} << 34))
        return 3;
    m_header = BitmapInfoHeader{};
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biBitCount = static_cast<std::uint16_t>(bitCount);
    // Only 8-bit pictures keep a palette, so a 24-bit allocation leaves it empty.
    m_palette.clear();
    if (bitCount == 8) {
        // 256 entries of 4 bytes each, zero-filled, so the fourth byte of every entry stays 0.
        m_palette.resize(1024);
        // A palette that is too short is ignored and replaced by a grey ramp in which entry i has
        // blue, green and red equal to i.
        if (palette.size() >= m_palette.size()) {
            std::copy_n(palette.begin(), m_palette.size(), m_palette.begin());
        } else {
            for (std::size_t i = 0; i < 256; ++i)
                std::fill_n(m_palette.begin() + static_cast<std::ptrdiff_t>(4 * i), 3, static_cast<std::uint8_t>(i));
        }
    }
    m_rowSize = static_cast<std::size_t>(rowSize);
    m_pixels.assign(m_rowSize * static_cast<std::size_t>(height), 0);
    m_rows.resize(static_cast<std::size_t>(height));
    // The pixel block is stored bottom-up, so row y points at stored row height - 1 - y; with
    // height 3, row 0 starts at 2 * rowSize. These pointers stay valid only until m_pixels is
    // reassigned by Free or Allocate.
    for (std::size_t y = 0; y < m_rows.size(); ++y)
        m_rows[y] = m_pixels.data() + (m_rows.size() - 1 - y) * m_rowSize;   // bottom-up block
    m_name = name;
    m_allocated = true;
    return 0;
}

void JpegImage::Free()
{
    // Everything returns to the state before Allocate, so the image can be allocated again.
    m_header = BitmapInfoHeader{};
    m_palette.clear();
    m_pixels = {};
    m_rows = {};
    m_rowSize = 0;
    m_name.clear();
    m_allocated = false;
}

void JpegImage::SetResolutionDpi(int xDpi, int yDpi)
{
    // There are 39.37008 inches to the metre, and adding 0.5 rounds: 96 dpi gives 3779.53, which
    // becomes 3780.
    m_header.biXPelsPerMeter = static_cast<std::int32_t>(xDpi * 39.37008 + 0.5);
    m_header.biYPelsPerMeter = static_cast<std::int32_t>(yDpi * 39.37008 + 0.5);
}

void JpegImage::SetResolutionPerMetre(int x, int y)
{
    // DecodePixels passes dots per centimetre times 100 here.
    m_header.biXPelsPerMeter = x;
    m_header.biYPelsPerMeter = y;
}

const char* JpegResultText(JpegResult result)
{
    // NoPicture and BadBitCount share their values with NotBound and BadComponents, so each of
    // those texts serves both a read and a write.
    switch (result) {
    case JpegResult::Ok: return "ok";
    case JpegResult::NotBound: return "no picture";
    case JpegResult::BadComponents: return "not a 1- or 3-component JPEG (or not an 8- or 24-bit picture)";
    case JpegResult::CannotOpen: return "cannot open the file";
    case JpegResult::CannotCreate: return "cannot create or write the file";
    case JpegResult::JpegError: return "damaged or unsupported JPEG data";
    case JpegResult::TooLarge: return "picture too large";
    }
    // This is reached only for values outside the enumerators.
    return "unknown result";
}

// ------------------------------------------------------------- libjpeg glue

namespace {

using Block = CoefficientWatermark::Block;

// The luminance blocks in groups of 2 x 2 (the MCUs of a picture whose luma is
// sampled 2 x 2, 16 x 16 pixels), read from libjpeg's coefficient array one
// block row at a time.
class LumaTiles {
public:
    // The tile grid is sized from the luma component's blocks.
    void Attach(j_common_ptr info, jpeg_component_info* comp, jvirt_barray_ptr array)
    {
        m_info = info;
        m_array = array;
        // The width in blocks is rounded up to whole samplings: 45 blocks with a factor of 2 gives
        // 46, which is 23 tiles.
        m_width = (comp->width_in_blocks + comp->h_samp_factor - 1) / comp->h_samp_factor * comp->h_samp_factor;
        m_height = (comp->height_in_blocks + comp->v_samp_factor - 1) / comp->v_samp_factor * comp->v_samp_factor;
        m_rows[0].resize(m_width);
        m_rows[1].resize(m_width);
    }
    // Tiles are two blocks wide. An odd block width, possible only with a factor of 1, gives a
    // last tile whose right-hand blocks lie outside the array.
    JDIMENSION Across() const { return (m_width + 1) / 2; }
    JDIMENSION Down() const { return (m_height + 1) / 2; }

    // Copies the two block rows of a tile row into m_rows, because each access_virt_barray call
    // may hand back a buffer that the next call reuses.
    void LoadRow(JDIMENSION tileRow)
    {
        for (JDIMENSION r = 0; r < 2; ++r) {
            const JDIMENSION row = 2 * tileRow + r;
            if (row >= m_height)
                continue;
            JBLOCKARRAY blocks = (*m_info->mem->access_virt_barray)(m_info, m_array, row, 1, FALSE);
            for (JDIMENSION x = 0; x < m_width; ++x)
                std::memcpy(m_rows[r][x].data(), blocks[0][x], sizeof(JBLOCK));
        }
        // This is 1 on the last tile row of an odd block height, so Tile then fills the bottom
        // blocks.
        m_rowsHere = std::min<JDIMENSION>(2, m_height - 2 * tileRow);
    }
    // Blocks beyond the array (only with other samplings) are filled like the
    // encoder's filler blocks: no AC, the DC of the block before.
    std::array<Block, 4> Tile(JDIMENSION tx) const
    {
        std::array<Block, 4> t{};
        for (int i = 0; i < 4; ++i) {
            // Bit 0 of i picks the column and bit 1 the row, giving the order top-left, top-right,
            // bottom-left, bottom-right that the MCUs of the encoder use.
            const JDIMENSION x = 2 * tx + (i & 1), r = static_cast<JDIMENSION>(i >> 1);
            if (x < m_width && r < m_rowsHere)
                t[i] = m_rows[r][x];
            else if (i > 0)   // the first block of a tile always exists
                t[i][0] = t[i - 1][0];
        }
        return t;
    }

private:
    j_common_ptr m_info = nullptr;
    jvirt_barray_ptr m_array = nullptr;
    JDIMENSION m_width = 0, m_height = 0, m_rowsHere = 0;
    std::vector<Block> m_rows[2];
};

// Every function below follows the session's rule: what changes after its
// setjmp lives in the session or behind a pointer made before it.

// Where the tiles of the mark lie: their size in pixels and how many a row.
struct TileLayout {
    // The defaults of 16 pixels suit luma sampled 2 x 2, where one MCU covers 16 x 16 pixels.
    int pixelsX = 16, pixelsY = 16;
    JDIMENSION across = 0;
};

// Whether each MCU is one tile, its four luma blocks first: one interleaved
// scan with luma sampled 2 x 2, as this program and the recorder write them.
// Such files are verified while their pixels are decoded.
bool McusAreTiles(j_decompress_ptr d)
{
    // Only a single interleaved scan hands its MCUs to decode_mcu in row-major order, complete,
    // with the four luma blocks first.
    return d->num_components == 3 && d->comps_in_scan == 3 && !jpeg_has_multiple_scans(d) &&
           d->comp_info[0].h_samp_factor == 2 && d->comp_info[0].v_samp_factor == 2;
}

std::array<Block, 4> LumaOfMcu(const JBLOCKROW* blocks)
{
    std::array<Block, 4> tile;
    // Blocks 0 to 3 of the MCU are its luma blocks, in the layout the tile expects.
    for (int i = 0; i < 4; ++i)
        std::copy_n(blocks[i][0], 64, tile[i].begin());
    return tile;
}

// Pass one of a read: the pixels, and the mark's check when the MCUs are its
// tiles (verified is then set).
JpegResult DecodePixels(JpegImage& target, std::span<const std::uint8_t> file, const std::string& name,
                        const JpegReadOptions& options, int& components, CoefficientWatermark* verifier,
                        JpegVerifyReport& report, TileLayout& layout, bool& verified)
{
    // The session lives on the heap before the setjmp, as the session's jump rules require; a
    // failure jumps back here and drops any half-read picture.
    const auto s = std::make_unique<JpegSession>(options.maxScans);
    if (setjmp(s->Jump())) {
        target.Free();
        return JpegResult::JpegError;
    }
    jpeg_decompress_struct& d = s->Decompress();
    s->ReadFrom(file);
    jpeg_read_header(&d, TRUE);
    // The component count is stored before the checks, so ReadCore can still tell a grey picture
    // from a colour one.
    components = d.num_components;
    if (components != 1 && components != 3)
        return JpegResult::BadComponents;
    // The pixel limit is tested before any allocation, so a header that claims a huge picture is
    // refused cheaply.
    if (static_cast<std::uint64_t>(d.image_width) * d.image_height > options.maxPixels)
        return JpegResult::TooLarge;
    target.Free();
    // Any failure of Allocate is reported as TooLarge. Only an oversized block can get this far,
    // since width, height and bit count are already valid.
    if (target.Allocate(static_cast<int>(d.image_width), static_cast<int>(d.image_height), components == 3 ? 24 : 8,
                        name) != 0)
        return JpegResult::TooLarge;
    if (d.density_unit == 1)
        target.SetResolutionDpi(d.X_density, d.Y_density);
    else if (d.density_unit == 2)
        target.SetResolutionPerMetre(d.X_density * 100, d.Y_density * 100);
    // When the colour space is unknown, libjpeg's output space is left unchanged, and the
    // component check below rejects it if the counts differ.
    if (d.jpeg_color_space != JCS_UNKNOWN)
        d.out_color_space = components == 3 ? JCS_EXT_BGR : JCS_GRAYSCALE;   // blue first in memory
    jpeg_start_decompress(&d);
    // This jumps to the setjmp above, which frees the target and returns JpegError.
    if (d.output_components != components)
        ERREXIT(&d, JERR_BAD_J_COLORSPACE);
    verified = verifier && McusAreTiles(&d);
    if (verified) {
        // With luma sampled 2 x 2, max_h_samp_factor is 2, so a tile is 16 x 16 pixels.
        layout.pixelsX = 16 * d.max_h_samp_factor / 2;
        layout.pixelsY = 16 * d.max_v_samp_factor / 2;
        layout.across = d.MCUs_per_row;
        report.mcus = static_cast<std::size_t>(d.MCUs_per_row) * d.MCU_rows_in_scan;
        report.mcuFlags.assign(report.mcus, 0);
        // The index counts MCUs in decode order, which is row-major for a single scan. It
        // therefore matches the tile index that ApplyFlags reads back.
        s->VisitDecodedMcus([verifier, &report, index = std::size_t{0}](JBLOCKROW* blocks) mutable {
            const auto outcome = verifier->VerifyMcu(LumaOfMcu(blocks), report.mcuFlags, index++);
            report.carryingMcus += outcome.carried ? 1 : 0;
        });
    }
    while (d.output_scanline < d.output_height) {
        // Rows come out top first and land in the bottom-up block through the row table.
        JSAMPROW row = target.Row(static_cast<int>(d.output_scanline));
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    return JpegResult::Ok;
}

// Pass two of a verifying read, for files whose MCUs are not the tiles
// (another sampling, several scans): the quantised coefficients, tile by tile.
JpegResult VerifyCoefficients(CoefficientWatermark& watermark, std::span<const std::uint8_t> file,
                              const JpegReadOptions& options, JpegVerifyReport& report, TileLayout& layout)
{
    const auto s = std::make_unique<JpegSession>(options.maxScans);
    // The tiles change after the setjmp, so they live behind a pointer made before it.
    const auto tiles = std::make_unique<LumaTiles>();
    if (setjmp(s->Jump()))
        return JpegResult::JpegError;
    jpeg_decompress_struct& d = s->Decompress();
    s->ReadFrom(file);
    jpeg_read_header(&d, TRUE);
    // This reads every scan into coefficient arrays, so several scans and other samplings work
    // here. It costs a second decode of the whole file.
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
    jpeg_component_info* luma = &d.comp_info[0];
    // Luma sampled 1 x 1 gives 16 pixels for a tile of two blocks; luma sampled 2 x 2 with a
    // maximum of 2 also gives 16.
    layout.pixelsX = 16 * d.max_h_samp_factor / luma->h_samp_factor;
    layout.pixelsY = 16 * d.max_v_samp_factor / luma->v_samp_factor;
    tiles->Attach(reinterpret_cast<j_common_ptr>(&d), luma, arrays[0]);
    layout.across = tiles->Across();
    report.mcus = static_cast<std::size_t>(tiles->Across()) * tiles->Down();
    report.mcuFlags.assign(report.mcus, 0);
    for (JDIMENSION ty = 0; ty < tiles->Down(); ++ty) {
        tiles->LoadRow(ty);
        for (JDIMENSION tx = 0; tx < tiles->Across(); ++tx) {
            // The tile index is row-major, ty * Across + tx, which matches the layout that
            // ApplyFlags uses.
            const auto outcome = watermark.VerifyMcu(tiles->Tile(tx), report.mcuFlags,
                                                     static_cast<std::size_t>(ty) * tiles->Across() + tx);
            report.carryingMcus += outcome.carried ? 1 : 0;
        }
    }
    jpeg_finish_decompress(&d);
    return JpegResult::Ok;
}

// Baseline compression of the picture into memory: 24-bit rows are blue
// first in memory. With a watermark, each MCU's luma blocks are marked just
// before entropy coding (colour pictures have luma sampled 2 x 2, so an MCU
// is a tile).
JpegResult Compress(const JpegImage& source, int quality, std::vector<std::uint8_t>& out,
                    CoefficientWatermark* embedder)
{
    const bool colour = source.BitCount() == 24;
    JpegPicture picture;
    picture.width = source.Width();
    picture.height = source.Height();
    picture.components = colour ? 3 : 1;
    picture.colourSpace = colour ? JCS_EXT_BGR : JCS_GRAYSCALE;   // colour: YCbCr, luma sampled 2 x 2
    picture.row = [&source](int y) { return source.Row(y); };
    JpegCompressOptions options;
    options.quality = quality;
    options.densityUnit = 1;
    // Pixels per metre times 0.0254 gives dots per inch: 3780 becomes 96. The clamp keeps the
    // value within libjpeg's 16-bit density field.
    options.xDensity = std::clamp(static_cast<int>(source.Header().biXPelsPerMeter * 0.0254), 0, 65535);
    options.yDensity = std::clamp(static_cast<int>(source.Header().biYPelsPerMeter * 0.0254), 0, 65535);
    if (embedder)
        options.mcuVisitor = [embedder](JBLOCKROW* blocks) {
            std::array<Block, 4> tile = LumaOfMcu(blocks);
            // The blocks are copied back only when EmbedMcu reports a change to the tile.
            if (embedder->EmbedMcu(tile))
                for (int i = 0; i < 4; ++i)
                    std::copy(tile[i].begin(), tile[i].end(), blocks[i][0]);
        };
    return CompressJpeg(picture, options, out) ? JpegResult::Ok : JpegResult::JpegError;
}

// Counts (and unless countOnly marks) the pixels of flagged tiles, a tile's
// span of a row at a time.
void ApplyFlags(JpegImage& image, JpegVerifyReport& report, const TileLayout& layout, bool countOnly)
{
    const int bytes = image.BitCount() / 8;
    for (int y = 0; y < image.Height(); ++y) {
        std::uint8_t* row = image.Row(y);
        // Picks the tile row: with pixelsY 16 and across 40, y = 37 falls in tile row 2, whose
        // flags start at index 80.
        const std::size_t base = static_cast<std::size_t>(y / layout.pixelsY) * layout.across;
        for (JDIMENSION tx = 0; tx < layout.across; ++tx) {
            const std::size_t index = base + tx;
            if (index >= report.mcuFlags.size() || !report.mcuFlags[index])
                continue;
            const int x0 = static_cast<int>(tx) * layout.pixelsX;
            // The last tile column can extend past the picture, so it is clipped. A tile that
            // starts beyond the width (x0 >= x1) is skipped.
            const int x1 = std::min(image.Width(), x0 + layout.pixelsX);
            if (x0 >= x1)
                continue;
            report.tamperedPixels += static_cast<std::uint64_t>(x1 - x0);
            if (!countOnly)
                for (int i = x0 * bytes; i < x1 * bytes; ++i)
                    row[i] |= 0x80;
        }
    }
    const std::uint64_t total = static_cast<std::uint64_t>(image.Width()) * static_cast<std::uint64_t>(image.Height());
    // Integer division truncates the result, and Allocate guarantees that total is never 0.
    report.percent = static_cast<int>(report.tamperedPixels * 100 / total);
    // Only flags equal to exactly 1 are counted.
    report.tamperedMcus = static_cast<std::size_t>(std::count(report.mcuFlags.begin(), report.mcuFlags.end(), 1));
}

std::vector<std::uint8_t> ReadWholeFile(std::FILE* f)
{
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[65536];
    std::size_t n = 0;
    // fread returning 0 ends the loop at end of file and on a read error alike.
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
}

struct FileCloser {
    // unique_ptr never calls its deleter with null, so fclose always receives an open file.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

// ------------------------------------------------------------ read and write

namespace {

JpegResult ReadCore(JpegImage* target, CoefficientWatermark& watermark, std::span<const std::uint8_t> file,
                    const std::string& name, bool verify, std::uint8_t key, int* percent, bool countOnly,
                    JpegVerifyReport* report, const JpegReadOptions& options)
{
    if (!target)
        return JpegResult::NotBound;
    // Switching to Verify mode with the key comes before the decode, because the check can happen
    // during DecodePixels.
    if (verify)
        watermark.Switch(CoefficientWatermark::Mode::Verify, key);
    JpegVerifyReport local;
    JpegVerifyReport& r = report ? *report : local;
    // The report starts empty on every read, even when a caller reuses one.
    r = JpegVerifyReport{};
    if (percent)
        *percent = 0;
    int components = 0;
    TileLayout layout;
    bool verified = false;
    JpegResult result =
        DecodePixels(*target, file, name, options, components, verify ? &watermark : nullptr, r, layout, verified);
    // Failures, unverified reads and grey pictures all leave an empty report with checked false.
    if (result != JpegResult::Ok || !verify || components != 3) {
        r = JpegVerifyReport{};
        return result;   // a grey picture carries no watermark: nothing flagged, not checked
    }
    // The pixels decoded but the MCUs were not tiles, so the coefficients must be walked in a
    // second pass.
    if (!verified) {
        result = VerifyCoefficients(watermark, file, options, r, layout);
        if (result != JpegResult::Ok) {
            // A failed second pass also drops the pixels from the first one, so a target is never
            // left unverified when verification was asked for.
            target->Free();
            return result;
        }
    }
    r.checked = true;
    r.mcusAcross = layout.across;
    r.mcuWidth = layout.pixelsX;
    r.mcuHeight = layout.pixelsY;
    ApplyFlags(*target, r, layout, countOnly);
    if (percent)
        *percent = r.percent;
    return JpegResult::Ok;
}

} // namespace

JpegResult ReadJpegStill(JpegImage* target, CoefficientWatermark& watermark, std::span<const std::uint8_t> file,
                         bool verify, std::uint8_t key, int* percent, bool countOnly, JpegVerifyReport* report,
                         const JpegReadOptions& options)
{
    // Allocation failures anywhere in the read are reported as TooLarge, with the target freed.
    try {
        return ReadCore(target, watermark, file, "", verify, key, percent, countOnly, report, options);
    } catch (const std::bad_alloc&) {
        target->Free();
        return JpegResult::TooLarge;
    }
}

JpegResult ReadJpegStill(JpegImage* target, CoefficientWatermark& watermark, const std::string& path, bool verify,
                         std::uint8_t key, int* percent, bool countOnly, JpegVerifyReport* report,
                         const JpegReadOptions& options)
{
    if (!target)
        return JpegResult::NotBound;
    std::vector<std::uint8_t> file;
    {
        // The file is read whole inside this scope, so it is closed before decoding starts.
        const std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
        if (!f)
            return JpegResult::CannotOpen;
        file = ReadWholeFile(f.get());
    }
    try {
        return ReadCore(target, watermark, file, path, verify, key, percent, countOnly, report, options);
    } catch (const std::bad_alloc&) {
        target->Free();
        return JpegResult::TooLarge;
    }
}

JpegResult WriteJpegStill(const JpegImage* source, CoefficientWatermark& watermark, std::vector<std::uint8_t>& out,
                          bool embed, int quality, std::uint8_t key)
{
    // Out is cleared first, so every failure leaves it empty.
    out.clear();
    if (!source || !source->IsAllocated())
        return JpegResult::NoPicture;
    if (source->BitCount() != 8 && source->BitCount() != 24)
        return JpegResult::BadBitCount;
    // The mode is switched for 8-bit pictures too, but only 24-bit ones pass the watermark on to
    // Compress.
    if (embed)
        watermark.Switch(CoefficientWatermark::Mode::Embed, key);
    try {
        // Only 3-component pictures have the four luminance blocks an MCU needs.
        return Compress(*source, quality, out, embed && source->BitCount() == 24 ? &watermark : nullptr);
    } catch (const std::bad_alloc&) {
        out.clear();
        return JpegResult::TooLarge;
    }
}

JpegResult WriteJpegStill(const JpegImage* source, CoefficientWatermark& watermark, const std::string& path,
                          bool embed, int quality, std::uint8_t key)
{
    if (!source || !source->IsAllocated())
        return JpegResult::NoPicture;
    if (source->BitCount() != 8 && source->BitCount() != 24)
        return JpegResult::BadBitCount;
    // The file is opened before compressing, so CannotCreate comes back before any encoding work
    // is done.
    const std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "wb"));
    if (!f)
        return JpegResult::CannotCreate;
    std::vector<std::uint8_t> bytes;
    const JpegResult result = WriteJpegStill(source, watermark, bytes, embed, quality, key);
    if (result != JpegResult::Ok)
        return result;
    // The fflush check catches write errors that were held in the stream's buffer.
    if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() || std::fflush(f.get()) != 0)
        return JpegResult::CannotCreate;
    return JpegResult::Ok;
}

} // namespace orvel
