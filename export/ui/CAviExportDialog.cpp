#include "export/ui/CAviExportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStorageInfo>

#include "data/LocalTime.h"
#include "skin/CLanguage.h"

namespace orvel {

namespace {

QString Text(const LanguageKey& key) { return QString::fromStdString(CLanguage::Text(key)); }

const QString kChooseFolder = QStringLiteral("Choose folder...");
constexpr int kChooseFolderRole = Qt::UserRole + 1;

bool IsPseudoFileSystem(const QByteArray& type)
{
    static const QList<QByteArray> kPseudo = {"proc", "sysfs", "devtmpfs", "devpts", "cgroup", "cgroup2", "securityfs",
                                              "pstore", "debugfs", "tracefs", "configfs", "fusectl", "mqueue",
                                              "hugetlbfs", "bpf", "autofs", "binfmt_misc", "squashfs", "overlay",
                                              "nsfs", "efivarfs"};
    return kPseudo.contains(type);
}

// The kind of a volume, as the drive list names it.
QString VolumeKind(const QStorageInfo& volume, bool& removable)
{
    const QByteArray type = volume.fileSystemType();
    const QString root = volume.rootPath();
    removable = false;
    if (type == "nfs" || type == "nfs4" || type == "cifs" || type == "smb3" || type.startsWith("fuse.sshfs"))
        return QStringLiteral("Remote Drive");
    if (type == "iso9660" || type == "udf")
        return QStringLiteral("CD-R/CD-RW/DVD");
    if (type == "tmpfs" || type == "ramfs")
        return QStringLiteral("RAM Disk Drive");
    // USB sticks and cards: the kernel's removable flag, or where desktops mount media.
    const QString device = QFileInfo(QString::fromLocal8Bit(volume.device())).fileName();
    QString disk = device;
    while (!disk.isEmpty() && disk.back().isDigit())
        disk.chop(1);
    QFile flag(QStringLiteral("/sys/block/%1/removable").arg(disk));
    if ((flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1") || root.startsWith(QLatin1String("/media/")) ||
        root.startsWith(QLatin1String("/run/media/"))) {
        removable = true;
        return QStringLiteral("Removable");
    }
    return QStringLiteral("HDD");
}

} // namespace

DateOrder UserDateOrder(const QLocale& locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    const qsizetype y = format.indexOf(QLatin1Char('y')), m = format.indexOf(QLatin1Char('M')),
                    d = format.indexOf(QLatin1Char('d'));
    if (y < 0 || m < 0 || d < 0 || (y < m && m < d))
        return DateOrder::YearMonthDay;
    return m < d ? DateOrder::MonthDayYear : DateOrder::DayMonthYear;
}

std::vector<AviTarget> AviTargets()
{
    std::vector<AviTarget> removable, fixed;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady() || volume.isReadOnly() || IsPseudoFileSystem(volume.fileSystemType()))
            continue;
        const QString root = volume.rootPath();
        if (!QFileInfo(root).isWritable())
            continue;
        bool isRemovable = false;
        const QString kind = VolumeKind(volume, isRemovable);
        const QString name = volume.displayName() == root ? root : root + QStringLiteral(" (") + volume.displayName() + ')';
        (isRemovable ? removable : fixed).push_back({QStringLiteral("%1 : %2").arg(name, kind), root});
    }
    // Most users may not write into the roots of their disks: their home folder is a target too.
    const QString home = QDir::homePath();
    if (QFileInfo(home).isWritable())
        fixed.push_back({QStringLiteral("%1 : HDD").arg(home), home});
    removable.insert(removable.end(), fixed.begin(), fixed.end());
    return removable;
}

