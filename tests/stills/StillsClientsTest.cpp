// Our stills in the hands of other programs: djpeg and Pillow open them, and a
// rectangle painted by Pillow is found by "orvel-backup verify".

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>

#include "decode/CDib.h"
#include "decode/CoefficientWatermark.h"
#include "decode/JpegImage.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TempDir.h"
#include "tests/stills/TestPictures.h"
#include "watermark/Stampel.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::RunResult;

bool HavePillow() { return std::string(ORVEL_PIL_PYTHON).size() > 0; }

// A 320 x 240 textured picture saved as a plain BMP by our CDib.
fs::path WriteSourceBmp(const test::TempDir& dir)
{
    const int w = 320, h = 240;
    const std::vector<std::uint8_t> rgb = test::TexturedPicture(w, h, 9);
    CDib dib;
    EXPECT_TRUE(dib.Create(w, h, 24));
    for (int y = 0; y < h; ++y)
        std::copy_n(&rgb[static_cast<std::size_t>(y) * w * 3], w * 3, dib.Bits().data() + static_cast<std::size_t>(h - 1 - y) * w * 3);
    const fs::path path = dir / "source.bmp";
    EXPECT_GT(dib.Store(path.string()), 0u);
    return path;
}

TEST(StillsClients, DjpegAndPillowOpenOurJpegAndBmp)
{
    test::TempDir dir;
    const fs::path src = WriteSourceBmp(dir);
    const std::string bmp = (dir / "w.bmp").string(), jpg = (dir / "w.jpg").string();
    ASSERT_EQ(RunProgram({ORVEL_CLI, "watermark", src.string(), bmp}, dir).exitCode, 0);
    ASSERT_EQ(RunProgram({ORVEL_CLI, "watermark", src.string(), jpg}, dir).exitCode, 0);

    const RunResult djpeg = RunProgram({"djpeg", "-outfile", (dir / "w.ppm").string(), jpg}, dir);
    if (djpeg.exitCode == -1)
        GTEST_SKIP() << "djpeg is not installed";
    EXPECT_EQ(djpeg.exitCode, 0) << djpeg.out;
    std::ifstream ppm(dir / "w.ppm");
    std::string magic;
    int w = 0, h = 0;
    ppm >> magic >> w >> h;
    EXPECT_EQ(magic, "P6");
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);

    if (!HavePillow())
        GTEST_SKIP() << "Pillow is not installed";
    const RunResult pil = RunProgram({ORVEL_PIL_PYTHON, "-c",
                               "import sys\nfrom PIL import Image\n"
                               "for n in sys.argv[1:]:\n"
                               "    im = Image.open(n); im.load(); print(im.format, im.mode, im.size[0], im.size[1])\n",
                               bmp, jpg},
                              dir);
    EXPECT_EQ(pil.exitCode, 0) << pil.out;
    EXPECT_EQ(pil.out, "BMP RGB 320 240\nJPEG RGB 320 240\n");
}

struct Rect {
    int x, y, w, h;
};

std::vector<Rect> Regions(const std::string& out)
{
    std::vector<Rect> v;
    const std::regex re("altered region: x=(\\d+) y=(\\d+) w=(\\d+) h=(\\d+)");
    for (std::sregex_iterator it(out.begin(), out.end(), re), end; it != end; ++it)
        v.push_back({std::stoi((*it)[1]), std::stoi((*it)[2]), std::stoi((*it)[3]), std::stoi((*it)[4])});
    return v;
}

bool Covered(const std::vector<Rect>& regions, int x, int y)
{
    return std::any_of(regions.begin(), regions.end(),
                       [&](const Rect& r) { return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h; });
}

