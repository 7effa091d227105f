// fuzz_seeds OUT_FOLDER SOURCE_FOLDER
// Writes the seed corpus of every fuzz target into OUT_FOLDER/<group>, one
// small valid input a file, made at build time from the recorder simulator,
// the encoders, the still writers, hand-written ini texts with the oddities
// the reader handles, the shipped language files and the shipped skin's
// layouts. Random bytes seldom pass a JPEG or bitmap header or a codec's sync;
// inputs that do let the fuzzer start from the deep paths.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "base/BitmapInfoHeader.h"
#include "base/ByteReader.h"
#include "decode/CDib.h"
#include "decode/CoefficientWatermark.h"
#include "decode/FrameCodecTables.h"
#include "decode/JpegImage.h"
#include "decode/JpegSession.h"
#include "decode/VideoCodecInterface.h"
#include "export/ExportManifest.h"
#include "skin/SkinItem.h"
#include "tests/fuzz/FuzzDataFile.h"
#include "tools/simulator/CFrameEncoder.h"
#include "tools/simulator/CMjpegEncoder.h"
#include "tools/simulator/CMp42Encoder.h"
#include "tools/simulator/CRecorderSimulator.h"
#include "tools/simulator/CScenario.h"
#include "tools/simulator/CTestPicture.h"
#include "tools/simulator/FieldPacking.h"
#include "tools/skinbuilder/SkinFiles.h"
#include "tools/skinbuilder/SkinLayout.h"
#include "watermark/Stampel.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace orvel {
namespace {

// The key the JPEG target verifies with.
constexpr std::uint8_t kJpegKey = 203;
// Payload bytes of a data file's first block kept in its seed: enough for the
// first frames and audio chunks, small enough to keep the fuzzer fast.
constexpr std::size_t kPayloadTail = 64 * 1024;

class SeedWriter {
public:
    explicit SeedWriter(fs::path folder) : m_folder(std::move(folder)) { fs::create_directories(m_folder); }
    void Add(const std::string& name, const Bytes& bytes)
    {
        std::string error;
        if (!skinbuilder::WriteBytes((m_folder / name).string(), bytes, error))
            throw std::runtime_error(error);
    }
    void Add(const std::string& name, std::string_view text) { Add(name, Bytes(text.begin(), text.end())); }

private:
    fs::path m_folder;
};

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// --- a texture for the pictures ---

// Smooth waves with a little fixed noise: every block and MCU carries marks.
std::uint8_t Texture(int x, int y, int c)
{
    const std::uint32_t n = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                            static_cast<std::uint32_t>(c) * 83492791u;
    return static_cast<std::uint8_t>(96 + ((x * 5 + y * 3 + c * 40) % 64) + (n >> 28));
}

// --- data files ------------------------------------------------------------

// A data file in the layout of FuzzDataFile.h: three block sections (header,
// footer, tables; zeros for blocks the file lacks) and then the first
// block's payload area up to its last non-zero byte, at most kPayloadTail.
Bytes CompactDataFile(const Bytes& file)
{
    Bytes out;
    for (std::size_t b = 0; b < 3; ++b) {
        const std::size_t base = b * kBlockSize;
        const bool present = base + kBlockSize <= file.size();
        auto take = [&](std::size_t offset, std::size_t n) {
            if (present)
                out.insert(out.end(), file.begin() + base + offset, file.begin() + base + offset + n);
            else
                out.insert(out.end(), n, 0);
        };
        take(0, kBlockHeaderSize);
        take(kFooterOffset, kFooterSize);
        take(kFrameTableOffset, kFooterOffset - kFrameTableOffset);
    }
    if (file.size() >= kBlockSize) {
        std::size_t end = kFrameTableOffset;
        while (end > kBlockHeaderSize && file[end - 1] == 0)
            --end;
        end = std::min(end, kBlockHeaderSize + kPayloadTail);
        out.insert(out.end(), file.begin() + kBlockHeaderSize, file.begin() + end);
    }
    return out;
}

// Recorder scenarios with tiny pictures, so that a block's first frames fit
// in the seed: every codec and frame kind, rotated pictures, audio, events,
// free blocks, several files and a file of several blocks.
struct ScenarioSeed {
    const char* name;
    const char* text;
};

constexpr ScenarioSeed kScenarios[] = {
    {"own-half", R"([Backup]
BlocksPerFile=2
FreeBlocks=1
PictureSize=32x16
ChromaFormat=9
[Camera]
Number=4
[CamName]
Cam00=Gate
[Stretch1]
Start=2024-03-05 08:00:00
Duration=6s
Channels=0-2
Event=MOTION|SENSOR
Rate=2
Audio=0
FrameKinds=ISPPP
[Stretch2]
Start=2024-03-05 08:00:20
Duration=4s
Channels=3,15
Event=PRE
Rate=1
Rotated=1
)"},
    {"own-quarter", R"([Backup]
PictureSize=64x32
ChromaFormat=0
Quality=200
[Stretch1]
Start=2024-03-05 12:00:00
Duration=5s
Channels=7
Event=S/A
Rate=1
Audio=7
FrameKinds=IPSP
Rotated=1
)"},
    {"mjpg", R"([Backup]
PictureSize=32x16
[Stretch1]
Start=2024-03-05 15:30:00
Duration=4s
Channels=0,12
Event=M/S/A
Rate=1
FrameKinds=IPP
Codec=mjpg
Rotated=1
)"},
    {"field", R"([Backup]
PictureSize=320x240
ChromaFormat=0
[Stretch1]
Start=2024-03-05 18:00:00
Duration=4s
Channels=14
Rate=1
FrameKinds=IPRP
Codec=field
)"},
    {"mp42", R"([Backup]
PictureSize=32x32
[Stretch1]
Start=2024-03-05 16:45:00
Duration=4s
Channels=13
Rate=1
FrameKinds=IPPP
Codec=mp42
)"},
    {"files", R"([Backup]
BlocksPerFile=1
FreeBlocks=1
PictureSize=32x16
[Stretch1]
Start=2024-03-05 23:59:56
Duration=8s
Channels=1,2
Rate=0.5
Event=NORMAL
[Stretch2]
Start=2024-03-06 02:00:00
Duration=4s
Channels=4
Rate=1
NewFile=1
Event=AUDIO
[Stretch3]
Start=2024-11-03T05:59:58Z
Duration=4s
Channels=5
Rate=1
NewFile=1
)"},
    {"blocks", R"([Backup]
BlocksPerFile=4
PictureSize=32x16
FrameBytes=300000
[Stretch1]
Start=2024-03-05 09:00:00
Duration=16s
Channels=0
Rate=1
)"},
};

void DataFileSeeds(const fs::path& out, const fs::path& scratch)
{
    SeedWriter seeds(out);
    for (const ScenarioSeed& s : kScenarios) {
        sim::Scenario scenario;
        std::string error;
        if (!sim::ParseScenario(s.text, scenario, error))
            throw std::runtime_error(std::string(s.name) + ": " + error);
        const fs::path folder = scratch / s.name;
        fs::remove_all(folder);
        sim::CRecorderSimulator simulator;
        if (!simulator.MakeBackup(scenario, folder.string(), error))
            throw std::runtime_error(std::string(s.name) + ": " + error);
        int n = 0;
        for (const std::string& file : simulator.Summary().files)
            seeds.Add(std::string(s.name) + "-" + std::to_string(++n), CompactDataFile(ReadAll(file)));
        fs::remove_all(folder);
    }
}

// --- own codec ---------------------------------------------------------------

void FrameCodecSeeds(const fs::path& out)
{
    SeedWriter seeds(out);
    struct Shape {
        int width, height;
        std::uint8_t format;
    };
    for (const Shape shape : {Shape{32, 16, kChromaFormatHalf}, Shape{64, 32, kChromaFormatQuarter},
                              Shape{176, 112, kChromaFormatHalf}}) {
        sim::CTestPicture source(shape.width, shape.height, shape.format);
        sim::CFrameEncoder encoder;
        const std::string prefix = std::to_string(shape.width) + "x" + std::to_string(shape.height) + "-" +
                                   std::to_string(shape.format) + "-";
        for (const int quality : {0, 75, 255}) {
            const std::string q = "q" + std::to_string(quality) + "-";
            seeds.Add(prefix + q + "intra", encoder.Encode(source.Render(1, 0), kFrameKindIntra, quality));
            seeds.Add(prefix + q + "inter", encoder.Encode(source.Render(1, 700), kFrameKindInter, quality));
            seeds.Add(prefix + q + "standalone", encoder.Encode(source.Render(1, 1400), sim::kStandaloneFrameKind, quality));
        }
        seeds.Add(prefix + "rotated-intra", encoder.Encode(source.Render(2, 0), kFrameKindIntra, 75, true));
        seeds.Add(prefix + "rotated-inter", encoder.Encode(source.Render(2, 900), kFrameKindInter, 75, true));
    }
}

// --- codec-interface frames ----------------------------------------------------

// An input of the video decoder target: mode, output format, pick and change
// map length, then the data (see FuzzFieldUnpack.cpp).
Bytes VideoInput(std::uint8_t mode, std::uint8_t format, std::uint8_t pick, std::uint8_t mapLength,
                 const Bytes& data, std::size_t from = 0, std::size_t padTo = 0)
{
    Bytes out{mode, format, pick, mapLength};
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(from), data.end());
    if (out.size() < padTo + 4)
        out.resize(padTo + 4, 0);
    return out;
}

