// The WAV writer: files read back by Python's wave module and by ffprobe,
// sizes written only by Close, no overwriting, errors as values.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "base/ByteReader.h"
#include "export/WaveFile.h"
#include "tests/common/RunProgram.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::RunProgram;
using test::RunResult;
using test::TempDir;

using test::ReadBytes;

// One second at the rate: a tone whose pitch and level depend on the second.
std::vector<std::uint8_t> ToneSecond(std::uint32_t rate, int second)
{
    // Two bytes per sample, because the file holds 16-bit mono samples; at 16000 Hz a second is
    // 32000 bytes.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rate) * 2);
    // Pitch and level rise with each second, so a dropped, repeated or reordered second changes
    // the bytes read back. At the highest second used (2) the level is 10000, which stays inside
    // the 16-bit range.
    const double pitch = 200.0 + 150.0 * second, level = 4000.0 + 3000.0 * second;
    for (std::uint32_t i = 0; i < rate; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The sine has a period of 1/pitch seconds. The value is cut to a signed 16-bit sample and
        // then stored as its unsigned bit pattern, so negative samples keep their two's-complement
        // bits.
        PutU16(&bytes[2 * i], static_cast<std::uint16_t>(static_cast<std::int16_t>(level * std::sin(6.283185307179586 * pitch * t))));
    }
    return bytes;
}

// What Python's wave module reads: "rate channels width frames"; the frames
// themselves go to framesPath.
RunResult ReadWithPythonWave(const fs::path& wav, const fs::path& framesPath, const TempDir& dir)
{
    // Prints the rate, the channel count, the sample width in bytes and the frame count, separated
    // by spaces, then writes the raw frames to the second argument.
    const char* script =
        "import sys, wave\n"
        "w = wave.open(sys.argv[1], 'rb')\n"
        "print(w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes())\n"
        "open(sys.argv[2], 'wb').write(w.readframes(w.getnframes()))\n";
    // Needs python3 on the search path; a failed run shows up as a non-zero exit code in the
    // caller.
    return RunProgram({"python3", "-c", script, wav.string(), framesPath.string()}, dir);
}

struct WaveCase {
    std::uint32_t rate;
    int toneSeconds;
    bool silenceBetween;   // one second of AppendSilence after the first tone
};

// gtest uses this to name the parameter in failure messages.
void PrintTo(const WaveCase& c, std::ostream* os)
{
    *os << c.rate << " Hz, " << c.toneSeconds << " tone seconds" << (c.silenceBetween ? " and a silent one" : "");
}

class WaveFileRead : public ::testing::TestWithParam<WaveCase> {};

TEST_P(WaveFileRead, OtherProgramsReadWhatWasAppended)
{
    const WaveCase c = GetParam();
    TempDir dir;
    const fs::path wav = dir / "audio.wav";
    std::vector<std::uint8_t> expected;
    WaveFile file;
    ASSERT_EQ(file.Create(wav.string(), c.rate), WaveFileError::None);
    for (int s = 0; s < c.toneSeconds; ++s) {
        const std::vector<std::uint8_t> second = ToneSecond(c.rate, s);
        ASSERT_EQ(file.Append(second), WaveFileError::None);
        expected.insert(expected.end(), second.begin(), second.end());
        // The silent second follows only the first tone second. expected gains the same count of
        // zero bytes, so the readers must see real zeros there.
        if (s == 0 && c.silenceBetween) {
            ASSERT_EQ(file.AppendSilence(static_cast<std::size_t>(c.rate) * 2), WaveFileError::None);
            expected.insert(expected.end(), static_cast<std::size_t>(c.rate) * 2, 0);
        }
    }
    // DataBytes already counts everything appended, silence included, before Close writes the
    // sizes.
    EXPECT_EQ(file.DataBytes(), expected.size());
    ASSERT_EQ(file.Close(), WaveFileError::None);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(fs::file_size(wav), WaveFile::kHeaderBytes + expected.size());

    const fs::path frames = dir / "frames.raw";
    const RunResult py = ReadWithPythonWave(wav, frames, dir);
    ASSERT_EQ(py.exitCode, 0) << py.err;
    std::ostringstream want;
    // One channel, two bytes wide, and frames are bytes / 2. For 16000 Hz with three tone seconds
    // and a silent one: 4 × 32000 = 128000 bytes, giving "16000 1 2 64000".
    want << c.rate << " 1 2 " << expected.size() / 2 << "\n";
    EXPECT_EQ(py.out, want.str());
    EXPECT_EQ(ReadBytes(frames), expected);

    const RunResult probe = RunProgram({"ffprobe", "-v", "error", "-show_entries",
                                        "stream=codec_name,sample_rate,channels,duration_ts", "-of",
                                        "default=noprint_wrappers=1", wav.string()},
                                       dir);
    ASSERT_EQ(probe.exitCode, 0) << probe.err;
    std::ostringstream wantProbe;
    // duration_ts is counted in samples, so it equals the frame count that Python reports.
    wantProbe << "codec_name=pcm_s16le\nsample_rate=" << c.rate << "\nchannels=1\nduration_ts=" << expected.size() / 2
              << "\n";
    EXPECT_EQ(probe.out, wantProbe.str());
}

