#include "export/ui/StillFileNames.h"

#include <QDir>
#include <QFileInfo>

#include "export/ExportManifest.h"

namespace orvel {

std::optional<SnapshotFormat> StillFormat(const QString& extension)
{
    if (extension == QLatin1String("bmp"))
        return SnapshotFormat::Bmp;
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return SnapshotFormat::Jpeg;
    return std::nullopt;
}

int CountStemFiles(const QString& folder, const QString& stem)
{
    int count = 0;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        // A still's manifest goes with its still: counted, it would skip a number.
        if (name.endsWith(QString::fromLatin1(kManifestSuffix.data(), kManifestSuffix.size())))
            continue;
        const qsizetype cut = name.indexOf(QLatin1Char('_'));
        const QString head = cut < 0 ? QString() : name.left(cut);
        if (head == stem)
            ++count;
    }
    return count;
}

QString StillTarget(const QString& chosenPath, const QString& extension)
{
    const qsizetype slash = chosenPath.lastIndexOf(QLatin1Char('/'));
    const QString folder = chosenPath.left(slash + 1);
    QString name = chosenPath.mid(slash + 1);
    if (name == QStringLiteral("default.") + extension)
        return extension == QLatin1String("bmp") ? folder + QStringLiteral("default") : folder + name;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString stem = dot < 0 ? name : name.left(dot);
    int n = CountStemFiles(folder.isEmpty() ? QStringLiteral(".") : folder, stem);
    for (const QChar bad : QStringLiteral("\\:/*?\"<>|"))
        name.replace(bad, QLatin1Char('_'));
    const qsizetype lastDot = name.lastIndexOf(QLatin1Char('.'));
    if (lastDot >= 0)
        name.truncate(lastDot);
    // The count alone could name a file kept there (shot_01 left after shot_00 was
    // deleted): a still never replaces a file, the number rises past it.
    for (;; ++n) {
        const QString numbered = QStringLiteral("%1%2_%3").arg(folder, name).arg(n, 2, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(numbered + '.' + extension))
            // The BMP writer appends its extension itself.
            return extension == QLatin1String("bmp") ? numbered : numbered + '.' + extension;
    }
}

} // namespace orvel
