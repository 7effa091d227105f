// The audio chunk reader on simulator backups and hand-made files: which
// chunk plays against the play position, which blocks and files give no audio, the prefetch of the
// next file and the crossing into it, and what a decoded second sounds like.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "data/CDataReader.h"
#include "playback/AudioChunkReader.h"
#include "tests/common/HandMadeBackup.h"
#include "tests/common/ScenarioBackup.h"
#include "tests/common/ToneMeter.h"
#include "tools/simulator/CBlockBuilder.h"
#include "tools/simulator/CGsmToneEncoder.h"

namespace orvel {
namespace {

using sim::CGsmToneEncoder;

constexpr std::int32_t kT = 1709625600;   // 2024-03-05 08:00:00 UTC (tests run with TZ=UTC)

// Beside its backup every test needs a reader whose play position it sets,
// and the chunks as a reader of their own lists them.
template <typename Backup>
class AudioChunkReaderFixture : public Backup {
protected:
    std::unique_ptr<AudioChunkReader> MakeReader()
    {
        return std::make_unique<AudioChunkReader>(*this->m_mgr, [this] { return m_playMs.load(); });
    }

    FileKey KeyAt(int position) const
    {
        const FileListItem& item = this->m_mgr->FileList().Item(position);
        return FileKey{item.driveLetter, item.fileNumber};
    }

    // The channel's chunks of the file at a position of the file list.
    std::vector<AudioEntry> Chunks(int position, int channel) const
    {
        CDataReader reader(*this->m_mgr);
        reader.OpenByIndex(position, ReadPurpose::Audio);
        reader.LoadAudio(channel);
        std::vector<AudioEntry> out;
        for (int i = 0; i < reader.AudioCount(); ++i)
            out.push_back(reader.GetAudio(i));
        return out;
    }

    // The play position at which a chunk starts drift ms after it plus one
    // second, the second the device plays first.
    void PlayAt(const AudioEntry& e, std::int64_t drift) { m_playMs = e.PositionMs() - 1000 - drift; }

    static void ExpectTone(const std::uint8_t* second, int channel)
    {
        ASSERT_NE(second, nullptr);
        const std::vector<double> x = test::PcmSamples({second, kPcmBytesPerAudioChunk});
        const std::span<const double> window(x.data() + 8000, 3200);
        const double hz = CGsmToneEncoder::ToneHz(channel);
        EXPECT_NEAR(test::DominantHz(window, kAudioSampleRate, 100, 4000, 5), hz, 5);
        EXPECT_GT(test::ToneShare(window, hz, kAudioSampleRate), 0.95);
    }

