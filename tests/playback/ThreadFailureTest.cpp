// The threads of the core when memory runs out on them: the day-list loader
// and the audio prefetch end in a state their owner reports, and the program
// goes on. Memory runs out on purpose (tests/common/AllocationFailure).

#include <gtest/gtest.h>

#include <atomic>

#include "data/CDataReader.h"
#include "data/CDayLists.h"
#include "playback/AudioChunkReader.h"
#include "tests/common/AllocationFailure.h"
#include "tests/common/ScenarioBackup.h"

namespace orvel {
namespace {

class ThreadFailureTest : public test::ScenarioBackup {
protected:
    // Channel 5 with its sound over two data files; the second begins on 03-06.
    void SetUp() override
    {
        Make("[Stretch1]\nStart=2024-03-05 23:59:30\nDuration=30\nChannels=5\nRate=1\nAudio=5\n"
             "[Stretch2]\nStart=2024-03-06 00:00:00\nDuration=30\nChannels=5\nRate=1\nAudio=5\nNewFile=1\n");
        ASSERT_EQ(m_mgr->FileList().Count(), 2);
    }
};

TEST_F(ThreadFailureTest, ADayListLoadThatRunsOutOfMemoryPublishesItsDayEmptyAndSaysSo)
{
    // 03-06 begins a file: its lists load on the loader thread.
    test::FailNextAllocationOfAnotherThread();
    ASSERT_EQ(m_mgr->LoadDayLists({2024, 3, 6}), 1);
    m_mgr->WaitDayLists();
    ASSERT_TRUE(test::AllocationFailed());
    EXPECT_TRUE(m_mgr->LoadFailed());
    EXPECT_FALSE(m_mgr->LoadBusy());
    EXPECT_EQ(m_mgr->PlaybackDayLists()->SelectedDay(), (CivilDate{2024, 3, 6}));
    EXPECT_EQ(m_mgr->PlaybackDayLists()->ChannelMask(), 0);

    // The next load of the day reads it.
    ASSERT_EQ(m_mgr->LoadDayLists({2024, 3, 6}), 1);
    m_mgr->WaitDayLists();
    EXPECT_FALSE(m_mgr->LoadFailed());
    EXPECT_EQ(m_mgr->PlaybackDayLists()->ChannelMask(), 1 << 5);
}

TEST_F(ThreadFailureTest, APrefetchThatRunsOutOfMemoryEndsTheSoundWithItsFileAndSaysSo)
{
    CDataReader lister(*m_mgr);
    lister.OpenByIndex(0, ReadPurpose::Audio);
    lister.LoadAudio(5);
    ASSERT_EQ(lister.AudioCount(), 30);
    std::atomic<std::int64_t> playMs{0};
    AudioChunkReader reader(*m_mgr, [&] { return playMs.load(); });
    const FileListItem& first = m_mgr->FileList().Item(0);
    reader.OpenChannel(5, FileKey{first.driveLetter, first.fileNumber});
    reader.PositionAt(lister.GetAudio(25).time);
    reader.StartSync();

    // Five chunks are left: the first second starts the prefetch of the next file.
    test::FailNextAllocationOfAnotherThread();
    for (int k = 25; k < 30; ++k) {
        playMs = lister.GetAudio(k).PositionMs() - 1000;
        ASSERT_NE(reader.NextSecond(), nullptr) << "chunk " << k;
        reader.WaitPrefetch();
    }
    ASSERT_TRUE(test::AllocationFailed());
    EXPECT_TRUE(reader.PrefetchFailed());
    EXPECT_EQ(reader.NextSecond(), nullptr) << "the next file's sound could not be listed";

    // Opened again, the reader lists afresh.
    reader.Reset();
    EXPECT_FALSE(reader.PrefetchFailed());
    reader.OpenChannel(5, FileKey{first.driveLetter, first.fileNumber});
    EXPECT_EQ(reader.EntryCount(), 30);
}

} // namespace
} // namespace orvel
