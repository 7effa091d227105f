#include <gtest/gtest.h>

#include "data/CBackupMgr.h"
#include "data/CBlockNavigator.h"
#include "data/CInstanceDir.h"
#include "tests/common/HandMadeBackup.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

using test::Frame;
using test::MakeBlock;
using test::WriteDataFile;

constexpr std::int32_t kDay = 1709596800;   // 2024-03-05 00:00 UTC (tests run with TZ=UTC)
constexpr std::int32_t H(int hour, int minute = 0, int second = 0) { return kDay + hour * 3600 + minute * 60 + second; }

using test::Blocks;

// Two frames of one channel.
std::vector<std::uint8_t> Pair(int channel, std::int32_t first, std::int32_t second)
{
    return MakeBlock({{channel, first}, {channel, second}});
}

class CBlockNavigatorTest : public test::HandMadeBackup {
protected:
    void Open(const std::vector<Blocks>& files)
    {
        OpenFiles(files);
        m_reader = std::make_unique<CDataReader>(*m_mgr);
        m_state.dayStartMs = std::int64_t{kDay} * 1000;
        m_state.dayEndMs = (std::int64_t{kDay} + 86399) * 1000 + 999;
    }
    // The engine's reader on a file and block, playing at a time.
    void At(int filePosition, int block, std::int32_t playTime)
    {
        m_reader->OpenByIndex(filePosition, ReadPurpose::Search);
        ASSERT_NE(m_reader->LoadBlock(kAllChannels, block), 0);   // -1: loaded already
        m_state.playPositionMs = std::int64_t{playTime} * 1000;
        m_state.currentIndex = 5;
    }
    // A navigator over the current playback day lists, as the engine makes one.
    CBlockNavigator Nav()
    {
        m_days = m_mgr->PlaybackDayLists();
        return CBlockNavigator(*m_mgr, *m_days);
    }
    std::pair<int, int> Where() const { return {m_mgr->FileList().FindByKey(m_reader->Key()), m_reader->CurrentBlock()}; }

    std::unique_ptr<CDataReader> m_reader;
    std::shared_ptr<const CDayLists> m_days;
    NavigationState m_state;
};

TEST_F(CBlockNavigatorTest, NextBlockCrossesFromBlock63ToTheNextFile)
{
    Blocks first;
    for (int b = 0; b < 64; ++b)
        first.push_back(Pair(0, H(1, b), H(1, b, 30)));
    Open({first, {Pair(0, H(2, 30), H(2, 31)), Pair(0, H(2, 40), H(2, 41))}});
    At(0, 63, H(1, 63, 30));
    ASSERT_TRUE(Nav().NextBlock(*m_reader, m_state, 1, kAllChannels));
    EXPECT_EQ(Where(), std::make_pair(1, 0));
    EXPECT_EQ(m_state.currentIndex, 0);
    EXPECT_EQ(m_reader->GetFrame(0, FrameList::Block).time, H(2, 30));
    // And back again, to the last block of the earlier file.
    ASSERT_TRUE(Nav().PreviousBlock(*m_reader, m_state, 1, kAllChannels));
    EXPECT_EQ(Where(), std::make_pair(0, 63));
    EXPECT_EQ(m_state.currentIndex, 1);
}

TEST_F(CBlockNavigatorTest, ALongGapIsCrossedThroughTheDayLists)
{
    // Channel 0 at 08:00 and 20:00 only; channel 1 in between.
    Open({{Pair(0, H(8), H(8, 59, 50)), Pair(1, H(9, 30), H(10)), Pair(1, H(15), H(15, 1)), Pair(0, H(20), H(20, 0, 40)),
           Pair(0, H(20, 1), H(20, 2))}});
    m_mgr->LoadDayLists({2024, 3, 5});
    m_mgr->WaitDayLists();
    At(0, 0, H(8, 59, 50));
    ASSERT_TRUE(Nav().NextBlock(*m_reader, m_state, 1, kAllChannels));
    EXPECT_EQ(Where(), std::make_pair(0, 3));
    EXPECT_EQ(m_state.currentIndex, 0);

    // Channel 1 has no record after 20:00: the move fails and changes nothing.
    At(0, 3, H(20, 0, 40));
    EXPECT_FALSE(Nav().NextBlock(*m_reader, m_state, 1 << 1, kAllChannels));
    EXPECT_EQ(Where(), std::make_pair(0, 3));
    EXPECT_EQ(m_state.currentIndex, 5);
}

TEST_F(CBlockNavigatorTest, PreviousBlockFindsTheLastBlockOfTheEarlierMinute)
{
    // Channel 0's 08:00 minute spans blocks 0 and 1; channel 1 at 12:00; channel 0 again at 20:00.
    Open({{MakeBlock({{0, H(8)}, {2, H(8, 0, 5)}, {0, H(8, 0, 20)}}), MakeBlock({{0, H(8, 0, 30)}, {2, H(8, 0, 40)}, {2, H(8, 0, 50)}}),
           Pair(1, H(12), H(12, 0, 30)), Pair(0, H(20), H(20, 0, 30))}});
    m_mgr->LoadDayLists({2024, 3, 5});
    m_mgr->WaitDayLists();
    At(0, 3, H(20));   // stepping back from the block's first frame
    ASSERT_TRUE(Nav().PreviousBlock(*m_reader, m_state, 1, kAllChannels));
    EXPECT_EQ(Where(), std::make_pair(0, 1));
    // The last entry of channel 0 in that block, not the block's last entry.
    EXPECT_EQ(m_state.currentIndex, 0);
    EXPECT_EQ(m_reader->GetFrame(m_state.currentIndex, FrameList::Block).time, H(8, 0, 30));
}

TEST_F(CBlockNavigatorTest, PreviousOfTheFirstBlockFailsAndAudioPresenceReadsTheFooter)
{
    sim::CBlockBuilder withAudio;
    const std::vector<std::uint8_t> chunk(100, 1);
    const std::uint8_t payload[4] = {1, 2, 3, 4};
    ASSERT_TRUE(withAudio.AddFrame(0, 32, 16, H(7), 0, payload));
    ASSERT_TRUE(withAudio.AddFrame(0, 32, 16, H(7, 1), 0, payload));
    ASSERT_TRUE(withAudio.AddAudio(9, H(7), 0, chunk));
    Open({{withAudio.Finish(), Pair(0, H(7, 5), H(7, 6))}});
    At(0, 0, H(7, 0, 30));
    EXPECT_FALSE(Nav().PreviousBlock(*m_reader, m_state, 1, kAllChannels));
    EXPECT_EQ(Where(), std::make_pair(0, 0));
    EXPECT_EQ(CBlockNavigator::AudioPresence(*m_reader), 1 << 9);
    ASSERT_TRUE(Nav().NextBlock(*m_reader, m_state, 1, kAllChannels));
    EXPECT_EQ(CBlockNavigator::AudioPresence(*m_reader), 0);
}

} // namespace
} // namespace orvel