CAviExportDialog::CAviExportDialog(int channel, std::int64_t startTime, QWidget* parent)
    : QDialog(parent), m_channel(channel), m_startTime(startTime)
{
    setWindowTitle(QStringLiteral("AVI"));
    auto* form = new QFormLayout(this);
    m_startValue = new QLabel(StartTimeText(), this);
    m_startValue->setObjectName(QStringLiteral("StartTime"));
    form->addRow(Text(texts::kAviStartTime), m_startValue);

    auto* duration = new QHBoxLayout;
    m_minutes = new QSpinBox(this);
    m_minutes->setRange(0, 24 * 60);
    m_minutes->setValue(1);
    m_seconds = new QSpinBox(this);
    m_seconds->setRange(0, 59);
    duration->addWidget(m_minutes);
    duration->addWidget(new QLabel(Text(texts::kAviMin), this));
    duration->addWidget(m_seconds);
    duration->addWidget(new QLabel(Text(texts::kAviSec), this));
    form->addRow(Text(texts::kAviDuration), duration);

    auto* rate = new QHBoxLayout;
    // Values outside 1..20 can be typed and are refused by the check, as the message says.
    m_fps = new QSpinBox(this);
    m_fps->setRange(0, 99);
    m_fps->setValue(10);
    rate->addWidget(m_fps);
    rate->addWidget(new QLabel(Text(texts::kAviFps), this));
    rate->addStretch();
    form->addRow(QString(), rate);

    m_audio = new QCheckBox(Text(texts::kAviAudio), this);
    m_audio->setChecked(true);
    form->addRow(QString(), m_audio);

    m_targets = new QComboBox(this);
    m_targets->setMinimumWidth(360);
    for (const AviTarget& target : AviTargets())
        m_targets->addItem(target.label, target.folder);
    m_targets->addItem(kChooseFolder);
    m_targets->setItemData(m_targets->count() - 1, true, kChooseFolderRole);
    m_targets->setCurrentIndex(m_targets->count() > 1 ? 0 : -1);
    connect(m_targets, &QComboBox::activated, this, &CAviExportDialog::OnTargetChosen);
    form->addRow(Text(texts::kAviSaveTo), m_targets);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Text(texts::kAviOk), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(texts::kAviCancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QString CAviExportDialog::StartTimeText() const
{
    const LocalFields t = ToLocalFields(m_startTime);
    return QString::asprintf("%02d. %02d. %02d.   %02d : %02d : %02d", t.year, t.month, t.day, t.hour, t.minute,
                             t.second);
}

void CAviExportDialog::OnTargetChosen(int index)
{
    if (!m_targets->itemData(index, kChooseFolderRole).toBool())
        return;
    const QString folder = QFileDialog::getExistingDirectory(this, kChooseFolder, QDir::homePath());
    if (folder.isEmpty())
        m_targets->setCurrentIndex(m_targets->count() > 1 ? 0 : -1);
    else
        AddFolder(folder);
}

void CAviExportDialog::AddFolder(const QString& folder)
{
    const int at = m_targets->count() - 1;   // before "Choose folder..."
    m_targets->insertItem(at, QStringLiteral("%1 : Folder").arg(folder), folder);
    m_targets->setCurrentIndex(at);
}

QString CAviExportDialog::TargetFolder() const
{
    const int index = m_targets->currentIndex();
    if (index < 0 || m_targets->itemData(index, kChooseFolderRole).toBool())
        return {};
    return m_targets->itemData(index).toString();
}

AviExportRequest CAviExportDialog::Request() const
{
    AviExportRequest request;
    request.channel = m_channel;
    request.startTime = m_startTime;
    request.durationSeconds = m_minutes->value() * 60 + m_seconds->value();
    request.frameRate = m_fps->value();
    request.audio = m_audio->isChecked();
    request.dateOrder = UserDateOrder(QLocale());
    return request;
}

QString CAviExportDialog::Check() const
{
    if (const std::string refused = CheckAviRequest(Request()); !refused.empty())
        return QString::fromStdString(refused);
    const QString folder = TargetFolder();
    if (folder.isEmpty())
        return QStringLiteral("select target drive");
    // The landed check never makes a file a user may own.
    if (!CheckAviTarget(folder.toStdString()).empty())
        return QStringLiteral("Check target drive");
    return {};
}

void CAviExportDialog::accept()
{
    const QString refused = Check();
    if (refused.isEmpty()) {
        QDialog::accept();
        return;
    }
    m_message = new QMessageBox(QMessageBox::Warning, windowTitle(), refused, QMessageBox::Ok, this);
    m_message->setAttribute(Qt::WA_DeleteOnClose);
    m_message->open();
}

} // namespace orvel
