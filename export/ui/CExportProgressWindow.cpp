#include "export/ui/CExportProgressWindow.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "skin/CTextProgress.h"

namespace orvel {

CExportProgressWindow::CExportProgressWindow(QWidget* owner, const QString& title, const QString& stopText)
    : QDialog(owner)
{
    setWindowTitle(title);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_bar = new CTextProgress(this);
    m_bar->setMinimumWidth(360);
    layout->addWidget(m_bar);
    if (!stopText.isEmpty()) {
        auto* stop = new QPushButton(stopText, this);
        layout->addWidget(stop, 0, Qt::AlignRight);
        connect(stop, &QPushButton::clicked, this, &QDialog::reject);
    }
}

void CExportProgressWindow::Begin(const QString& text, int range)
{
    m_bar->SetRange(0, range);
    m_bar->SetStep(1);
    m_bar->SetPos(0);
    m_bar->SetWindowText(text);
    show();
    if (QWidget* owner = parentWidget())
        move(owner->mapToGlobal(owner->rect().center()) - rect().center());
}

} // namespace orvel
