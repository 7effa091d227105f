#pragma once
// The viewer's window for a test: an application object with its own
// settings file and working folder, the main window shown offscreen, and
// backup folders written by the recorder simulator.

#include <QCoreApplication>
#include <QSignalSpy>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/CMainFrame.h"
#include "app/CViewerApp.h"
#include "tests/common/TempDir.h"
#include "tools/simulator/CRecorderSimulator.h"
#include "tools/simulator/CScenario.h"

namespace orvel::test {

// Two minutes on all 16 channels from 08:00 local time of 2024-03-05.
inline constexpr char kTwoMinutes[] =
    "[Camera]\nNumber=16\n[CamName]\nCam00=Gate\n"
    "[Stretch1]\nStart=2024-03-05 08:00:00\nDuration=2m\nChannels=all\nRate=1\n";

class ViewerFixture : public ::testing::Test {
protected:
    void Start(int vendorCode, const std::string& version = "2.1.0.0")
    {
        m_settings = (m_dir / "ZeduzoZirozo.conf").string();
        std::ofstream(m_settings) << "[General]\nVender=" << vendorCode << "\nVersion=" << version << "\n";
        m_app = std::make_unique<CViewerApp>(ViewerOptions{m_settings, (m_dir / "work").string()});
        std::string error;
        ASSERT_TRUE(m_app->Init(error)) << error;
        m_frame = std::make_unique<CMainFrame>(*m_app);
        m_frame->show();
    }

    std::string MakeBackup(const std::string& name, const std::string& scenarioText = kTwoMinutes)
    {
        sim::Scenario scenario;
        std::string error;
        EXPECT_TRUE(sim::ParseScenario(scenarioText, scenario, error)) << error;
        sim::CRecorderSimulator simulator;
        const std::string folder = (m_dir / name).string();
        EXPECT_TRUE(simulator.MakeBackup(scenario, folder, error)) << error;
        return folder;
    }

    // Opens a folder as the dialog would and waits for the end of the open.
    bool Open(const std::string& folder, std::optional<OpenAt> at = {})
    {
        QSignalSpy opened(m_frame.get(), &CMainFrame::FolderOpened);
        m_frame->OpenFolder(QString::fromStdString(folder), at);
        if (opened.isEmpty() && !opened.wait(120000))
            return false;
        return opened.front().front().toBool();
    }

    TempDir m_dir;
    std::string m_settings;
    std::unique_ptr<CViewerApp> m_app;
    std::unique_ptr<CMainFrame> m_frame;
};

} // namespace orvel::test
