// Snapshot saving end to end: the prepared picture, the burnt-in text, the BMP
// with the Stampel watermark and the JPEG with the coefficient watermark, and
// other programs (djpeg, Pillow) opening what we wrote.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>

#include <QFontInfo>
#include <QFontMetrics>

#include "base/ByteReader.h"
#include "decode/CDib.h"
#include "export/CSnapshotSave.h"
#include "export/CSnapshotText.h"
#include "export/ManifestVerifier.h"
#include "tests/common/ScopedTz.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TempDir.h"
#include "tests/stills/TestPictures.h"
#include "watermark/Stampel.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::RunResult;

// A textured picture (bytes 63..193, never near black or white) as the reader
// hands it over: 24 bits, bottom row first.
struct Source {
    std::vector<std::uint8_t> bottomUp;
    SnapshotInput input;

    Source(int width, int height, std::uint32_t seed = 3)
    {
        const std::vector<std::uint8_t> topDown = test::TexturedPicture(width, height, seed);
        const std::size_t row = static_cast<std::size_t>(width) * 3;
        bottomUp.resize(topDown.size());
        for (int y = 0; y < height; ++y)
            std::copy_n(&topDown[row * static_cast<std::size_t>(height - 1 - y)], row, &bottomUp[row * static_cast<std::size_t>(y)]);
        input.pixels = bottomUp;
        input.width = width;
        input.height = height;
        input.cameraName = "Gate/1";
        input.time = 1709622489;   // 2024-03-05 07:08:09 UTC
        input.milliseconds = 450;
    }
};

// Read access to a picture, top row first: pixel (x, y) as blue, green, red.
using PixelAt = std::function<const std::uint8_t*(int x, int y)>;

struct TextPixels {
    int dark = 0, bright = 0, pixels = 0;
};

// Near-black and near-white pixels in a rectangle (clipped to the picture).
TextPixels CountText(const PixelAt& at, int width, int height, int x0, int y0, int w, int h, int tolerance)
{
    TextPixels n;
    for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x) {
            const std::uint8_t* p = at(x, y);
            const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
            n.dark += hi <= tolerance;
            n.bright += lo >= 255 - tolerance;
            ++n.pixels;
        }
    return n;
}

std::vector<std::uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SnapshotPrepare, FieldPictureRowsAreDoubled)
{
    Source field(704, 240);
    SnapshotPicture out;
    ASSERT_TRUE(CSnapshotSave::PreparePicture(field.input, out));
    EXPECT_EQ(out.width, 704);
    EXPECT_EQ(out.height, 480);
    EXPECT_TRUE(out.bottomUp);
    const std::size_t row = 704 * 3;
    for (int y = 0; y < 240; ++y) {
        const auto* src = &field.bottomUp[row * static_cast<std::size_t>(y)];
        ASSERT_TRUE(std::equal(src, src + row, &out.pixels[row * 2 * static_cast<std::size_t>(y)])) << y;
        ASSERT_TRUE(std::equal(src, src + row, &out.pixels[row * (2 * static_cast<std::size_t>(y) + 1)])) << y;
    }

    Source frame(352, 240);
    ASSERT_TRUE(CSnapshotSave::PreparePicture(frame.input, out));
    EXPECT_EQ(out.height, 240);
    EXPECT_EQ(out.pixels, frame.bottomUp);
}

