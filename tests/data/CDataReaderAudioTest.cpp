// The reader's audio read on a simulator backup: every chunk decodes to one
// second of its channel's tone; a chunk that cannot be read gives silence.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "data/CDataReader.h"
#include "tests/common/ScenarioBackup.h"
#include "tests/common/ToneMeter.h"
#include "tools/simulator/CGsmToneEncoder.h"

namespace orvel {
namespace {

using sim::CGsmToneEncoder;
using Pcm = std::array<std::uint8_t, kPcmBytesPerAudioChunk>;

constexpr int kSeconds = 6;
const std::vector<int> kAudioChannels = {2, 9};

class CDataReaderAudioTest : public test::ScenarioBackup {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Make("[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=" + std::to_string(kSeconds) +
                                     "\nChannels=0,2,9\nRate=1\nAudio=2,9\n"));
    }
};

// A channel's chunks are read in recording order, as an export reads them: the
// decoder's state runs on from one chunk to the next as the recorder's
// encoder did.
TEST_F(CDataReaderAudioTest, EveryChunkDecodesToItsChannelsTone)
{
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Audio);
    reader.LoadAudio(kAllChannels);
    EXPECT_EQ(reader.AudioCount(), kSeconds * static_cast<int>(kAudioChannels.size()));
    Pcm pcm;
    for (const int channel : kAudioChannels) {
        reader.LoadAudio(channel);
        ASSERT_EQ(reader.AudioCount(), kSeconds);
        const double hz = CGsmToneEncoder::ToneHz(channel);
        for (int i = 0; i < reader.AudioCount(); ++i) {
            const AudioEntry e = reader.GetAudio(i);
            SCOPED_TRACE("chunk " + std::to_string(i) + " of channel " + std::to_string(channel));
            ASSERT_EQ(e.channel, channel);
            pcm.fill(0xA5);
            ASSERT_TRUE(reader.ReadAudio(e.FilePosition(), e.size, pcm.data()));
            const std::vector<double> x = test::PcmSamples(pcm);
            const std::span<const double> window(x.data() + 8000, 3200);
            EXPECT_NEAR(test::DominantHz(window, kAudioSampleRate, 100, 4000, 5), hz, 5);
            EXPECT_GT(test::ToneShare(window, hz, kAudioSampleRate), 0.95);
        }
    }
}

TEST_F(CDataReaderAudioTest, AChunkThatCannotBeReadIsSilence)
{
    CDataReader reader(*m_mgr);
    reader.OpenByIndex(0, ReadPurpose::Audio);
    reader.LoadAudio(kAudioChannels.front());
    ASSERT_GT(reader.AudioCount(), 0);
    const AudioEntry e = reader.GetAudio(0);
    const std::uint64_t pastAnyFile = kBlockSize * kMaxBlocksPerFile;
    const struct {
        const char* name;
        std::uint64_t offset;
        std::uint32_t size;
    } cases[] = {
        {"beyond the file", pastAnyFile, e.size},
        {"larger than the chunk buffer", e.FilePosition(), kMaxAudioPayload + 1},
        {"empty", e.FilePosition(), 0},
    };
    Pcm pcm;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pcm.fill(0xA5);
        EXPECT_FALSE(reader.ReadAudio(c.offset, c.size, pcm.data()));
        EXPECT_TRUE(std::all_of(pcm.begin(), pcm.end(), [](std::uint8_t b) { return b == 0; }));
    }
    // The reader still decodes after a failed read.
    EXPECT_TRUE(reader.ReadAudio(e.FilePosition(), e.size, pcm.data()));
    EXPECT_GT(test::Rms(test::PcmSamples(pcm)), CGsmToneEncoder::kAmplitude / 4);
}

} // namespace
} // namespace orvel