void VideoSeeds(const fs::path& out)
{
    SeedWriter seeds(out);
    const sim::CMjpegEncoder mjpg(80);
    sim::CTestPicture small(32, 16, kChromaFormatHalf);
    sim::CTestPicture field(320, 240, kChromaFormatQuarter);
    sim::CTestPicture wide(640, 480, kChromaFormatQuarter);
    sim::CTestPicture cif(352, 240, kChromaFormatHalf);

    const Bytes plain = mjpg.Encode(small.Render(3, 0));
    const Bytes plainCif = mjpg.Encode(cif.Render(3, 0));
    const sim::PlanarPicture keyCopy = field.Render(14, 0);
    const Bytes packed = mjpg.EncodeFieldPacked(keyCopy);
    const sim::CMjpegEncoder::ChangeFrame change = mjpg.EncodeFieldChange(field.Render(14, 3000), keyCopy);
    const Bytes packedWide = mjpg.EncodeFieldPacked(wide.Render(15, 0));
    sim::CMp42Encoder mp42(32, 32);
    const Bytes mp42Key = mp42.Encode(sim::CTestPicture(32, 32, kChromaFormatHalf).Render(13, 0), true);
    const Bytes mp42Delta = mp42.Encode(sim::CTestPicture(32, 32, kChromaFormatHalf).Render(13, 1000), false);
    sim::CMp42Encoder mp42Cif(352, 240);
    const Bytes mp42CifKey = mp42Cif.Encode(cif.Render(13, 0), true);
    sim::CMp42Encoder mp42Tiny(16, 16);
    const Bytes mp42TinyKey = mp42Tiny.Encode(sim::CTestPicture(16, 16, kChromaFormatHalf).Render(13, 0), true);
    Bytes rotated = plain;
    PutU32(&rotated[16], MakeFourCC('B', 'U', 'L', 'J'));
    const std::size_t repeatBytes = 320 * 240;   // the luma a change frame takes from its repeat picture
    // Motion-JPEG pictures of other samplings than the recorder's: grey,
    // 4:2:0, 4:4:4, and RGB, which the decoder refuses.
    std::vector<std::pair<std::string, Bytes>> otherMjpg;
    for (const auto& [name, space, fullChroma] :
         {std::tuple{"grey", JCS_GRAYSCALE, false}, std::tuple{"420", JCS_YCbCr, false},
          std::tuple{"444", JCS_YCbCr, true}, std::tuple{"rgb", JCS_RGB, true}}) {
        JpegPicture jpeg;
        jpeg.width = 48;
        jpeg.height = 32;
        jpeg.components = space == JCS_GRAYSCALE ? 1 : 3;
        jpeg.colourSpace = space;
        std::vector<std::uint8_t> row(48 * 3);
        jpeg.row = [&](int y) {
            for (std::size_t x = 0; x < row.size(); ++x)
                row[x] = Texture(static_cast<int>(x), y, 3);
            return row.data();
        };
        JpegCompressOptions options;
        options.fullChroma = fullChroma;
        Bytes file;
        if (!CompressJpeg(jpeg, options, file))
            throw std::runtime_error("CompressJpeg");
        Bytes payload(44, 0);
        sim::StoreCompressedHeader(payload.data(), 48, 32, kFourCCMjpg, file.size());
        payload.insert(payload.end(), file.begin(), file.end());
        otherMjpg.emplace_back(name, payload);
    }
    sim::CFrameEncoder own;
    sim::CTestPicture ownSource(32, 16, kChromaFormatHalf);
    const Bytes ownIntra = own.Encode(ownSource.Render(5, 0), kFrameKindIntra, 75);
    const Bytes ownInter = own.Encode(ownSource.Render(5, 500), kFrameKindInter, 75);

    for (const std::uint8_t format : {std::uint8_t{1}, std::uint8_t{2}}) {
        const std::string f = format == 1 ? "-yuy2" : "-rgb";
        // Mode 1: whole payloads as recorded frames carry them.
        seeds.Add("payload-mjpg" + f, VideoInput(1, format, 0, 0, plain));
        seeds.Add("payload-mjpg-cif" + f, VideoInput(1, format, 0, 0, plainCif));
        seeds.Add("payload-bulj" + f, VideoInput(1, format, 0, 0, rotated));
        seeds.Add("payload-field" + f, VideoInput(1, format, 0, 0, packed));
        seeds.Add("payload-field-640" + f, VideoInput(1, format, 0, 0, packedWide));
        seeds.Add("payload-mp42-key" + f, VideoInput(1, format, 0, 0, mp42Key));
        seeds.Add("payload-mp42-delta" + f, VideoInput(1, format, 0, 0, mp42Delta));
        // A change frame: the map is a prefix of the data and the repeat
        // picture the whole data, so the payload is padded to its size.
        seeds.Add("payload-field-change" + f,
                  VideoInput(1, format, 0x80, static_cast<std::uint8_t>(change.changeMap.size()), change.payload, 0,
                             repeatBytes));
        for (const auto& [name, payload] : otherMjpg)
            seeds.Add("payload-mjpg-" + name + f, VideoInput(1, format, 0, 0, payload));
        seeds.Add("payload-own-intra" + f, VideoInput(1, format, 0x40, 0, ownIntra));
        seeds.Add("payload-own-inter" + f, VideoInput(1, format, 0x40, 0, ownInter));
        // Mode 2: compressed data behind the target's header of shape pick.
        seeds.Add("data-field" + f, VideoInput(2, format, 0, 0, packed, 44));
        seeds.Add("data-field-change" + f,
                  VideoInput(2, format, 0x80, static_cast<std::uint8_t>(change.changeMap.size()), packed, 44, repeatBytes));
        seeds.Add("data-field-640" + f, VideoInput(2, format, 2, 0, packedWide, 44));
        seeds.Add("data-mjpg-cif" + f, VideoInput(2, format, 5, 0, plainCif, 44));
        seeds.Add("data-mp42-cif" + f, VideoInput(2, format, 6, 0, mp42CifKey, 40));
        seeds.Add("data-mp42-tiny" + f, VideoInput(2, format, 8, 0, mp42TinyKey, 40));
    }
    // Mode 0: field-packed YUY2 bytes for the unpacking alone; the pick gives
    // the size (low bits) and an output buffer large enough (pick x 1500 bytes).
    const Bytes planar = sim::PlanarBytes(keyCopy);
    seeds.Add("unpack-320x240", VideoInput(0, 1, 64, 0, sim::PackFieldPicture(planar, 320, 240)));
    const sim::PlanarPicture& tall = wide.Render(15, 0);
    seeds.Add("unpack-640x480", VideoInput(0, 1, 245, 0, sim::PackFieldPicture(sim::PlanarBytes(tall), 640, 480)));
}