TEST(SnapshotPrepare, Yuy2BecomesBottomUp24Bit)
{
    // Top half black (Y 16), bottom half white (Y 235), no colour.
    const int w = 64, h = 48;
    std::vector<std::uint8_t> yuy2(static_cast<std::size_t>(w) * h * 2);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; x += 2) {
            std::uint8_t* p = &yuy2[(static_cast<std::size_t>(y) * w + x) * 2];
            p[0] = p[2] = y < h / 2 ? 16 : 235;
            p[1] = p[3] = 128;
        }
    SnapshotInput in;
    in.pixels = yuy2;
    in.format = SnapshotPixelFormat::Yuy2;
    in.width = w;
    in.height = h;
    SnapshotPicture out;
    ASSERT_TRUE(CSnapshotSave::PreparePicture(in, out));
    ASSERT_EQ(out.pixels.size(), static_cast<std::size_t>(w) * h * 3);
    EXPECT_EQ(out.pixels.front(), 255);   // first row in memory: the picture's bottom
    EXPECT_EQ(out.pixels.back(), 0);

    in.width = 63;   // a YUY2 row holds pixel pairs
    EXPECT_FALSE(CSnapshotSave::PreparePicture(in, out));
    in.width = w;
    in.pixels = std::span(yuy2).first(yuy2.size() - 1);
    EXPECT_FALSE(CSnapshotSave::PreparePicture(in, out));
}

// "Arial" bold with a 14-pixel cell; on our systems Liberation Sans stands in.
TEST(SnapshotText, ArialBoldOfCellHeight14)
{
    ASSERT_TRUE(CSnapshotSave::PrepareTextRendering());
    const CSnapshotText text;
    const QFontInfo info(text.Font());
    EXPECT_EQ(info.family().toStdString(), "Liberation Sans");
    EXPECT_TRUE(info.bold());
    const QFontMetrics metrics(text.Font());
    EXPECT_NEAR(metrics.ascent() + metrics.descent(), 14, 1);
}

TEST(SnapshotSave, BmpFileIsWatermarkedTruncatedAndNamed)
{
    test::ScopedTz tz("UTC");
    test::TempDir dir;
    Source field(704, 240);
    const fs::path expected = dir / "Gate_1_2024-03-05_07-08-09.45.bmp";
    // A longer file in the way: the save must leave nothing of it behind.
    std::ofstream(expected, std::ios::binary) << std::string(2'000'000, 'x');

    const SnapshotResult r = SaveSnapshot(field.input, (dir / "default").string(), SnapshotFormat::Bmp);
    ASSERT_TRUE(r.Ok()) << r.detail;
    EXPECT_EQ(r.path, expected.string());
    EXPECT_EQ(r.stampelResult, 1);

    const std::vector<std::uint8_t> file = ReadFile(expected);
    const std::size_t pixelBytes = 704 * 480 * 3;
    // The rewrite puts the pixels at 54, four bytes before the first pass's 58;
    // without truncation those four bytes would stay at the end.
    ASSERT_EQ(file.size(), 54 + pixelBytes);
    const ByteReader r8(file);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(r8.U32(2), 54 + pixelBytes);
    EXPECT_EQ(r8.U32(6), 0u);
    EXPECT_EQ(r8.U32(10), 54u);
    const BitmapInfoHeader h = BitmapInfoHeader::Parse(std::span(file).subspan(14, 40));
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 704);
    EXPECT_EQ(h.biHeight, 480);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biCompression, 0u);
    EXPECT_EQ(h.biSizeImage, pixelBytes);

    // The rows as stored verify intact with the Stampel verifier.
    CDib dib;
    ASSERT_TRUE(dib.Load(expected.string()));
    int matching = -1, altered = -1;
    const int score = DVRWMVerify(dib.Bits().data(), 480, 704, 24, 0, &matching, &altered);
    EXPECT_EQ(altered, 0);
    EXPECT_EQ(matching, (480 / 40) * (704 / 40));
    EXPECT_EQ(score, matching);
}

