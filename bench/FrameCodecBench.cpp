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

#include <jpeglib.h>  // needs size_t and FILE declared first

#include "bench/RatioReporter.h"
#include "decode/FrameCodec.h"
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

std::vector<std::uint8_t> CompressJpeg(const std::uint8_t* bgrBottomUp, int width, int height)
{
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, kJpegQuality, TRUE);
    c.comp_info[0].h_samp_factor = 2;  // 4:2:0, as ChromaFormat 9
    c.comp_info[0].v_samp_factor = 2;
    jpeg_start_compress(&c, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(bgrBottomUp + static_cast<std::size_t>(height - 1 - y) * width * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<std::uint8_t> out(buf, buf + size);
    std::free(buf);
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
        f.jpeg = CompressJpeg(pic.pixels, width, height);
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
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 3);
    jpeg_decompress_struct d{};
    jpeg_error_mgr err{};
    d.err = jpeg_std_error(&err);
    jpeg_create_decompress(&d);
    for (auto _ : state) {
        jpeg_mem_src(&d, f.jpeg.data(), static_cast<unsigned long>(f.jpeg.size()));
        jpeg_read_header(&d, TRUE);
        d.out_color_space = JCS_RGB;
        d.do_fancy_upsampling = smooth ? TRUE : FALSE;
        jpeg_start_decompress(&d);
        while (d.output_scanline < d.output_height) {
            JSAMPROW row = out.data() + static_cast<std::size_t>(d.output_scanline) * width * 3;
            jpeg_read_scanlines(&d, &row, 1);
        }
        jpeg_finish_decompress(&d);
        benchmark::DoNotOptimize(out.data());
    }
    jpeg_destroy_decompress(&d);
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
