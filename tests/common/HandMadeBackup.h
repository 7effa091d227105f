#pragma once
// A test fixture: a backup folder of hand-made data files, opened by a
// backup manager with its own work folder.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/CBackupMgr.h"
#include "data/CInstanceDir.h"
#include "tests/common/DataFileMaker.h"
#include "tests/common/TempDir.h"

namespace orvel::test {

class HandMadeBackup : public ::testing::Test {
protected:
    // Writes f0.ddf, f1.ddf, ... and opens the folder.
    void OpenFiles(const std::vector<Blocks>& files)
    {
        for (std::size_t i = 0; i < files.size(); ++i)
            WriteDataFile(m_dir / ("f" + std::to_string(i) + ".ddf"), files[i]);
        std::string error;
        ASSERT_TRUE(m_work.Create(error, (m_dir / "work").string())) << error;
        m_mgr = std::make_unique<CBackupMgr>(m_work.Path());
        NullProgressSink progress;
        ASSERT_TRUE(m_mgr->Open(m_dir.Str(), progress)) << m_mgr->Error().Message();
    }

    TempDir m_dir;
    CInstanceDir m_work;
    std::unique_ptr<CBackupMgr> m_mgr;
};

} // namespace orvel::test
