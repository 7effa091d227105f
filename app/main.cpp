// OrvelBackupView: the viewer for the backup folders of the 16-channel video
// recorder. See CommandLine.h for its command line.

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <string>
#include <vector>

#include "app/CMainFrame.h"
#include "app/CViewerApp.h"
#include "app/CViewerLook.h"
#include "app/CommandLine.h"
#include "skin/CResourceDir.h"

using namespace orvel;

int main(int argc, char** argv)
{
    // argv[0], the program's name, is left out.
    const CommandLine command = CommandLine::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!command.error.empty()) {
        std::fprintf(stderr, "OrvelBackupView: %s\n%s", command.error.c_str(), CommandLine::Usage());
        // Exit codes: 2 for a wrong command line, 1 when startup, the folder or the screenshot
        // fails, 0 otherwise.
        return 2;
    }
    // Errors come first, so "--help --bogus" prints the error rather than the help.
    if (command.help) {
        std::fputs(CommandLine::Usage(), stdout);
        return 0;
    }
    if (command.version) {
        std::printf("OrvelBackupView %s\n", ORVEL_VERSION);
        return 0;
    }
    // The screenshot is drawn without a screen.
    if (!command.screenshot.empty())
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // The offscreen platform variable has to be set before this constructor, which picks Qt's
    // platform plugin.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvelBackupView"));
    QApplication::setApplicationVersion(QStringLiteral(ORVEL_VERSION));
    CResourceDir::Set(CResourceDir::Locate(QApplication::applicationDirPath().toStdString(), ORVEL_INSTALL_DATA_DIR));
    CViewerLook::Apply(app);

    // Declared before the frame, so it outlives the frame that is given it.
    CViewerApp viewer;
    std::string error;
    if (!viewer.Init(error)) {
        // Started from a menu, nobody reads stderr: say it in a window too.
        std::fprintf(stderr, "OrvelBackupView: %s\n", error.c_str());
        // A screenshot run has no screen, so no message box is shown.
        if (command.screenshot.empty())
            QMessageBox::critical(nullptr, QStringLiteral("OrvelBackupView"), QString::fromStdString(error));
        return 1;
    }
    CMainFrame frame(viewer);
    frame.show();

    if (!command.folder.empty()) {
        const QString folder = QString::fromStdString(command.folder);
        if (!command.screenshot.empty()) {
            // Connected before the open is queued, so the result is not missed; the lambda's
            // references stay valid until exec returns.
            QObject::connect(&frame, &CMainFrame::FolderOpened, &frame, [&](bool ok) {
                // The window is saved only when the folder opened; either failure exits with 1.
                const bool saved = ok && frame.grab().save(QString::fromStdString(command.screenshot));
                if (!saved)
                    std::fprintf(stderr, "OrvelBackupView: %s\n",
                                 ok ? ("cannot write " + command.screenshot).c_str() : "the folder did not open");
                QApplication::exit(saved ? 0 : 1);
            });
        }
        // A zero delay runs the open from the event loop, once exec starts and the window is
        // shown; the time is copied in.
        QTimer::singleShot(0, &frame, [&frame, folder, at = command.at] { frame.OpenFolder(folder, at); });
    }
    return app.exec();
}
