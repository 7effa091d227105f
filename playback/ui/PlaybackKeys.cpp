/*
 * Installs window-wide shortcuts that act through the play and layout panels. Each play key runs
 * its panel command only when that button exists and is enabled and the play panel is visible;
 * layout and full-screen keys likewise check the layout panel's button, so a key never does what
 * its disabled button could not. Esc goes straight to the video area, and F1 opens a box listing
 * the keys.
 */
#include "playback/ui/PlaybackKeys.h"

#include <QMessageBox>
#include <QShortcut>

#include "playback/ui/CLayoutPanel.h"
#include "playback/ui/CPlayPanel.h"
#include "playback/ui/CVideoArea.h"
#include "playback/ui/ScreenLayout.h"
#include "playback/ui/ViewerPanels.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinComboBox.h"

namespace orvel {

namespace {

void Bind(QWidget& window, const QKeySequence& key, std::function<void()> action)
{
    // The shortcut is owned by the window, and using the window as the connection's context stops
    // the action once the window is gone.
    auto* shortcut = new QShortcut(key, &window);
    QObject::connect(shortcut, &QShortcut::activated, &window, std::move(action));
}

// Runs a play panel button when it may be clicked now.
void Click(CPanelHost& host, int command)
{
    CPlayPanel* play = PlayPanelOf(host);
    if (!play)
        return;
    // An unknown command gives no button, and a hidden play panel ignores keys.
    const CSkinButton* button = play->Button(command);
    if (button && button->isEnabled() && play->isVisible())
        play->Execute(command);
}

} // namespace

QString PlaybackKeysHelp()
{
    return QStringLiteral(
        "Space\tPlay / Stop\n"
        "Left / Right\tPrevious / next frame\n"
        "Shift+Left\tBack play\n"
        "Shift+Right\tFast play\n"
        "Home / End\tFirst / last picture of the day\n"
        "Up / Down\tHour up / down\n"
        "+ / -\tFaster / slower\n"
        "1 2 3 4\tLayouts 1X1, 2X2, 3X3, 4X4\n"
        "F11\tFull screen\n"
        "Esc\tLeave full screen\n"
        "Ctrl+O\tOpen a backup folder\n"
        "Ctrl+Q\tExit");
}

void InstallPlaybackKeys(QWidget& window, CPanelHost& host)
{
    // The actions keep a pointer to the host, so the host must outlive the window's shortcuts.
    CPanelHost* h = &host;
    Bind(window, Qt::Key_Space, [h] {
        const CPlayPanel* play = PlayPanelOf(*h);
        // With no play panel Space is taken as play, and Click then does nothing.
        const bool playing = play && play->TimerRunning();
        Click(*h, playing ? CPlayPanel::kStop : CPlayPanel::kPlay);
    });
    Bind(window, Qt::Key_Left, [h] { Click(*h, CPlayPanel::kPrevious); });
    Bind(window, Qt::Key_Right, [h] { Click(*h, CPlayPanel::kNext); });
    Bind(window, Qt::SHIFT | Qt::Key_Left, [h] { Click(*h, CPlayPanel::kBackPlay); });
    Bind(window, Qt::SHIFT | Qt::Key_Right, [h] { Click(*h, CPlayPanel::kFastPlay); });
    Bind(window, Qt::Key_Home, [h] { Click(*h, CPlayPanel::kFirst); });
    Bind(window, Qt::Key_End, [h] { Click(*h, CPlayPanel::kLast); });
    Bind(window, Qt::Key_Up, [h] { Click(*h, CPlayPanel::kHourUp); });
    Bind(window, Qt::Key_Down, [h] { Click(*h, CPlayPanel::kHourDown); });
    const auto speed = [h](int delta) {
        if (CPlayPanel* play = PlayPanelOf(*h)) {
            CSkinComboBox* list = play->SpeedList();
            // The index stays inside the list: at 2 of 5 entries + moves to 3, at the last entry
            // it stays.
            list->setCurrentIndex(std::clamp(list->currentIndex() + delta, 0, list->count() - 1));
        }
    };
    Bind(window, Qt::Key_Plus, [speed] { speed(1); });
    // = raises the speed too, on the key that carries +.
    Bind(window, Qt::Key_Equal, [speed] { speed(1); });
    Bind(window, Qt::Key_Minus, [speed] { speed(-1); });
    const auto layoutButton = [h](int command) {
        CLayoutPanel* layouts = LayoutPanelOf(*h);
        const CSkinButton* button = layouts ? layouts->Button(command) : nullptr;
        if (button && button->isEnabled())
            layouts->Execute(command);
    };
    Bind(window, Qt::Key_F11, [layoutButton] { layoutButton(CLayoutPanel::kFullScreenCommand); });
    Bind(window, Qt::Key_Escape, [h] {
        CVideoArea* area = VideoAreaOf(*h);
        // Esc only leaves full screen; SetFullScreen toggles, so it is not called when the area is
        // not full screen.
        if (area && area->IsFullScreen())
            area->SetFullScreen();
    });
    for (int k = 0; k < 4; ++k)
        Bind(window, QKeySequence(Qt::Key_1 + k),
             [layoutButton, k] { layoutButton(CLayoutPanel::kFirstCommand + k); });
    QWidget* w = &window;
    Bind(window, Qt::Key_F1, [w] {
        auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Keys"), PlaybackKeysHelp(),
                                    QMessageBox::Ok, w);
        // open() shows the box without blocking, and it deletes itself when closed.
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    });
}

} // namespace orvel
