// An AVI export whose worker thread runs out of memory: the job ends, says
// why, and the window's next export works. This program's global operator new
// is replaced (tests/common/AllocationFailure.cpp).

#include <QSignalSpy>

#include "export/ui/CAviExportJob.h"
#include "tests/app/ViewerFixture.h"
#include "tests/common/AllocationFailure.h"

namespace orvel {
namespace {

namespace fs = std::filesystem;

class ExportFailureTest : public test::ViewerFixture {};

TEST_F(ExportFailureTest, AnExportThatRunsOutOfMemoryEndsAndSaysSo)
{
    Start(0);
    ASSERT_TRUE(Open(MakeBackup("backup")));
    AviExportRequest request;
    request.channel = 0;
    request.startTime = 1709625600;   // 2024-03-05 08:00:00
    request.durationSeconds = 2;
    request.frameRate = 5;
    const fs::path out = m_dir / "clips";
    fs::create_directories(out);
    {
        CAviExportJob job(m_frame->Backup(), request, (out / "failed.avi").string(), m_frame.get());
        QSignalSpy finished(&job, &CAviExportJob::Finished);
        test::FailNextAllocationOfAnotherThread();
        job.Start();
        ASSERT_TRUE(finished.wait(120000));
        ASSERT_TRUE(test::AllocationFailed());
        EXPECT_EQ(job.Result().message, "Not enough memory for the export");
        EXPECT_EQ(job.Result().result, 0);
        EXPECT_FALSE(job.Running());
    }
    CAviExportJob again(m_frame->Backup(), request, (out / "clip.avi").string(), m_frame.get());
    QSignalSpy finished(&again, &CAviExportJob::Finished);
    again.Start();
    ASSERT_TRUE(finished.wait(120000));
    EXPECT_EQ(again.Result().end, AviExportEnd::Complete) << again.Result().message;
    EXPECT_EQ(again.Result().framesWritten, 10);
}

} // namespace
} // namespace orvel