INSTANTIATE_TEST_SUITE_P(Rates, WaveFileRead,
                         ::testing::Values(WaveCase{16000, 3, true}, WaveCase{16000, 1, false},
                                           WaveCase{32000, 2, true}, WaveCase{8000, 2, false}));

TEST(WaveFile, UnclosedFileDoesNotReadAsComplete)
{
    TempDir dir;
    const fs::path wav = dir / "cut.wav";
    {
        WaveFile file;
        ASSERT_EQ(file.Create(wav.string(), 16000), WaveFileError::None);
        ASSERT_EQ(file.Append(ToneSecond(16000, 1)), WaveFileError::None);
        ASSERT_EQ(file.Append(ToneSecond(16000, 2)), WaveFileError::None);
    }   // destroyed without Close
    const std::vector<std::uint8_t> bytes = ReadBytes(wav);
    // Two appended tone seconds at 16000 Hz are 2 × 32000 bytes, all on disk even without Close.
    ASSERT_EQ(bytes.size(), WaveFile::kHeaderBytes + 2 * 32000);
    const ByteReader header(bytes);
    EXPECT_EQ(header.U32(4), 0u);    // RIFF size
    EXPECT_EQ(header.U32(40), 0u);   // data size
    const RunResult py = ReadWithPythonWave(wav, dir / "frames.raw", dir);
    // With zero size fields, Python's wave module must refuse the file.
    EXPECT_NE(py.exitCode, 0) << py.out;
}

TEST(WaveFile, NeverOverwritesAnExistingFile)
{
    TempDir dir;
    const fs::path wav = dir / "taken.wav";
    // A file with known text, so that any overwrite or truncation by Create would change it.
    std::ofstream(wav, std::ios::binary) << "evidence";
    WaveFile file;
    EXPECT_EQ(file.Create(wav.string(), 16000), WaveFileError::FileExists);
    EXPECT_FALSE(file.IsOpen());
    const std::vector<std::uint8_t> bytes = ReadBytes(wav);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "evidence");
}

TEST(WaveFile, ErrorsComeBackAsValues)
{
    TempDir dir;
    WaveFile file;
    const std::vector<std::uint8_t> three(3, 0);
    EXPECT_EQ(file.Append(three), WaveFileError::NotOpen);
    EXPECT_EQ(file.AppendSilence(2), WaveFileError::NotOpen);
    EXPECT_EQ(file.Close(), WaveFileError::NotOpen);
    // A zero rate is refused before any file is made, as the next check on zero.wav confirms.
    EXPECT_EQ(file.Create((dir / "zero.wav").string(), 0), WaveFileError::BadRate);
    // The parent folder does not exist, so the open fails.
    EXPECT_EQ(file.Create((dir / "missing" / "a.wav").string(), 16000), WaveFileError::CannotCreate);
    EXPECT_FALSE(fs::exists(dir / "zero.wav"));

    ASSERT_EQ(file.Create((dir / "a.wav").string(), 16000), WaveFileError::None);
    EXPECT_EQ(file.Create((dir / "b.wav").string(), 16000), WaveFileError::AlreadyOpen);
    // Three bytes are not a whole number of 16-bit samples.
    EXPECT_EQ(file.Append(three), WaveFileError::OddSize);
    EXPECT_EQ(file.AppendSilence(1), WaveFileError::OddSize);
    // UINT32_MAX - 1 is even, so it passes the odd-size check and is refused for size alone.
    EXPECT_EQ(file.AppendSilence(std::size_t{UINT32_MAX} - 1), WaveFileError::TooLarge);
    // The refused calls added nothing, so Close writes a file of only the header.
    EXPECT_EQ(file.DataBytes(), 0u);
    EXPECT_EQ(file.Close(), WaveFileError::None);
    EXPECT_EQ(fs::file_size(dir / "a.wav"), WaveFile::kHeaderBytes);
}

} // namespace
} // namespace orvel
