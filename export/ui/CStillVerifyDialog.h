#pragma once
// Checks a BMP or JPEG still for its watermark with the program's verifier
// (orvel-backup verify, installed beside the viewer) and shows the picture
// with the altered areas marked and the verdict: intact, altered or no
// watermark. Given an export's manifest (NAME.manifest.json) it checks the
// export and the backup blocks it was read from instead, with the lines and
// verdict of "orvel-backup verify FILE.manifest.json". Opened by dropping a
// file onto the window or by Ctrl+Shift+V.

#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;

namespace orvel {

// The verifier program: orvel-backup beside the running program (installed
// or in the build tree), else on the PATH; empty when there is none.
QString StillVerifierProgram();

// Whether a path names a still the verifier reads (by its extension).
bool IsStillFile(const QString& path);
// Whether a path names an export's manifest (NAME.manifest.json).
bool IsManifestFile(const QString& path);

class CStillVerifyDialog : public QDialog {
    Q_OBJECT
public:
    CStillVerifyDialog(const QString& still, const QString& verifier, QWidget* parent = nullptr);

    // Runs the verifier and fills the dialog; false when it could not check the file.
    bool Run();
    QString Verdict() const { return m_verdict; }
    QString Report() const { return m_report; }
    // For a manifest: what it records, as "orvel-backup report" prints it.
    QString Details() const { return m_details; }
    const QImage& Marked() const { return m_marked; }

private:
    bool RunManifest();

    QString m_still;
    QString m_verifier;
    QString m_verdict;
    QString m_report;
    QString m_details;
    QImage m_marked;
    QLabel* m_picture = nullptr;
    QLabel* m_text = nullptr;
};

} // namespace orvel
