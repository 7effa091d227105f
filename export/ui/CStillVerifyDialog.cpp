/*
 * Finds the verifier program, sorts paths into stills and export manifests, and runs the dialog's
 * check. For a still, Run starts the external verifier with --mark pointing into a temporary
 * folder, reads the verdict from its standard output, and shows the marked picture with the
 * remaining lines. A manifest goes to RunManifest instead, which verifies it in process and shows
 * coloured check lines with the manifest's details. Both paths fill m_verdict and m_report, which
 * the accessors return once Run has been called. The constructor only builds the empty labels and
 * the Close button.
 */
#include "export/ui/CStillVerifyDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "export/ManifestReport.h"
#include "export/ManifestVerifier.h"

namespace orvel {

QString StillVerifierProgram()
{
    // The first executable candidate wins: beside the program, then one level up under cli, and
    // only then on the PATH. The path is returned canonical, so a ".." in the second candidate is
    // resolved.
    const QString dir = QCoreApplication::applicationDirPath();
    for (const QString& candidate : {dir + QStringLiteral("/orvel-backup"), dir + QStringLiteral("/../cli/orvel-backup")})
        if (QFileInfo(candidate).isExecutable())
            return QFileInfo(candidate).canonicalFilePath();
    return QStandardPaths::findExecutable(QStringLiteral("orvel-backup"));
}

bool IsStillFile(const QString& path)
{
    // The suffix is lowercased, so "SHOT.JPG" counts, but the path must also be an existing
    // regular file.
    const QString suffix = QFileInfo(path).suffix().toLower();
    return QFileInfo(path).isFile() &&
           (suffix == QLatin1String("bmp") || suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"));
}

bool IsManifestFile(const QString& path)
{
    // The suffix is matched case-insensitively, and the file must exist.
    return QFileInfo(path).isFile() &&
           path.endsWith(QString::fromLatin1(kManifestSuffix.data(), kManifestSuffix.size()), Qt::CaseInsensitive);
}

CStillVerifyDialog::CStillVerifyDialog(const QString& still, const QString& verifier, QWidget* parent)
    : QDialog(parent), m_still(still), m_verifier(verifier)
{
    setWindowTitle((IsManifestFile(still) ? QStringLiteral("Verify export - ") : QStringLiteral("Verify still - ")) +
                   QFileInfo(still).fileName());
    auto* layout = new QVBoxLayout(this);
    m_picture = new QLabel(this);
    m_picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_picture);
    m_text = new QLabel(this);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_text);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

bool CStillVerifyDialog::Run()
{
    // A manifest is checked before any temporary folder or process is set up.
    if (IsManifestFile(m_still))
        return RunManifest();
    // The temporary folder is removed when Run returns; m_marked has read the image into memory by
    // then.
    QTemporaryDir work;
    const QString mark = work.path() + QStringLiteral("/marked.png");
    QProcess verifier;
    // With no verifier the process never starts, so its output is empty and checked is false; this
    // message then stands, because m_report is no longer empty.
    if (m_verifier.isEmpty()) {
        m_report = QStringLiteral("The verifier (orvel-backup) was not found.");
    } else {
        verifier.start(m_verifier, {QStringLiteral("verify"), m_still, QStringLiteral("--mark"), mark});
        // Waits at most 120000 ms, two minutes; a timeout or a failed start puts errorString in
        // the report.
        if (!verifier.waitForFinished(120000))
            m_report = QStringLiteral("The verifier did not run: ") + verifier.errorString();
    }
    const QString out = QString::fromUtf8(verifier.readAllStandardOutput());
    const QString err = QString::fromUtf8(verifier.readAllStandardError()).trimmed();
    // Exit 0: intact, 1: altered or no watermark, 2: the file could not be checked.
    const bool checked = verifier.exitStatus() == QProcess::NormalExit && verifier.exitCode() <= 1 && !out.isEmpty();
    QStringList lines;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "verdict: " is 9 characters, so "verdict: intact" gives "intact".
        if (line.startsWith(QLatin1String("verdict: ")))
            m_verdict = line.mid(9);
        // The marked picture is shown; its temporary file is gone when the dialog is.
        else if (!line.startsWith(QLatin1String("marked picture: ")))
            lines << line;
    }
    if (checked) {
        m_report = lines.join(QLatin1Char('\n'));
        m_marked.load(mark);
    } else if (m_report.isEmpty()) {
        // Reached only when no earlier message was set: the trimmed standard error if there is
        // any, else a generic line.
        m_report = err.isEmpty() ? QStringLiteral("The still could not be checked.") : err;
    }
    // The bound is the smaller of 720x540 and twice the picture in each direction. A 1920x1080
    // mark scales to 720x405; a 320x240 one grows to 640x480.
    if (!m_marked.isNull())
        m_picture->setPixmap(QPixmap::fromImage(m_marked.scaled(QSize(720, 540).boundedTo(m_marked.size() * 2),
                                                                Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Both parts are HTML-escaped, so a path containing "<" is not read as markup; newlines become
    // <br>.
    m_text->setText((m_verdict.isEmpty() ? QString() : QStringLiteral("<b>%1</b><br>").arg(m_verdict.toHtmlEscaped())) +
                    m_report.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>")));
    return checked;
}

// Checked here with the verifier's own code: no picture, one line a check.
bool CStillVerifyDialog::RunManifest()
{
    ExportManifest manifest;
    std::string error;
    const std::string path = m_still.toStdString();
    // On a read failure only the escaped error is shown, the verdict stays empty and Run returns
    // false.
    if (!ReadManifestFile(path, manifest, error)) {
        m_report = QStringLiteral("Not a usable export manifest: ") + QString::fromStdString(error);
        m_text->setText(m_report.toHtmlEscaped());
        return false;
    }
    const ManifestVerification v = VerifyManifest(manifest, path);
    QStringList lines, shown;
    // lines keeps the plain text for Report(); shown holds the escaped, coloured HTML used for
    // display.
    for (const ManifestCheck& c : v.checks) {
        const QString line = QString::fromStdString(CheckLineText(c));
        lines << line;
        // A failed check in red, one that could not be made in amber: found at a glance.
        const char* colour = c.state == ManifestCheckState::Pass   ? nullptr
                             : c.state == ManifestCheckState::Fail ? "#d92d20"
                                                                   : "#dc8a00";
        shown << (colour ? QStringLiteral("<span style=\"color:%1\">%2</span>").arg(QLatin1String(colour), line.toHtmlEscaped())
                         : line.toHtmlEscaped());
    }
    m_verdict = QString::fromLatin1(VerdictText(v.verdict));
    m_report = lines.join(QLatin1Char('\n'));
    m_details = QString::fromStdString(ManifestReportText(manifest));
    m_picture->hide();   // a manifest has no picture to mark
    // Long paths wrap at their spaces rather than widening the dialog past the screen.
    m_text->setWordWrap(true);
    m_text->setMinimumWidth(860);
    // The state words line up in a fixed-width column, as on the command line.
    const QString colour = v.verdict == ManifestVerdict::Intact ? QStringLiteral("#2da44e") : QStringLiteral("#d92d20");
    m_text->setText(QStringLiteral("<p style=\"font-size:x-large\"><b style=\"color:%1\">%2</b></p>"
                                   "<p>output: %3<br>backup: %4</p><pre style=\"white-space:pre-wrap\">%5</pre>"
                                   "<pre style=\"white-space:pre-wrap; color:#9aa4b2\">%6</pre>")
                        .arg(colour, m_verdict.toHtmlEscaped(),
                             QString::fromStdString(manifest.outputName).toHtmlEscaped(),
                             QString::fromStdString(v.backupFolder).toHtmlEscaped(), shown.join(QStringLiteral("<br>")),
                             m_details.toHtmlEscaped()));
    // True whenever the manifest could be read and checked, whatever the verdict.
    return true;
}

} // namespace orvel
