// Decoding speed of the own frame codec against libjpeg-turbo decoding the
// same picture, as a baseline JPEG of the matching quality scale and chroma
// subsampling, into 24-bit pixels, measured in the same run. Pictures come
// from the recorder simulator (gradient, text, moving shapes); the inter
// frame is the picture one second later, predicted from the intra frame.
//
// Quality: the codec's band 80..84 scales the standard tables to 50 %, which
// is libjpeg's quality 75. Subsampling: ChromaFormat 9 is 2 x 2 (4:2:0).
// libjpeg-turbo runs with its defaults (accurate integer IDCT, smooth
// upsampling); a second reference without smooth upsampling replicates
// chroma like the codec does.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "decode/FrameCodec.h"
#include "decode/JpegSession.h"
#include "tools/simulator/CFrameEncoder.h"
#include "tools/simulator/CTestPicture.h"

namespace {

using namespace orvel;

constexpr int kCodecQuality = 80;
constexpr int kJpegQuality = 75;
constexpr std::int64_t kStartMs = 1709640000000;  // a daytime position; the clock shows on the picture

struct Fixture {
    int width, height;
    std::vector<std::uint8_t> intra, inter;
    std::vector<std::uint8_t> jpeg;
};

// libjpeg's default sampling is 4:2:0, as ChromaFormat 9.
std::vector<std::uint8_t> CompressToJpeg(const std::uint8_t* bgrBottomUp, int width, int height)
{
    JpegPicture picture;
    picture.width = width;
    picture.height = height;
    picture.colourSpace = JCS_EXT_BGR;
    picture.row = [=](int y) { return bgrBottomUp + static_cast<std::size_t>(height - 1 - y) * width * 3; };
    JpegCompressOptions options;
    options.quality = kJpegQuality;
    std::vector<std::uint8_t> out;
    if (!CompressJpeg(picture, options, out))
        std::abort();
    return out;
}

const Fixture& GetFixture(int width, int height)
{
    static std::map<int, std::unique_ptr<Fixture>> cache;
    auto& slot = cache[width * 10000 + height];
    if (!slot) {
        slot = std::make_unique<Fixture>();
        Fixture& f = *slot;
        f.width = width;
        f.height = height;
        sim::CTestPicture source(width, height, kChromaFormatHalf);
        sim::CFrameEncoder encoder;
        f.intra = encoder.Encode(source.Render(0, kStartMs), kFrameKindIntra, kCodecQuality);
        f.inter = encoder.Encode(source.Render(0, kStartMs + 1000), kFrameKindInter, kCodecQuality);
        // The JPEG carries the same picture: the codec's own decoded intra frame.
        FrameCodec codec;
        FramePicture pic;
        if (codec.Decode(f.intra, FrameOutputFormat::Rgb24, nullptr, pic) != 0)
            std::abort();
        f.jpeg = CompressToJpeg(pic.pixels, width, height);
    }
    return *slot;
}

void SetCounters(benchmark::State& state, int width, int height, std::size_t bytes)
{
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(width) * height * 1e-6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(bytes);
}

std::string Reference(int width, int height)
{
    return "ref=BM_LibjpegTurbo/Default/" + std::to_string(width) + "/" + std::to_string(height);
}

void BM_LibjpegTurbo(benchmark::State& state, bool smooth)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const Fixture& f = GetFixture(width, height);
    JpegPixels out;
    for (auto _ : state) {
        DecompressJpeg(f.jpeg, JCS_RGB, out, smooth);
        benchmark::DoNotOptimize(out.pixels.data());
    }
    SetCounters(state, width, height, f.jpeg.size());
    if (!smooth)
        state.SetLabel(Reference(width, height));
}

void BM_FrameCodec(benchmark::State& state, bool inter, FrameOutputFormat format)
{
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const Fixture& f = GetFixture(width, height);
    FrameCodec codec;
    ReferencePlanes refs = ReferencePlanes::Allocate();
    FramePicture pic;
    if (codec.Decode(f.intra, format, &refs, pic) != 0)
        state.SkipWithError("intra frame refused");
    const std::vector<std::uint8_t>& payload = inter ? f.inter : f.intra;
    for (auto _ : state) {
        if (codec.Decode(payload, format, &refs, pic) != 0)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(pic.pixels);
    }
    SetCounters(state, width, height, payload.size());
    state.SetLabel(Reference(width, height));
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Args({704, 480})->Args({352, 240})->Unit(benchmark::kMicrosecond);
}

BENCHMARK_CAPTURE(BM_LibjpegTurbo, Default, true)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_LibjpegTurbo, NoSmoothUpsampling, false)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FrameCodec, IntraRgb24, false, FrameOutputFormat::Rgb24)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FrameCodec, InterRgb24, true, FrameOutputFormat::Rgb24)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FrameCodec, IntraYuy2, false, FrameOutputFormat::Yuy2)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_FrameCodec, InterYuy2, true, FrameOutputFormat::Yuy2)->Apply(Sizes);

}  // namespace

ORVEL_BENCHMARK_MAIN();
