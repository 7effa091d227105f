// GSM chunks through GsmAcmCodec: chunks that libgsm encoded from a known tone
// come back at that pitch, with the samples FFmpeg's own GSM decoder gives for
// the same chunks, and no chunk size makes it write past one second.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "data/BackupTypes.h"
#include "base/ByteReader.h"
#include "decode/GsmAcmCodec.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TempDir.h"
#include "tests/common/ToneMeter.h"
#include "tools/simulator/CGsmToneEncoder.h"

namespace orvel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::CGsmToneEncoder;

constexpr double kRate = kAudioSampleRate;

std::vector<Bytes> ToneChunks(int channel, int seconds)
{
    CGsmToneEncoder tone(channel);
    std::vector<Bytes> chunks;
    for (int s = 0; s < seconds; ++s)
        chunks.push_back(tone.NextChunk());
    return chunks;
}

GsmAcmCodec OpenedCodec()
{
    GsmAcmCodec codec;
    EXPECT_EQ(codec.Open(kAudioSampleRate, kAudioBitsPerSample), 1);
    return codec;
}

TEST(GsmAcmCodecTest, OpensOnlyForWholeBlocksOf16BitSamples)
{
    const struct {
        int rate;
        int bits;
        int opened;
    } cases[] = {
        {16000, 16, 1}, {8000, 16, 1}, {16000, 8, 0}, {16000, 24, 0}, {11025, 16, 0}, {0, 16, 0}, {-16000, 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bits) + " bits");
        GsmAcmCodec codec;
        EXPECT_EQ(codec.Open(c.rate, c.bits), c.opened);
        EXPECT_EQ(codec.IsOpen(), c.opened == 1);
        if (c.opened == 1) {
            EXPECT_EQ(codec.SecondBytes(), static_cast<std::size_t>(c.rate) * c.bits / 8);
        }
    }
}

// Every second of the tone: 32,000 bytes at the channel's pitch, at about the
// loudness it was recorded with; in recording order, after a skip either way,
// and by a decoder that takes up the stream at a later chunk.
TEST(GsmAcmCodecTest, DecodesToneChunksAtTheirPitch)
{
    for (const int channel : {0, 6, 15}) {
        SCOPED_TRACE("channel " + std::to_string(channel));
        const double hz = CGsmToneEncoder::ToneHz(channel);
        const std::vector<Bytes> chunks = ToneChunks(channel, 8);
        GsmAcmCodec codec = OpenedCodec();
        GsmAcmCodec later = OpenedCodec();
        double worstShare = 1;
        const auto expectTone = [&](GsmAcmCodec& c, int second) {
            SCOPED_TRACE("second " + std::to_string(second));
            const Bytes& chunk = chunks[static_cast<std::size_t>(second)];
            ASSERT_EQ(chunk.size(), sim::kAudioChunkBytes);
            Bytes pcm(c.SecondBytes());
            ASSERT_EQ(c.Decode(chunk.data(), chunk.size(), pcm.data()), kPcmBytesPerAudioChunk);
            const std::vector<double> x = test::PcmSamples(pcm);
            // A window of 0.2 s in the middle of the second.
            const std::span<const double> window(x.data() + 8000, 3200);
            EXPECT_NEAR(test::DominantHz(window, kRate, 100, 4000, 5), hz, 5);
            const double share = test::ToneShare(window, hz, kRate);
            EXPECT_GT(share, 0.95);
            worstShare = std::min(worstShare, share);
            const double amplitude = test::Rms(window) * std::sqrt(2.0);
            EXPECT_GT(amplitude, CGsmToneEncoder::kAmplitude * 0.7);
            EXPECT_LT(amplitude, CGsmToneEncoder::kAmplitude * 1.3);
        };
        for (const int second : {0, 1, 2, 6, 3})
            expectTone(codec, second);
        expectTone(later, 5);
        std::cout << "[ gsm      ] " << hz << " Hz: tone share of the energy >= " << worstShare << "\n";
    }
}