// --- stills --------------------------------------------------------------------

void BmpSeeds(const fs::path& out)
{
    SeedWriter seeds(out);
    for (const int bits : {8, 24})
        for (const bool marked : {false, true}) {
            CDib dib;
            const int width = 80, height = 80;
            dib.Create(width, height, bits);
            const std::size_t row = dib.Header().RowSize();
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width * bits / 8; ++x)
                    dib.Bits()[y * row + x] = Texture(x, y, 0);
            if (marked) {
                // The watermark works on unpadded rows.
                std::vector<std::uint8_t> rows(static_cast<std::size_t>(width) * height * bits / 8);
                for (int y = 0; y < height; ++y)
                    std::memcpy(&rows[static_cast<std::size_t>(y) * width * bits / 8], &dib.Bits()[y * row],
                                static_cast<std::size_t>(width) * bits / 8);
                DVRWMEmbed(rows.data(), height, width, bits);
                for (int y = 0; y < height; ++y)
                    std::memcpy(&dib.Bits()[y * row], &rows[static_cast<std::size_t>(y) * width * bits / 8],
                                static_cast<std::size_t>(width) * bits / 8);
            }
            seeds.Add(std::to_string(bits) + (marked ? "-marked.bmp" : "-plain.bmp"), dib.Serialize());
        }
    // 16 and 32 bits, as the skin's pictures and other programs write them.
    for (const int bits : {16, 32}) {
        std::vector<std::uint32_t> pixels(40 * 24);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xff000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
        seeds.Add(std::to_string(bits) + "-plain.bmp", skinbuilder::EncodeBitmapFile(40, 24, bits, pixels));
    }
    // A top-down 24-bit picture with an odd width (padded rows).
    CDib dib;
    dib.Create(41, 9, 24);
    Bytes file = dib.Serialize();
    PutS32(&file[CDib::kFileHeaderSize + 8], -9);
    seeds.Add("24-topdown.bmp", file);
}