TEST(SnapshotSave, BmpCarriesOutlinedNameAndTime)
{
    test::ScopedTz tz("UTC");
    test::TempDir dir;
    const int w = 352, h = 240;
    Source frame(w, h);
    const SnapshotResult r = SaveSnapshot(frame.input, (dir / "still").string(), SnapshotFormat::Bmp);
    ASSERT_TRUE(r.Ok()) << r.detail;
    EXPECT_EQ(r.path, (dir / "still.bmp").string());
    CDib dib;
    ASSERT_TRUE(dib.Load(r.path));
    const PixelAt at = [&](int x, int y) {
        return dib.Bits().data() + (static_cast<std::size_t>(h - 1 - y) * w + static_cast<std::size_t>(x)) * 3;
    };
    const PixelAt source = [&](int x, int y) {
        return frame.bottomUp.data() + (static_cast<std::size_t>(h - 1 - y) * w + static_cast<std::size_t>(x)) * 3;
    };
    const int tol = 30;   // the watermark limits bytes to 16..239: black reads 16, white 239
    // Camera name from (4, 2), time stamp from (w - 126, h - 18) to the right edge.
    const TextPixels name = CountText(at, w, h, 0, 0, 80, 22, tol);
    const TextPixels time = CountText(at, w, h, w - 130, h - 22, 130, 22, tol);
    EXPECT_GT(name.dark, 60);
    EXPECT_GT(name.bright, 30);
    EXPECT_GT(time.dark, 150);
    EXPECT_GT(time.bright, 80);
    EXPECT_EQ(CountText(source, w, h, 0, 0, 80, 22, 40).dark + CountText(source, w, h, w - 130, h - 22, 130, 22, 40).bright, 0);
    // Nothing elsewhere: the picture is upright (name at the top, time at the bottom).
    const TextPixels bottomLeft = CountText(at, w, h, 0, h - 22, 100, 22, tol);
    const TextPixels topRight = CountText(at, w, h, w - 130, 0, 130, 22, tol);
    EXPECT_EQ(bottomLeft.dark + bottomLeft.bright + topRight.dark + topRight.bright, 0);

    // The outline: walking from any white pixel in any direction, the first
    // pixel that is not white is black.
    const auto white = [&](int x, int y) { return std::min({at(x, y)[0], at(x, y)[1], at(x, y)[2]}) >= 255 - tol; };
    const auto black = [&](int x, int y) { return std::max({at(x, y)[0], at(x, y)[1], at(x, y)[2]}) <= tol; };
    int checked = 0;
    for (const auto& area : {std::array{0, 0, 80, 22}, std::array{w - 130, h - 22, 130, 22}})
        for (int y = area[1]; y < area[1] + area[3]; ++y)
            for (int x = area[0]; x < area[0] + area[2]; ++x) {
                if (!white(x, y))
                    continue;
                for (const auto& d : {std::array{1, 0}, std::array{-1, 0}, std::array{0, 1}, std::array{0, -1}}) {
                    int px = x, py = y;
                    while (px >= 0 && px < w && py >= 0 && py < h && white(px, py))
                        px += d[0], py += d[1];
                    ASSERT_TRUE(px >= 0 && px < w && py >= 0 && py < h) << "text at the picture's edge";
                    EXPECT_TRUE(black(px, py)) << x << "," << y << " towards " << d[0] << "," << d[1];
                    ++checked;
                }
            }
    EXPECT_GT(checked, 100);
}

