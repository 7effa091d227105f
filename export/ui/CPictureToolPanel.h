#pragma once
// The picture tool panel (item 7 of the main window, shown in picture mode,
// skin set Data02): brightness and contrast steps with their levels, zoom,
// pan, filter, thumbnails, preview, print, save and AVI. The buttons that
// touch pictures act only while playback is stopped; those that need marked
// pictures say "SelectImage" when none is marked.

#include <memory>

#include "export/CSnapshotSave.h"
#include "skin/CSkinPanel.h"

namespace orvel {

class CAviExportJob;
class CPictureView;
class CSkinButton;
class CSkinLabel;
struct PrintJob;

class CPictureToolPanel : public CSkinPanel {
    Q_OBJECT
public:
    enum Item {
        kBackground = 0,
        kBrightnessUp = 1,
        kBrightnessDown = 2,
        kContrastUp = 3,
        kContrastDown = 4,
        kZoom = 5,
        kPan = 6,
        kFilter = 7,
        kPreview = 8,
        kPrint = 9,
        kThumbnail = 10,
        kSave = 12,
        kAvi = 13,
        kBrightnessLevel = 14,
        kContrastLevel = 15,
    };
    // The command of a button item is kFirstCommand + item - 1 (1031 to 1043).
    static constexpr int kFirstCommand = 1031;
    static constexpr int kLevelStep = 10;

    explicit CPictureToolPanel(CPanelHost& host, QWidget* parent = nullptr);
    ~CPictureToolPanel() override;

    // The picture mode view the buttons work on.
    void SetPictureView(CPictureView* view);

    CSkinButton* Button(int item) const;
    CSkinLabel* BrightnessLevel() const { return m_brightnessLabel; }
    CSkinLabel* ContrastLevel() const { return m_contrastLabel; }
    int Brightness() const { return m_brightness; }
    int Contrast() const { return m_contrast; }

    // The commands of the buttons (a click on a button runs one).
    void OnCommand(int controlId);
    void SaveCommand();
    void PreviewCommand();
    void PrintCommand();
    void AviCommand();

    // The AVI export running now, if any.
    CAviExportJob* Export() const { return m_export.get(); }
    bool ExportRunning() const;

    // One step of a level: +-10, wrapping past 255 to 0 and below 0 to 255.
    static int StepLevel(int level, int step);

signals:
    // An export ended (its result is in Export()).
    void ExportFinished();

private:
    bool Stopped() const;
    bool BackupOpen() const;
    int MarkedCount() const;
    bool NeedMarked();
    void ShowLevels();
    void Adjust();
    PrintJob MakePrintJob() const;
    void OnExportFinished();

    CSkinButton* m_buttons[kAvi + 1] = {};
    CSkinLabel* m_brightnessLabel = nullptr;
    CSkinLabel* m_contrastLabel = nullptr;
    CPictureView* m_view = nullptr;
    int m_brightness = 128;
    int m_contrast = 128;
    CSnapshotSave m_saver;
    std::unique_ptr<CAviExportJob> m_export;
};

} // namespace orvel