void JpegSeeds(const fs::path& out)
{
    SeedWriter seeds(out);
    CoefficientWatermark watermark;
    for (const int bits : {24, 8})
        for (const bool marked : {false, true}) {
            if (bits == 8 && marked)
                continue;   // grey pictures carry no mark
            for (const int quality : {50, 90}) {
                JpegImage image;
                std::vector<std::uint8_t> palette;
                for (int i = 0; i < 256 && bits == 8; ++i)
                    palette.insert(palette.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                                   static_cast<std::uint8_t>(i), 0});
                if (image.Allocate(64, 48, bits, "seed", palette) != 0)
                    throw std::runtime_error("JpegImage::Allocate");
                for (int y = 0; y < image.Height(); ++y)
                    for (std::size_t x = 0; x < static_cast<std::size_t>(image.Width() * bits / 8); ++x)
                        image.Row(y)[x] = Texture(static_cast<int>(x), y, 1);
                Bytes file;
                if (WriteJpegStill(&image, watermark, file, marked, quality, kJpegKey) != JpegResult::Ok)
                    throw std::runtime_error("WriteJpegStill");
                seeds.Add((bits == 8 ? "grey" : "colour") + std::string(marked ? "-marked-q" : "-plain-q") +
                              std::to_string(quality) + ".jpg",
                          file);
            }
        }
    // CMYK and full-chroma colour from libjpeg directly (our writer makes neither).
    std::vector<std::uint8_t> row(64 * 4);
    for (const J_COLOR_SPACE space : {JCS_CMYK, JCS_RGB}) {
        JpegPicture picture;
        picture.width = 32;
        picture.height = 16;
        picture.components = space == JCS_CMYK ? 4 : 3;
        picture.colourSpace = space;
        picture.row = [&](int y) {
            for (int x = 0; x < 32 * 4; ++x)
                row[static_cast<std::size_t>(x)] = Texture(x, y, 2);
            return row.data();
        };
        JpegCompressOptions options;
        options.fullChroma = space == JCS_RGB;
        options.densityUnit = 1;
        options.xDensity = options.yDensity = 96;
        Bytes file;
        if (!CompressJpeg(picture, options, file))
            throw std::runtime_error("CompressJpeg");
        seeds.Add(space == JCS_CMYK ? "cmyk.jpg" : "colour-444.jpg", file);
    }
}