// JPEG: the generated ".jpg" name, the watermark verifying at 0 %, the text
// at its place for both picture sizes.
TEST(SnapshotSave, JpegVerifiesIntactAndCarriesText)
{
    test::ScopedTz tz("UTC");
    test::TempDir dir;
    for (const auto& [w, h, tx, ty] : {std::array{352, 240, 195, 223}, std::array{704, 240, 515, 446}}) {
        Source source(w, h);
        const SnapshotResult r = SaveSnapshot(source.input, (dir / "default.jpg").string(), SnapshotFormat::Jpeg);
        ASSERT_TRUE(r.Ok()) << r.detail;
        EXPECT_EQ(r.path, (dir / "Gate_1_2024-03-05_07-08- 9.45.jpg").string());

        JpegImage image;
        CoefficientWatermark watermark;
        int percent = -1;
        JpegVerifyReport report;
        ASSERT_EQ(ReadJpegStill(&image, watermark, r.path, true, 203, &percent, true, &report), JpegResult::Ok);
        EXPECT_EQ(percent, 0);
        EXPECT_EQ(report.tamperedMcus, 0u);
        EXPECT_GT(report.carryingMcus, report.mcus / 2);
        const int height = image.Height();
        EXPECT_EQ(image.Width(), w);
        EXPECT_EQ(height, 2 * h < w ? 2 * h : h);

        // A different key flags the same file: the mark really is there.
        CoefficientWatermark other;
        ASSERT_EQ(ReadJpegStill(&image, other, r.path, true, 77, &percent, true), JpegResult::Ok);
        EXPECT_GT(percent, 50);

        ASSERT_EQ(ReadJpegStill(&image, watermark, r.path, false, 0, nullptr, true), JpegResult::Ok);
        const PixelAt at = [&](int x, int y) { return image.Row(y) + static_cast<std::size_t>(x) * 3; };
        const TextPixels name = CountText(at, w, height, 0, 0, 80, 22, 40);
        const TextPixels time = CountText(at, w, height, tx - 2, ty - 2, 170, 20, 40);
        EXPECT_GT(name.dark, 40) << w;
        EXPECT_GT(name.bright, 20) << w;
        EXPECT_GT(time.dark, 100) << w;
        EXPECT_GT(time.bright, 50) << w;
        const TextPixels empty = CountText(at, w, height, 0, height / 2, 100, 22, 40);
        EXPECT_EQ(empty.dark + empty.bright, 0) << w;
        fs::remove(r.path);
    }
}

TEST(SnapshotSave, JpegNamesAndGivenPath)
{
    test::ScopedTz tz("UTC");
    test::TempDir dir;
    Source source(352, 240);
    SnapshotResult r = SaveSnapshot(source.input, (dir / "default.jpeg").string(), SnapshotFormat::Jpeg);
    ASSERT_TRUE(r.Ok()) << r.detail;
    EXPECT_EQ(r.path, (dir / "Gate_1_2024-03-05_07-08-09.45.jpeg").string());
    EXPECT_TRUE(fs::exists(r.path));
    r = SaveSnapshot(source.input, (dir / "evidence").string(), SnapshotFormat::Jpeg);
    ASSERT_TRUE(r.Ok()) << r.detail;
    EXPECT_EQ(r.path, (dir / "evidence").string());
    const std::vector<std::uint8_t> file = ReadFile(r.path);
    ASSERT_GT(file.size(), 2u);
    EXPECT_EQ(file[0], 0xFF);
    EXPECT_EQ(file[1], 0xD8);
}

TEST(SnapshotSave, FailuresCarryTheMessages)
{
    test::TempDir dir;
    Source source(352, 240);
    const std::string missing = (dir / "missing" / "x").string();
    SnapshotResult r = SaveSnapshot(source.input, missing, SnapshotFormat::Bmp);
    EXPECT_EQ(r.error, SnapshotError::CannotCreateBitmap);
    EXPECT_EQ(r.message, "Can't create a bitmap file");
    EXPECT_EQ(r.path, missing + ".bmp");
    r = SaveSnapshot(source.input, missing, SnapshotFormat::Jpeg);
    EXPECT_EQ(r.error, SnapshotError::CannotWriteJpeg);
    EXPECT_EQ(r.message, "Can't write a JPG file");

    SnapshotInput bad = source.input;
    bad.pixels = bad.pixels.first(100);
    r = SaveSnapshot(bad, (dir / "x").string(), SnapshotFormat::Bmp);
    EXPECT_EQ(r.error, SnapshotError::BadPicture);
    EXPECT_TRUE(r.message.empty());
    EXPECT_FALSE(fs::exists(dir / "x.bmp"));
}

