#include "cli/VerifyCommand.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>


#include "cli/CliError.h"
#include "cli/CommandArgs.h"
#include "cli/PngFile.h"
#include "decode/CDib.h"
#include "decode/CoefficientWatermark.h"
#include "decode/JpegImage.h"
#include "watermark/Stampel.h"

namespace orvel::cli {

namespace {

constexpr std::uint8_t kSnapshotKey = 203;   // the key the viewer's JPEG snapshots use
constexpr int kBlock = 40;                   // Stampel block size

// Top row first, red-green-blue bytes.
struct RgbPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    std::uint8_t* At(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// An altered area in picture coordinates (top-left origin).
struct Region {
    int x, y, w, h;
};

struct Options {
    std::string input, output, mark;
    int key = kSnapshotKey, quality = 90;
};

bool EndsWith(std::string s, const std::string& suffix)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

Options ParseArgs(const std::vector<std::string>& args, std::size_t positional, const char* command)
{
    const CommandArgs a(args, {"--mark", "--key", "--quality"});
    if (a.Positional().size() != positional)
        throw UsageError(std::string(command) + (positional == 1 ? " needs FILE" : " needs IN and OUT"));
    Options o;
    o.mark = a.Value("--mark").value_or(o.mark);
    o.key = a.Int("--key", 1, 255).value_or(o.key);
    o.quality = a.Int("--quality", 1, 100).value_or(o.quality);
    o.input = a.Positional()[0];
    if (positional == 2)
        o.output = a.Positional()[1];
    return o;
}

enum class Kind { Bmp, Jpeg, Other };

Kind Sniff(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw CliError("cannot open " + path, 2);
    char head[2] = {};
    in.read(head, 2);
    if (in.gcount() == 2 && head[0] == 'B' && head[1] == 'M')
        return Kind::Bmp;
    if (in.gcount() == 2 && static_cast<unsigned char>(head[0]) == 0xFF && static_cast<unsigned char>(head[1]) == 0xD8)
        return Kind::Jpeg;
    return Kind::Other;
}

// ------------------------------------------------------------ picture files

// The rows of a 24-bit BMP as stored (the order DVRWMEmbed saw), unpadded.
struct BmpRows {
    CDib dib;
    int width = 0, height = 0;
    bool bottomUp = true;
    std::vector<std::uint8_t> rows;
};

BmpRows LoadBmp(const std::string& path)
{
    BmpRows b;
    if (!b.dib.Load(path))
        throw CliError(path + ": not a readable BMP file", 2);
    const BitmapInfoHeader h = b.dib.Header();
    if (h.biBitCount != 24 || h.biCompression != 0 || h.biWidth <= 0 || h.biHeight == 0 || !b.dib.HasAllPixels())
        throw CliError(path + ": only complete, uncompressed 24-bit BMP files carry the block watermark", 2);
    b.width = h.biWidth;
    b.height = static_cast<int>(h.Rows());
    b.bottomUp = h.biHeight > 0;
    const std::size_t row = static_cast<std::size_t>(b.width) * 3, stride = static_cast<std::size_t>(h.RowSize());
    b.rows.resize(row * static_cast<std::size_t>(b.height));
    for (int y = 0; y < b.height; ++y)
        std::copy_n(b.dib.Bits().begin() + static_cast<std::ptrdiff_t>(y * stride), row, b.rows.begin() + static_cast<std::ptrdiff_t>(y * row));
    return b;
}

RgbPicture FromBmpRows(const std::vector<std::uint8_t>& rows, int width, int height, bool bottomUp)
{
    RgbPicture p{width, height, std::vector<std::uint8_t>(rows.size())};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = &rows[static_cast<std::size_t>(bottomUp ? height - 1 - y : y) * width * 3];
        for (int x = 0; x < width; ++x) {
            std::uint8_t* d = p.At(x, y);
            d[0] = src[3 * x + 2];
            d[1] = src[3 * x + 1];
            d[2] = src[3 * x];
        }
    }
    return p;
}

RgbPicture FromJpegImage(const JpegImage& image)
{
    RgbPicture p{image.Width(), image.Height(),
                 std::vector<std::uint8_t>(static_cast<std::size_t>(image.Width()) * image.Height() * 3)};
    const bool grey = image.BitCount() == 8;
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* src = image.Row(y);
        for (int x = 0; x < p.width; ++x) {
            std::uint8_t* d = p.At(x, y);
            if (grey) {
                d[0] = d[1] = d[2] = src[x];
            } else {
                d[0] = src[3 * x + 2];
                d[1] = src[3 * x + 1];
                d[2] = src[3 * x];
            }
        }
    }
    return p;
}

RgbPicture LoadPicture(const std::string& path)
{
    switch (Sniff(path)) {
    case Kind::Bmp: {
        const BmpRows b = LoadBmp(path);
        return FromBmpRows(b.rows, b.width, b.height, b.bottomUp);
    }
    case Kind::Jpeg: {
        JpegImage image;
        CoefficientWatermark wm;
        const JpegResult r = ReadJpegStill(&image, wm, path, false, 0, nullptr, true);
        if (r != JpegResult::Ok)
            throw CliError(path + ": " + JpegResultText(r), 2);
        return FromJpegImage(image);
    }
    case Kind::Other: break;
    }
    throw CliError(path + ": neither a BMP nor a JPEG file", 2);
}

void WriteBmp(const std::string& path, const RgbPicture& p)
{
    CDib dib;
    if (!dib.Create(p.width, p.height, 24))
        throw CliError("cannot make a picture of that size", 2);
    const std::size_t stride = static_cast<std::size_t>(dib.Header().RowSize());
    for (int y = 0; y < p.height; ++y) {
        std::uint8_t* d = dib.Bits().data() + static_cast<std::size_t>(p.height - 1 - y) * stride;
        const std::uint8_t* s = &p.rgb[static_cast<std::size_t>(y) * p.width * 3];
        for (int x = 0; x < p.width; ++x) {
            d[3 * x] = s[3 * x + 2];
            d[3 * x + 1] = s[3 * x + 1];
            d[3 * x + 2] = s[3 * x];
        }
    }
    if (dib.Store(path) == 0)
        throw CliError("cannot write " + path, 2);
}

void WritePng(const std::string& path, const RgbPicture& p)
{
    if (!WritePngFile(path, p.width, p.height, p.rgb))
        throw CliError("cannot write " + path, 2);
}

void WriteMark(const std::string& path, RgbPicture& p)
{
    if (EndsWith(path, ".bmp"))
        WriteBmp(path, p);
    else
        WritePng(path, p);
}

// Marks the areas: a red tint with a yellow outline, visible on any content.
void Outline(RgbPicture& p, const std::vector<Region>& regions)
{
    for (const Region& r : regions)
        for (int y = r.y; y < r.y + r.h; ++y)
            for (int x = r.x; x < r.x + r.w; ++x) {
                std::uint8_t* px = p.At(x, y);
                const bool edge = x == r.x || y == r.y || x == r.x + r.w - 1 || y == r.y + r.h - 1;
                if (edge) {
                    px[0] = 255, px[1] = 255, px[2] = 0;
                } else {
                    px[0] = static_cast<std::uint8_t>((px[0] + 255) / 2);
                    px[1] = static_cast<std::uint8_t>(px[1] / 2);
                    px[2] = static_cast<std::uint8_t>(px[2] / 2);
                }
            }
}

// Runs of flagged cells of a grid, one region a run, clipped to the picture.
std::vector<Region> Runs(const std::vector<std::uint8_t>& flags, std::size_t across, int cellW, int cellH,
                         int width, int height, bool flipRows)
{
    std::vector<Region> out;
    if (across == 0)
        return out;
    const std::size_t down = flags.size() / across;
    for (std::size_t r = 0; r < down; ++r)
        for (std::size_t c = 0; c < across; ++c) {
            if (!flags[r * across + c])
                continue;
            std::size_t end = c;
            while (end + 1 < across && flags[r * across + end + 1])
                ++end;
            int y = static_cast<int>(r) * cellH;
            if (flipRows)
                y = height - y - cellH;   // bottom-up rows: block row 0 is at the bottom
            const int x = static_cast<int>(c) * cellW;
            const int w = std::min(static_cast<int>(end + 1) * cellW, width) - x;
            const int h = std::min(y + cellH, height) - std::max(y, 0);
            out.push_back({x, std::max(y, 0), w, h});
            c = end;
        }
    return out;
}

void PrintRegions(const std::vector<Region>& regions)
{
    const std::size_t shown = std::min<std::size_t>(regions.size(), 200);
    for (std::size_t i = 0; i < shown; ++i)
        std::printf("altered region: x=%d y=%d w=%d h=%d\n", regions[i].x, regions[i].y, regions[i].w, regions[i].h);
    if (shown < regions.size())
        std::printf("altered region: ... %zu more\n", regions.size() - shown);
}

// ------------------------------------------------------------ verification

int VerifyBmp(const Options& o)
{
    const BmpRows b = LoadBmp(o.input);
    const int across = b.width / kBlock, down = b.height / kBlock;
    std::vector<std::uint8_t> map(static_cast<std::size_t>(across) * down, 0);
    const int score = DVRWMVerifyBlocks(b.rows.data(), b.height, b.width, 24, map.data(), static_cast<int>(map.size()));
    const int altered = static_cast<int>(std::count(map.begin(), map.end(), 1));
    const int matching = static_cast<int>(map.size()) - altered;
    const std::vector<Region> regions = Runs(map, static_cast<std::size_t>(across), kBlock, kBlock, b.width, b.height, b.bottomUp);

    std::printf("file: %s\nkind: BMP, block watermark\npicture: %d x %d\n", o.input.c_str(), b.width, b.height);
    std::printf("blocks: %d x %d (%zu)\nmatching blocks: %d\naltered blocks: %d\nscore: %d\n", across, down, map.size(),
                matching, altered, score);
    PrintRegions(regions);
    int exitCode = 1;
    if (map.empty())
        std::printf("verdict: NO WATERMARK (picture smaller than one block)\n");
    else if (altered == 0)
        std::printf("verdict: INTACT\n"), exitCode = 0;
    else if (score > 0)
        std::printf("verdict: ALTERED (%d of %zu blocks)\n", altered, map.size());
    else
        std::printf("verdict: NO WATERMARK OR ALTERED THROUGHOUT (%d of %zu blocks do not match)\n", altered, map.size());

    if (!o.mark.empty()) {
        // The verifier's own marking on the stored rows, then the outline.
        std::vector<std::uint8_t> marked = b.rows;
        DVRWMVerify(marked.data(), b.height, b.width, 24, 1, nullptr, nullptr);
        RgbPicture p = FromBmpRows(marked, b.width, b.height, b.bottomUp);
        Outline(p, regions);
        WriteMark(o.mark, p);
        std::printf("marked picture: %s\n", o.mark.c_str());
    }
    return exitCode;
}

int VerifyJpeg(const Options& o)
{
    JpegImage image;
    CoefficientWatermark wm;
    JpegVerifyReport report;
    int percent = 0;
    const JpegResult r = ReadJpegStill(&image, wm, o.input, true, static_cast<std::uint8_t>(o.key), &percent, true, &report);
    if (r != JpegResult::Ok)
        throw CliError(o.input + ": " + JpegResultText(r), 2);
    std::printf("file: %s\nkind: JPEG, coefficient watermark (key %d)\npicture: %d x %d\n", o.input.c_str(), o.key,
                image.Width(), image.Height());
    std::vector<Region> regions;
    int exitCode = 1;
    if (!report.checked) {
        std::printf("verdict: NO WATERMARK (grey JPEG)\n");
    } else {
        regions = Runs(report.mcuFlags, report.mcusAcross, report.mcuWidth, report.mcuHeight, image.Width(),
                       image.Height(), false);
        std::printf("mcus: %zu\nmcus carrying bits: %zu\ntampered mcus: %zu\ntampered share: %d%%\n", report.mcus,
                    report.carryingMcus, report.tamperedMcus, percent);
        PrintRegions(regions);
        if (report.carryingMcus == 0)
            std::printf("verdict: NO WATERMARK BITS (a flat picture carries none)\n");
        else if (report.tamperedMcus == 0)
            std::printf("verdict: INTACT\n"), exitCode = 0;
        else if (report.tamperedMcus * 10 >= report.carryingMcus * 9)
            std::printf("verdict: NO WATERMARK, ANOTHER KEY OR RE-ENCODED (%d%% tampered)\n", percent);
        else
            std::printf("verdict: ALTERED (%d%% of the picture)\n", percent);
    }
    if (!o.mark.empty()) {
        RgbPicture p = FromJpegImage(image);
        Outline(p, regions);
        WriteMark(o.mark, p);
        std::printf("marked picture: %s\n", o.mark.c_str());
    }
    return exitCode;
}

int Guarded(int (*run)(const Options&), const Options& o)
{
    try {
        return run(o);
    } catch (const UsageError&) {
        throw;
    } catch (const CliError& e) {
        std::fprintf(stderr, "orvel-backup: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orvel-backup: %s\n", e.what());
        return 2;
    }
}

int Verify(const Options& o)
{
    switch (Sniff(o.input)) {
    case Kind::Bmp: return VerifyBmp(o);
    case Kind::Jpeg: return VerifyJpeg(o);
    case Kind::Other: break;
    }
    throw CliError(o.input + ": neither a BMP nor a JPEG file", 2);
}

int Watermark(const Options& o)
{
    RgbPicture p = LoadPicture(o.input);
    if (EndsWith(o.output, ".bmp")) {
        // The snapshot order: bottom row first, unpadded, 24 bits.
        std::vector<std::uint8_t> rows(p.rgb.size());
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                std::uint8_t* d = &rows[(static_cast<std::size_t>(p.height - 1 - y) * p.width + x) * 3];
                const std::uint8_t* s = p.At(x, y);
                d[0] = s[2], d[1] = s[1], d[2] = s[0];
            }
        const int result = DVRWMEmbed(rows.data(), p.height, p.width, 24);
        if (result == 0)
            throw CliError("the watermark library refused the picture", 2);
        WriteBmp(o.output, FromBmpRows(rows, p.width, p.height, true));
        std::printf(result == 1 ? "watermarked %s -> %s\n" : "%s already carries a watermark; written unchanged to %s\n",
                    o.input.c_str(), o.output.c_str());
        return 0;
    }
    if (!EndsWith(o.output, ".jpg") && !EndsWith(o.output, ".jpeg"))
        throw UsageError("OUT must end in .bmp, .jpg or .jpeg");
    JpegImage image;
    if (image.Allocate(p.width, p.height, 24, o.output) != 0)
        throw CliError("cannot make a picture of that size", 2);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            std::uint8_t* d = image.Row(y) + 3 * x;
            const std::uint8_t* s = p.At(x, y);
            d[0] = s[2], d[1] = s[1], d[2] = s[0];
        }
    CoefficientWatermark wm;
    const JpegResult r = WriteJpegStill(&image, wm, o.output, true, o.quality, static_cast<std::uint8_t>(o.key));
    if (r != JpegResult::Ok)
        throw CliError(o.output + ": " + JpegResultText(r), 2);
    std::printf("watermarked %s -> %s (quality %d, key %d)\n", o.input.c_str(), o.output.c_str(), o.quality, o.key);
    return 0;
}

} // namespace

int RunVerify(const std::vector<std::string>& args)
{
    return Guarded(Verify, ParseArgs(args, 1, "verify"));
}

int RunWatermark(const std::vector<std::string>& args)
{
    return Guarded(Watermark, ParseArgs(args, 2, "watermark"));
}

} // namespace orvel::cli