// --- ini and language files -----------------------------------------------------

void IniSeeds(const fs::path& out, const fs::path& source)
{
    SeedWriter seeds(out);
    seeds.Add("backup.ini", "[Camera]\r\nNumber=16\r\n[CamName]\r\nCam00=Gate\r\nCam01=Lobby\r\nCam15=Yard\r\n");
    // Byte order mark, lone CRs, blanks, quotes, comments, keys before any
    // section, a '[' line without ']', a repeated section and key, case,
    // signs and overlong numbers, an empty value, high bytes.
    seeds.Add("oddities.ini", "\xEF\xBB\xBF; comment\rorphan=1\r\n[ camera ]\n  NUMBER =  -3 \n"
                              "number=9\n[CamName\nCam00 = \"Front door\" \nCam01='x'\nCam02=\"\nCam03=\n"
                              "[camname]\nCam04=\xC3\xA9t\xC3\xA9\n[Camera]\nNumber=+4294967300\n[]\n=v\n");
    seeds.Add("numbers.ini", "[Camera]\nNumber=0012abc\n[Bottom]\nVolume=\xE9\x9F\xB3\xE9\x87\x8F\xF0\x9F\x8E\xA5\xC3\n");
    for (const auto& entry : fs::directory_iterator(source / "app" / "lang"))
        if (entry.path().extension() == ".ini")
            seeds.Add(entry.path().filename().string(), ReadAll(entry.path()));
}