// The rectangle is painted in pure red: in a BMP its luma (41, odd half) makes
// every fully covered block read the stored value 85 against a difference 0.
// The still is marked by "watermark" (320 x 240), or saved from a simulator
// backup by "snapshot" (352 x 240, camera name and time burnt in).
void PaintAndVerify(const std::string& ext, bool fromSnapshot = false)
{
    if (!HavePillow())
        GTEST_SKIP() << "Pillow is not installed";
    test::TempDir dir;
    const std::string marked = (dir / ("w" + ext)).string(), painted = (dir / ("p" + ext)).string();
    int width = 320, height = 240;
    if (fromSnapshot) {
        std::ofstream(dir / "scenario.ini") << "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=1m\nChannels=0\n";
        ASSERT_EQ(RunProgram({ORVEL_CLI, "make-backup", (dir / "scenario.ini").string(), (dir / "backup").string()}, dir).exitCode, 0);
        const RunResult saved = RunProgram({ORVEL_CLI, "snapshot", (dir / "backup").string(), "--channel", "1", "--at",
                                            "2024-03-05 08:00:20", "--format", ext.substr(1), "--out", marked},
                                           dir);
        ASSERT_EQ(saved.exitCode, 0) << saved.out;
        width = 352;
    } else {
        ASSERT_EQ(RunProgram({ORVEL_CLI, "watermark", WriteSourceBmp(dir).string(), marked}, dir).exitCode, 0);
    }
    const RunResult intact = RunProgram({ORVEL_CLI, "verify", marked}, dir);
    EXPECT_EQ(intact.exitCode, 0) << intact.out;
    EXPECT_NE(intact.out.find("verdict: INTACT"), std::string::npos);

    const Rect rect{60, 30, 140, 100};   // six whole blocks, many whole MCUs
    const RunResult paint = RunProgram({ORVEL_PIL_PYTHON, "-c",
                                 "import sys\nfrom PIL import Image, ImageDraw\n"
                                 "im = Image.open(sys.argv[1]); x, y, w, h = map(int, sys.argv[3:7])\n"
                                 "ImageDraw.Draw(im).rectangle([x, y, x + w - 1, y + h - 1], fill=(255, 0, 0))\n"
                                 "im.save(sys.argv[2], quality=90)\n",
                                 marked, painted, std::to_string(rect.x), std::to_string(rect.y),
                                 std::to_string(rect.w), std::to_string(rect.h)},
                                dir);
    ASSERT_EQ(paint.exitCode, 0) << paint.out;

    const std::string png = (dir / "mark.png").string();
    const RunResult altered = RunProgram({ORVEL_CLI, "verify", painted, "--mark", png}, dir);
    EXPECT_EQ(altered.exitCode, 1) << altered.out;
    EXPECT_NE(altered.out.find("verdict: ALTERED"), std::string::npos) << altered.out;
    const std::vector<Rect> regions = Regions(altered.out);
    // Every whole block or MCU inside the rectangle is reported. Not for the
    // snapshot JPEG: its smooth picture leaves many MCUs without watermark
    // bits, and a flat fill there cannot be placed MCU by MCU (the picture
    // as a whole is still reported altered above).
    const int cell = ext == ".bmp" ? 40 : 16;
    if (fromSnapshot && ext != ".bmp")
        return;
    for (int y = 0; y < height; y += cell)
        for (int x = 0; x < width; x += cell)
            if (x >= rect.x && x + cell <= rect.x + rect.w && y >= rect.y && y + cell <= rect.y + rect.h) {
                EXPECT_TRUE(Covered(regions, x + cell / 2, y + cell / 2)) << x << "," << y << "\n" << altered.out;
            }
    // The marked picture is a PNG that Pillow reads at the picture's size.
    const RunResult size = RunProgram({ORVEL_PIL_PYTHON, "-c", "import sys\nfrom PIL import Image\nprint(Image.open(sys.argv[1]).size)", png}, dir);
    EXPECT_EQ(size.out, "(" + std::to_string(width) + ", " + std::to_string(height) + ")\n");
}

TEST(StillsClients, RectanglePaintedOverABmpIsFoundAndMarked) { PaintAndVerify(".bmp"); }
TEST(StillsClients, RectanglePaintedOverAJpegIsFoundAndMarked) { PaintAndVerify(".jpg"); }
TEST(StillsClients, RectanglePaintedOverASnapshotBmpIsFound) { PaintAndVerify(".bmp", true); }
TEST(StillsClients, RectanglePaintedOverASnapshotJpegIsFound) { PaintAndVerify(".jpg", true); }

TEST(StillsClients, VerifyExitCodes)
{
    test::TempDir dir;
    const fs::path src = WriteSourceBmp(dir);
    EXPECT_EQ(RunProgram({ORVEL_CLI, "verify", src.string()}, dir).exitCode, 1);   // never watermarked
    EXPECT_EQ(RunProgram({ORVEL_CLI, "verify", (dir / "missing.bmp").string()}, dir).exitCode, 2);
    std::ofstream(dir / "junk.bin") << "not a picture";
    EXPECT_EQ(RunProgram({ORVEL_CLI, "verify", (dir / "junk.bin").string()}, dir).exitCode, 2);
    std::ofstream(dir / "cut.jpg") << "\xFF\xD8\xFF";
    EXPECT_EQ(RunProgram({ORVEL_CLI, "verify", (dir / "cut.jpg").string()}, dir).exitCode, 2);
    const std::string jpg = (dir / "k.jpg").string();
    ASSERT_EQ(RunProgram({ORVEL_CLI, "watermark", src.string(), jpg, "--key", "17"}, dir).exitCode, 0);
    EXPECT_EQ(RunProgram({ORVEL_CLI, "verify", jpg}, dir).exitCode, 1);   // another key
    EXPECT_EQ(RunProgram({ORVEL_CLI, "verify", jpg, "--key", "17"}, dir).exitCode, 0);
}

} // namespace
} // namespace orvel