// The chunks in a WAV file of format 49 (GSM 6.10, 65-byte blocks of 320
// samples), the form in which other players take them.
void WriteGsmWave(const std::filesystem::path& path, const std::vector<Bytes>& chunks)
{
    Bytes data;
    for (const Bytes& c : chunks)
        data.insert(data.end(), c.begin(), c.end());
    const std::uint32_t samples = static_cast<std::uint32_t>(data.size() / kGsmBlockBytes * kGsmSamplesPerBlock);
    Bytes h(60);
    std::copy_n("RIFF", 4, h.begin());
    PutU32(&h[4], static_cast<std::uint32_t>(h.size() - 8 + data.size()));
    std::copy_n("WAVEfmt ", 8, h.begin() + 8);
    PutU32(&h[16], 20);
    PutU16(&h[20], 49);   // GSM 6.10
    PutU16(&h[22], 1);
    PutU32(&h[24], kAudioSampleRate);
    PutU32(&h[28], sim::kAudioChunkBytes);   // bytes per second
    PutU16(&h[32], kGsmBlockBytes);
    PutU16(&h[34], 0);
    PutU16(&h[36], 2);
    PutU16(&h[38], kGsmSamplesPerBlock);
    std::copy_n("fact", 4, h.begin() + 40);
    PutU32(&h[44], 4);
    PutU32(&h[48], samples);
    std::copy_n("data", 4, h.begin() + 52);
    PutU32(&h[56], static_cast<std::uint32_t>(data.size()));
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

TEST(GsmAcmCodecTest, MatchesFfmpegsGsmDecoder)
{
    const std::vector<Bytes> chunks = ToneChunks(9, 3);
    test::TempDir dir;
    WriteGsmWave(dir / "tone.wav", chunks);
    const test::RunResult ffmpeg = test::RunProgram({"ffmpeg", "-v", "error", "-i", (dir / "tone.wav").string(), "-f",
                                                     "s16le", "-c:a", "pcm_s16le", (dir / "tone.raw").string()},
                                                    dir);
    ASSERT_EQ(ffmpeg.exitCode, 0) << ffmpeg.err;
    std::ifstream in(dir / "tone.raw", std::ios::binary);
    const Bytes theirs((std::istreambuf_iterator<char>(in)), {});

    GsmAcmCodec codec = OpenedCodec();
    Bytes ours;
    Bytes second(codec.SecondBytes());
    for (const Bytes& chunk : chunks) {
        ASSERT_EQ(codec.Decode(chunk.data(), chunk.size(), second.data()), second.size());
        ours.insert(ours.end(), second.begin(), second.end());
    }
    ASSERT_EQ(theirs.size(), ours.size());
    const std::vector<double> a = test::PcmSamples(ours), b = test::PcmSamples(theirs);
    double worst = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    EXPECT_EQ(worst, 0) << "largest sample difference";
    std::cout << "[ ffmpeg   ] " << a.size() << " samples, largest difference " << worst << "\n";
}

// Whole blocks are decoded, at most one second of them; a part block, a chunk
// shorter than a block or a closed codec writes nothing. The bytes after what
// Decode reports stay as they were.
TEST(GsmAcmCodecTest, OddChunkSizesStayInsideTheSecond)
{
    constexpr std::uint8_t kGuard = 0x5A;
    constexpr std::size_t kGuardBytes = 256;
    std::mt19937 random(7);
    // Nothing, less than a block, one block, a block and a part, a second,
    // a second and a byte, the largest chunk a reader takes, six seconds.
    for (const std::size_t size : {0, 64, 65, 100, 3250, 3251, 9744, 20000}) {
        SCOPED_TRACE(std::to_string(size) + " bytes");
        Bytes garbage(size);
        for (std::uint8_t& b : garbage)
            b = static_cast<std::uint8_t>(random());
        GsmAcmCodec codec = OpenedCodec();
        Bytes out(codec.SecondBytes() + kGuardBytes, kGuard);
        const std::size_t blocks =
            std::min(size / kGsmBlockBytes, static_cast<std::size_t>(kAudioSampleRate / kGsmSamplesPerBlock));
        const std::size_t written = codec.Decode(garbage.data(), garbage.size(), out.data());
        EXPECT_EQ(written, blocks * kGsmSamplesPerBlock * 2);
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(written), out.end(),
                                [](std::uint8_t b) { return b == kGuard; }));
    }

    const Bytes chunk = ToneChunks(1, 1).front();
    Bytes out(kPcmBytesPerAudioChunk, kGuard);
    GsmAcmCodec closed;
    EXPECT_EQ(closed.Decode(chunk.data(), chunk.size(), out.data()), 0u);
    GsmAcmCodec reopened = OpenedCodec();
    reopened.Close();
    EXPECT_EQ(reopened.Decode(chunk.data(), chunk.size(), out.data()), 0u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == kGuard; }));
}

} // namespace
} // namespace orvel
