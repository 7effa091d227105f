#pragma once
// The keys of the playback panels, each doing exactly what its button does:
// Space play or stop, Left and Right previous and next frame, Shift+Left and
// Shift+Right back and fast play, Home and End first and last, Up and Down
// hour up and down, + and - speed, F11 full screen, Esc leaves it, 1 to 4 the
// square layouts, F1 a small window listing the keys.

#include <QString>

class QWidget;

namespace orvel {

class CPanelHost;

void InstallPlaybackKeys(QWidget& window, CPanelHost& host);
// The text of the key list (the F1 window).
QString PlaybackKeysHelp();

} // namespace orvel