// A still saved with its source gets a manifest naming it; one it cannot
// vouch for gets none, and a save over an earlier still takes that still's
// manifest away before it writes, so a failure leaves none behind.
TEST(SnapshotSave, StillsWithASourceGetTheirManifest)
{
    test::TempDir dir;
    fs::create_directories(dir / "backup");
    Source source(352, 240);
    SnapshotSource from;
    from.backupFolder = (dir / "backup").string();
    from.channel = 3;
    from.requestedTime = 1709622480;
    source.input.source = &from;

    const SnapshotResult saved = SaveSnapshot(source.input, (dir / "still").string(), SnapshotFormat::Jpeg);
    ASSERT_TRUE(saved.Ok()) << saved.detail;
    EXPECT_EQ(saved.manifestPath, saved.path + ".manifest.json");
    ExportManifest m;
    std::string error;
    ASSERT_TRUE(ReadManifestFile(saved.manifestPath, m, error)) << error;
    EXPECT_EQ(m.request.kind, "still");
    EXPECT_EQ(m.request.format, "jpeg");
    EXPECT_EQ(m.request.channel, 3);
    EXPECT_EQ(m.request.cameraName, "Gate/1");
    EXPECT_EQ(m.request.startTime, 1709622480);
    EXPECT_EQ(m.firstFrameMs, 1709622489450);
    EXPECT_EQ(m.lastFrameMs, 1709622489450);
    EXPECT_EQ(m.outputName, "still");
    EXPECT_EQ(VerifyManifest(m, saved.manifestPath).verdict, ManifestVerdict::Intact);

    // Saved into the backup folder: the still is there, its manifest is not.
    const SnapshotResult inside = SaveSnapshot(source.input, (dir / "backup" / "x").string(), SnapshotFormat::Bmp);
    EXPECT_EQ(inside.error, SnapshotError::ManifestFailed);
    EXPECT_TRUE(fs::exists(inside.path));
    EXPECT_FALSE(fs::exists(inside.path + ".manifest.json"));

    // The same name again, now unwritable: the earlier still's manifest goes.
    fs::remove(saved.path);
    fs::create_directory(saved.path);
    const SnapshotResult failed = SaveSnapshot(source.input, saved.path, SnapshotFormat::Jpeg);
    EXPECT_EQ(failed.error, SnapshotError::CannotWriteJpeg);
    EXPECT_FALSE(fs::exists(saved.manifestPath));
}

TEST(SnapshotClients, DjpegAndPillowOpenOurStills)
{
    test::ScopedTz tz("UTC");
    test::TempDir dir;
    Source field(704, 240);
    const SnapshotResult bmp = SaveSnapshot(field.input, (dir / "s").string(), SnapshotFormat::Bmp);
    const SnapshotResult jpg = SaveSnapshot(field.input, (dir / "s.jpg").string(), SnapshotFormat::Jpeg);
    ASSERT_TRUE(bmp.Ok() && jpg.Ok()) << bmp.detail << jpg.detail;

    const RunResult djpeg = RunProgram({"djpeg", "-outfile", (dir / "s.ppm").string(), jpg.path}, dir);
    if (djpeg.exitCode == -1)
        GTEST_SKIP() << "djpeg is not installed";
    EXPECT_EQ(djpeg.exitCode, 0) << djpeg.out;
    EXPECT_EQ(djpeg.out, "");   // no warnings either
    std::ifstream ppm(dir / "s.ppm");
    std::string magic;
    int w = 0, h = 0;
    ppm >> magic >> w >> h;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(w, 704);
    EXPECT_EQ(h, 480);

    if (std::string(ORVEL_PIL_PYTHON).empty())
        GTEST_SKIP() << "Pillow is not installed";
    const RunResult pil = RunProgram({ORVEL_PIL_PYTHON, "-c",
                               "import sys\nfrom PIL import Image\n"
                               "for n in sys.argv[1:]:\n"
                               "    im = Image.open(n); im.load(); print(im.format, im.mode, im.size[0], im.size[1])\n",
                               bmp.path, jpg.path},
                              dir);
    EXPECT_EQ(pil.exitCode, 0) << pil.out;
    EXPECT_EQ(pil.out, "BMP RGB 704 480\nJPEG RGB 704 480\n");
}

} // namespace
} // namespace orvel