// --- skin files ------------------------------------------------------------------

std::vector<std::uint32_t> Pixels(int width, int height, std::uint32_t seed)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xff000000u | ((static_cast<std::uint32_t>(i) + seed) * 2654435761u >> 8);
    return pixels;
}

// The target reads one input as both the descriptor and the container. Per
// shipped set: its descriptor alone, and its descriptor followed by small
// pictures (16, 24 and 32 bits in turn) that its image items point at.
void SkinSeeds(const fs::path& out, const fs::path& source)
{
    SeedWriter seeds(out);
    std::vector<fs::path> layouts;
    for (const auto& entry : fs::directory_iterator(source / "skin" / "sets"))
        if (entry.path().extension() == ".layout")
            layouts.push_back(entry.path());
    std::sort(layouts.begin(), layouts.end());
    for (const fs::path& path : layouts) {
        const Bytes text = ReadAll(path);
        skinbuilder::LayoutSet set;
        std::string error;
        if (!skinbuilder::ParseLayout(path.string(), path.stem().string(), std::string(text.begin(), text.end()), set,
                                      error))
            throw std::runtime_error(error);
        std::vector<SkinItem> records;
        for (const skinbuilder::LayoutItem& item : set.items)
            records.push_back(skinbuilder::ItemRecord(item));
        seeds.Add(set.name + ".dsc", skinbuilder::EncodeDescriptor(records));

        Bytes pictures;
        const std::size_t descriptorBytes = skinbuilder::EncodeDescriptor(records).size();
        int k = 0;
        for (SkinItem& r : records)
            if (r.imageFlag > 0) {
                const int bits = k % 3 == 0 ? 16 : k % 3 == 1 ? 24 : 32;
                const int width = std::clamp(r.Width(), 1, 6), height = std::clamp(r.Height(), 1, 3);
                r.imageOffset = static_cast<std::int32_t>(descriptorBytes + pictures.size());
                const Bytes bitmap = skinbuilder::EncodeBitmapFile(width, height, bits, Pixels(width, height, ++k));
                pictures.insert(pictures.end(), bitmap.begin(), bitmap.end());
            }
        Bytes both = skinbuilder::EncodeDescriptor(records);
        both.insert(both.end(), pictures.begin(), pictures.end());
        seeds.Add(set.name + "-with-pictures", both);
    }
    // Containers alone: a picture at offset 0 of each depth.
    for (const int bits : {16, 24, 32})
        seeds.Add("picture-" + std::to_string(bits) + ".chk",
                  skinbuilder::EncodeBitmapFile(7, 5, bits, Pixels(7, 5, static_cast<std::uint32_t>(bits))));
}

