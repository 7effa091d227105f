// main() of the widget tests: an offscreen QApplication, the build's data
// directory, and the default language (tests that need another one set it).

#include <QApplication>
#include <cstdlib>

#include <gtest/gtest.h>

#include "skin/CResourceDir.h"
#ifdef ORVEL_TEST_VIEWER_LOOK
#include "app/CViewerLook.h"
#endif

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    QApplication app(argc, argv);
    orvel::CResourceDir::Set(ORVEL_DATA_DIR);
#ifdef ORVEL_TEST_VIEWER_LOOK
    orvel::CViewerLook::Apply(app);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