    std::atomic<std::int64_t> m_playMs{0};
};

// Backups recorded from a scenario, and hand-made ones with odd blocks.
using AudioChunkReaderTest = AudioChunkReaderFixture<test::ScenarioBackup>;
using AudioChunkReaderOddFilesTest = AudioChunkReaderFixture<test::HandMadeBackup>;

std::string OneStretch(int channel, int seconds)
{
    const std::string c = std::to_string(channel);
    return "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=" + std::to_string(seconds) + "\nChannels=" + c +
           "\nRate=1\nAudio=" + c + "\n";
}

// The first second after StartSync plays wherever the video stands; from the
// second one on a chunk too far ahead waits.
TEST_F(AudioChunkReaderTest, TheFirstSecondAfterStartIsNotHeldBack)
{
    constexpr int kChannel = 3;
    ASSERT_NO_FATAL_FAILURE(Make(OneStretch(kChannel, 20)));
    const std::vector<AudioEntry> chunks = Chunks(0, kChannel);
    ASSERT_EQ(chunks.size(), 20u);
    auto reader = MakeReader();
    reader->OpenChannel(kChannel, KeyAt(0));
    reader->PositionAt(chunks[5].time);
    reader->StartSync();
    ASSERT_EQ(reader->CurrentIndex(), 5);

    PlayAt(chunks[5], 10'000);   // the chunk starts 11 s after the play position
    ExpectTone(reader->NextSecond(), kChannel);
    EXPECT_EQ(reader->LastEntry().PositionMs(), chunks[5].PositionMs());
    PlayAt(chunks[6], 10'000);
    EXPECT_EQ(reader->NextSecond(), nullptr);
    EXPECT_EQ(reader->CurrentIndex(), 6);
}

// From the second chunk on, by the drift of the next chunk (its start less
// the play position less one second): within 1,100 ms either way it plays;
// further ahead nothing plays and the index stays; further behind the reader
// skips to the first chunk within the window.
TEST_F(AudioChunkReaderTest, TheSyncRuleHoldsChunksInAWindowAroundThePlayPosition)
{
    constexpr int kChannel = 3;
    ASSERT_NO_FATAL_FAILURE(Make(OneStretch(kChannel, 20)));
    const std::vector<AudioEntry> chunks = Chunks(0, kChannel);
    ASSERT_EQ(chunks.size(), 20u);
    const struct {
        const char* name;
        std::int64_t aheadMs;       // chunk 6's start less the play position
        std::optional<int> plays;   // the chunk that plays, or nothing
    } cases[] = {
        {"1.5 s ahead plays at once (d = +500)", 1500, 6},
        {"2.1 s ahead still plays (d = +1100)", 2100, 6},
        {"2.101 s ahead waits", 2101, std::nullopt},
        {"3 s ahead waits (d = +2000)", 3000, std::nullopt},
        {"100 ms behind still plays (d = -1100)", -100, 6},
        {"101 ms behind skips one chunk", -101, 7},
        {"2 s behind skips to the chunk at the play position", -2000, 8},
        {"10 s behind skips ten chunks", -10'000, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = MakeReader();
        reader->OpenChannel(kChannel, KeyAt(0));
        reader->PositionAt(chunks[5].time);
        reader->StartSync();
        PlayAt(chunks[5], 0);
        ASSERT_NE(reader->NextSecond(), nullptr);

        m_playMs = chunks[6].PositionMs() - c.aheadMs;
        const std::uint8_t* second = reader->NextSecond();
        if (!c.plays) {
            EXPECT_EQ(second, nullptr);
            EXPECT_EQ(reader->CurrentIndex(), 6);
            EXPECT_EQ(reader->LastEntry().PositionMs(), chunks[5].PositionMs());
            continue;
        }
        ExpectTone(second, kChannel);
        EXPECT_EQ(reader->LastEntry().PositionMs(), chunks[static_cast<std::size_t>(*c.plays)].PositionMs());
        EXPECT_EQ(reader->CurrentIndex(), *c.plays + 1);
    }
}

// When no later chunk lies in the window, the late chunk itself plays.
TEST_F(AudioChunkReaderTest, ALateChunkWithNoneInTheWindowAfterItPlays)
{
    constexpr int kChannel = 0;
    ASSERT_NO_FATAL_FAILURE(Make(OneStretch(kChannel, 8)));
    const std::vector<AudioEntry> chunks = Chunks(0, kChannel);
    auto reader = MakeReader();
    reader->OpenChannel(kChannel, KeyAt(0));
    reader->PositionAt(chunks[2].time);
    reader->StartSync();
    PlayAt(chunks[2], 0);
    ASSERT_NE(reader->NextSecond(), nullptr);
    PlayAt(chunks.back(), -60'000);   // a minute past the file's last chunk
    ExpectTone(reader->NextSecond(), kChannel);
    EXPECT_EQ(reader->LastEntry().PositionMs(), chunks[3].PositionMs());
    EXPECT_EQ(reader->CurrentIndex(), 4);
}

// Blocks with chunks of channel 1 at kT + first, kT + first + 1, ...; frames
// of channel 0 beside them so that the file is indexed.
std::vector<std::uint8_t> AudioBlock(CGsmToneEncoder& tone, int first, int count)
{
    sim::CBlockBuilder b;
    const std::uint8_t frame[8] = {0x60, 0x01, 0xF0, 0x00, 1, 2, 3, 4};
    for (int s = first; s < first + count; ++s) {
        EXPECT_TRUE(b.AddFrame(0, 32, EventFlags::Normal, kT + s, 0, frame));
        EXPECT_TRUE(b.AddAudio(1, kT + s, 0, tone.NextChunk()));
    }
    return b.Finish();
}

TEST_F(AudioChunkReaderOddFilesTest, BlocksAndFilesOutOfRangeGiveNoAudio)
{
    constexpr int kChannel = 1;
    constexpr int kPerBlock = 4;
    CGsmToneEncoder tone(kChannel);
    std::vector<std::uint8_t> damaged = AudioBlock(tone, 0, kPerBlock);
    std::vector<std::uint8_t> overfull = damaged;
    std::vector<std::uint8_t> next = AudioBlock(tone, kPerBlock, kPerBlock);
    PutU16(&damaged[kFooterAudioTotal], 200);   // more than the audio table holds
    PutU16(&overfull[kFooterAudioCounts + 2 * kChannel], kMaxAudioEntriesPerFile + 1);
    ASSERT_NO_FATAL_FAILURE(OpenFiles({{damaged, next}, {overfull, next}}));

    const struct {
        const char* name;
        int file;
        int channel;
        int entries;
        std::int32_t first;   // time of the first chunk that plays
    } cases[] = {
        {"a block whose audio total is 200 contributes nothing", 0, kChannel, kPerBlock, kT + kPerBlock},
        {"a channel count above 8,192 over the file lists nothing", 1, kChannel, 0, 0},
        {"a channel without chunks lists nothing", 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto reader = MakeReader();
        reader->OpenChannel(c.channel, KeyAt(c.file));
        EXPECT_EQ(reader->EntryCount(), c.entries);
        reader->PositionAt(kT);
        reader->StartSync();
        const std::uint8_t* second = reader->NextSecond();
        if (c.entries == 0) {
            EXPECT_EQ(reader->CurrentIndex(), -1);
            EXPECT_EQ(second, nullptr);
            continue;
        }
        ExpectTone(second, c.channel);
        EXPECT_EQ(reader->LastEntry().time, c.first);
    }
}

// A chunk above kMaxAudioPayload would overrun the chunk buffer: it is not
// read, that second is silence and the next chunk follows.
TEST_F(AudioChunkReaderOddFilesTest, AnOversizedChunkIsRefused)
{
    constexpr int kChannel = 1;
    const struct {
        std::uint32_t size;
        bool plays;
    } cases[] = {{kMaxAudioPayload, true}, {kMaxAudioPayload + 1, false}};
    CGsmToneEncoder tone(kChannel);
    std::vector<std::vector<std::uint8_t>> blocks;
    for (const auto& c : cases) {
        sim::CBlockBuilder b;
        const std::uint8_t frame[8] = {0x60, 0x01, 0xF0, 0x00, 1, 2, 3, 4};
        const std::int32_t t = kT + 10 * static_cast<std::int32_t>(blocks.size());
        for (int s = 0; s < 3; ++s) {
            std::vector<std::uint8_t> chunk = tone.NextChunk();
            if (s == 1)
                chunk.resize(c.size);   // a second of sound and trailing bytes
            ASSERT_TRUE(b.AddFrame(0, 32, EventFlags::Normal, t + s, 0, frame));
            ASSERT_TRUE(b.AddAudio(kChannel, t + s, 0, chunk));
        }
        blocks.push_back(b.Finish());
    }
    ASSERT_NO_FATAL_FAILURE(OpenFiles({{blocks[0], blocks[1]}}));
    const std::vector<AudioEntry> chunks = Chunks(0, kChannel);
    ASSERT_EQ(chunks.size(), 6u);

    for (std::size_t ci = 0; ci < std::size(cases); ++ci) {
        const auto& c = cases[ci];
        SCOPED_TRACE(std::to_string(c.size) + " bytes");
        const std::size_t first = 3 * ci;
        ASSERT_EQ(chunks[first + 1].size, c.size);
        auto reader = MakeReader();
        reader->OpenChannel(kChannel, KeyAt(0));
        reader->PositionAt(chunks[first].time);
        reader->StartSync();
        for (std::size_t k = first; k < first + 3; ++k) {
            PlayAt(chunks[k], 0);
            const std::uint8_t* second = reader->NextSecond();
            EXPECT_EQ(reader->CurrentIndex(), static_cast<int>(k + 1));
            if (k == first + 1 && !c.plays) {
                EXPECT_EQ(second, nullptr);
                EXPECT_EQ(reader->LastEntry().PositionMs(), chunks[k - 1].PositionMs());
                continue;
            }
            ExpectTone(second, kChannel);
            EXPECT_EQ(reader->LastEntry().PositionMs(), chunks[k].PositionMs());
        }
    }
}

// The next file is listed in the background once 9 chunks are left, and play
// goes on with that file's first chunk; after the last file nothing plays.
TEST_F(AudioChunkReaderTest, PrefetchListsTheNextFileAndPlayCrossesIntoIt)
{
    constexpr int kChannel = 5;
    ASSERT_NO_FATAL_FAILURE(
        Make("[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=30\nChannels=5\nRate=1\nAudio=5\n"
             "[Stretch2]\nStart=2024-03-05 08:00:30\nDuration=30\nChannels=5\nRate=1\nAudio=5\nNewFile=1\n"));
    ASSERT_EQ(m_mgr->FileList().Count(), 2);
    std::vector<AudioEntry> all = Chunks(0, kChannel);
    const int firstFile = static_cast<int>(all.size());
    const std::vector<AudioEntry> second = Chunks(1, kChannel);
    all.insert(all.end(), second.begin(), second.end());
    ASSERT_EQ(firstFile, 30);
    ASSERT_EQ(second.size(), 30u);

    auto reader = MakeReader();
    reader->OpenChannel(kChannel, KeyAt(0));
    reader->PositionAt(all[15].time);
    reader->StartSync();
    for (int k = 15; k < firstFile; ++k) {
        // Chunks left in the file, the one about to play among them.
        const int left = reader->EntryCount() - reader->CurrentIndex();
        ASSERT_EQ(left, firstFile - k);
        PlayAt(all[static_cast<std::size_t>(k)], 0);
        ExpectTone(reader->NextSecond(), kChannel);
        EXPECT_EQ(reader->LastEntry().PositionMs(), all[static_cast<std::size_t>(k)].PositionMs());
        EXPECT_EQ(reader->NextFileQueued(), left <= 9) << left << " chunks left";
    }
    EXPECT_EQ(reader->CurrentFile(), KeyAt(0));

    reader->WaitPrefetch();
    for (int k = firstFile; k < static_cast<int>(all.size()); ++k) {
        PlayAt(all[static_cast<std::size_t>(k)], 0);
        ExpectTone(reader->NextSecond(), kChannel);
        ASSERT_EQ(reader->LastEntry().PositionMs(), all[static_cast<std::size_t>(k)].PositionMs()) << "chunk " << k;
        EXPECT_EQ(reader->CurrentFile(), KeyAt(1));
    }
    reader->WaitPrefetch();
    PlayAt(all.back(), -1000);
    EXPECT_EQ(reader->NextSecond(), nullptr);

    reader->Reset();
    EXPECT_EQ(reader->Channel(), -1);
    EXPECT_EQ(reader->EntryCount(), 0);
    EXPECT_EQ(reader->NextSecond(), nullptr);
}

} // namespace
} // namespace orvel