// Manifests as the exports write them: a clip read from two data files and a
// still of a camera with a name outside ASCII.
void ManifestSeeds(const fs::path& out)
{
    SeedWriter seeds(out);
    const std::string hash(64, 'a');
    ExportManifest clip;
    clip.program = "orvel-backup";
    clip.programVersion = ProgramVersion();
    clip.exportedAt = 1733990400;
    clip.exportedUtc = "2024-12-12T08:00:00Z";
    clip.exportedLocal = "2024-12-12T09:00:00+01:00";
    clip.request = {"clip", "avi", 3, "Gate", 1709625600, 20, 10, true};
    clip.backupFolder = "/media/backup";
    clip.sources = {{"0000.ddf", 4u << 21, 1709625600, {{0, 1u << 21, hash}, {1, 1u << 21, std::string(64, 'b')}}},
                    {"0001.ddf", 1u << 21, 1709629200, {{0, 1000, std::string(64, 'c')}}}};
    clip.firstFrameMs = 1709625600000;
    clip.lastFrameMs = 1709625619950;
    clip.outputName = "20240305_Ch04_000.avi";
    clip.outputSize = 123456;
    clip.outputSha256 = std::string(64, 'f');
    const std::string clipText = ManifestJson(clip);
    seeds.Add("clip.manifest.json", Bytes(clipText.begin(), clipText.end()));

    ExportManifest still = clip;
    still.request = {"still", "jpeg", 15, "\xe5\x85\xa5\xe5\x8f\xa3", 1709625610, 0, 0, false};
    still.sources.resize(1);
    still.sources[0].blocks.resize(1);
    still.lastFrameMs = still.firstFrameMs;
    still.outputName = "default_000.jpg";
    const std::string stillText = ManifestJson(still);
    seeds.Add("still.manifest.json", Bytes(stillText.begin(), stillText.end()));

    ExportManifest print = clip;
    print.request = {"print", "pdf", 0, "Gate", 1709625600, 0, 0, false};
    print.outputName = "pictures.pdf";
    const std::string printText = ManifestJson(print);
    seeds.Add("print.manifest.json", Bytes(printText.begin(), printText.end()));
}

} // namespace
} // namespace orvel

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds OUT_FOLDER SOURCE_FOLDER\n");
        return 2;
    }
    const fs::path out = argv[1], source = argv[2];
    try {
        fs::remove_all(out);
        orvel::DataFileSeeds(out / "datafile", out / "scratch");
        fs::remove_all(out / "scratch");
        orvel::FrameCodecSeeds(out / "framecodec");
        orvel::VideoSeeds(out / "video");
        orvel::BmpSeeds(out / "bmp");
        orvel::JpegSeeds(out / "jpeg");
        orvel::IniSeeds(out / "ini", source);
        orvel::SkinSeeds(out / "skin", source);
        orvel::ManifestSeeds(out / "manifest");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
