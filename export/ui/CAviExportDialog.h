#pragma once
// The AVI export dialog: the start time (the play position), the duration in
// minutes and seconds, the frame rate, the audio choice and where the clip
// goes: a mounted writable volume (removable media first) or any folder. Its
// OK checks the request and the target in the export's own order and keeps
// the dialog open with a message when one fails.

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <vector>

#include "export/AviExport.h"

class QCheckBox;
class QLocale;
class QComboBox;
class QLabel;
class QSpinBox;

namespace orvel {

// A place a clip can be written to.
struct AviTarget {
    QString label;    // "/media/ann/CARD : Removable"
    QString folder;
};

// The mounted volumes whose root we may write into, removable media first,
// then the home folder; each labelled with its kind.
std::vector<AviTarget> AviTargets();

// The order of year, month and day in the locale's short dates, for the clip's captions.
DateOrder UserDateOrder(const QLocale& locale);

class CAviExportDialog : public QDialog {
    Q_OBJECT
public:
    // channel 0..15; startTime: seconds since the epoch (the play position).
    CAviExportDialog(int channel, std::int64_t startTime, QWidget* parent = nullptr);

    // The request of the confirmed dialog (channel, start, duration, rate, audio).
    AviExportRequest Request() const;
    QString TargetFolder() const;
    // The first failed check's message, empty when the dialog may close.
    QString Check() const;

    // Puts a folder into the target list and selects it ("Choose folder...").
    void AddFolder(const QString& folder);
    QString StartTimeText() const;

    QSpinBox* Minutes() const { return m_minutes; }
    QSpinBox* Seconds() const { return m_seconds; }
    QSpinBox* FrameRate() const { return m_fps; }
    QCheckBox* Audio() const { return m_audio; }
    QComboBox* Targets() const { return m_targets; }
    // The message box a failed check opened, while it is open.
    QMessageBox* Message() const { return m_message.data(); }

    void accept() override;

private:
    void OnTargetChosen(int index);

    int m_channel;
    std::int64_t m_startTime;
    QLabel* m_startValue = nullptr;
    QSpinBox* m_minutes = nullptr;
    QSpinBox* m_seconds = nullptr;
    QSpinBox* m_fps = nullptr;
    QCheckBox* m_audio = nullptr;
    QComboBox* m_targets = nullptr;
    QPointer<QMessageBox> m_message;
};

} // namespace orvel
