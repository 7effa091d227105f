#pragma once
// The video display area (item 0 of the main window): where the video
// windows of the screen layouts and the picture mode view will live. For now
// it is the black stage they are drawn on; it takes the view mode from the
// main window like every panel.

#include <QWidget>

namespace orvel {

class CPanelHost;

class CVideoArea : public QWidget {
    Q_OBJECT
public:
    explicit CVideoArea(CPanelHost& host, QWidget* parent = nullptr);

    int ViewMode() const { return m_viewMode; }
    void OnViewMode(int mode) { m_viewMode = mode; }
    CPanelHost& Host() const { return m_host; }
    // The channel the tools work on, 0..15.
    void SetSelectedChannel(int channel) { m_selectedChannel = channel; }
    int SelectedChannel() const { return m_selectedChannel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CPanelHost& m_host;
    int m_viewMode = 0;
    int m_selectedChannel = 0;
};

} // namespace orvel
