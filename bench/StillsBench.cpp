// Stills: DVRWMEmbed on recorder-sized pictures, and the JPEG snapshot pass
// (read with verification, write with the watermark) against a plain libjpeg
// read and write of the same file in the same run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "bench/RatioReporter.h"
#include "decode/CoefficientWatermark.h"
#include "decode/JpegImage.h"
#include "decode/JpegSession.h"
#include "watermark/Stampel.h"

namespace {

std::vector<std::uint8_t> Textured(int w, int h)
{
    std::vector<std::uint8_t> p(static_cast<std::size_t>(w) * h * 3);
    std::uint32_t n = 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                n = n * 1664525u + 1013904223u;
                const double v = 128 + 50 * std::sin((x + 13 * c) / 6.0) * std::cos((y + 7 * c) / 9.0) + (n >> 28);
                p[(static_cast<std::size_t>(y) * w + x) * 3 + c] = static_cast<std::uint8_t>(v);
            }
    return p;
}

void BM_Embed(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::vector<std::uint8_t> source = Textured(w, h);
    std::vector<std::uint8_t> p;
    for (auto _ : state) {
        state.PauseTiming();
        p = source;
        state.ResumeTiming();
        benchmark::DoNotOptimize(DVRWMEmbed(p.data(), h, w, 24));
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_Embed)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_Verify(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    std::vector<std::uint8_t> p = Textured(w, h);
    DVRWMEmbed(p.data(), h, w, 24);
    for (auto _ : state)
        benchmark::DoNotOptimize(DVRWMVerify(p.data(), h, w, 24, 0, nullptr, nullptr));
}
BENCHMARK(BM_Verify)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

std::vector<std::uint8_t> SnapshotJpeg(int w, int h)
{
    orvel::JpegImage image;
    image.Allocate(w, h, 24, "bench");
    const std::vector<std::uint8_t> p = Textured(w, h);
    for (int y = 0; y < h; ++y)
        std::copy_n(&p[static_cast<std::size_t>(y) * w * 3], w * 3, image.Row(y));
    orvel::CoefficientWatermark wm;
    std::vector<std::uint8_t> file;
    orvel::WriteJpegStill(&image, wm, file, false, 90, 0);
    return file;
}

// The reference: what any program pays to decode and encode the file again.
void BM_JpegPlainReadWrite(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::vector<std::uint8_t> file = SnapshotJpeg(w, h);
    orvel::JpegPixels decoded;
    std::vector<std::uint8_t> out;
    orvel::JpegPicture picture;
    picture.width = w;
    picture.height = h;
    picture.row = [&decoded, w](int y) { return &decoded.pixels[static_cast<std::size_t>(y) * w * 3]; };
    orvel::JpegCompressOptions options;
    options.quality = 90;
    for (auto _ : state) {
        orvel::DecompressJpeg(file, JCS_RGB, decoded);
        orvel::CompressJpeg(picture, options, out);
        benchmark::DoNotOptimize(out.data());
    }
}

void BM_JpegVerifyAndEmbed(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    const std::vector<std::uint8_t> file = SnapshotJpeg(w, h);
    orvel::JpegImage image;
    orvel::CoefficientWatermark wm;
    std::vector<std::uint8_t> out;
    int percent = 0;
    for (auto _ : state) {
        orvel::ReadJpegStill(&image, wm, file, true, 203, &percent, true);
        orvel::WriteJpegStill(&image, wm, out, true, 90, 203);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("ref=BM_JpegPlainReadWrite/" + std::to_string(w) + "/" + std::to_string(h));
}

BENCHMARK(BM_JpegPlainReadWrite)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegVerifyAndEmbed)->Args({720, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

} // namespace

ORVEL_BENCHMARK_MAIN();
