/*
 * Gives a skinned combo box the display style and adds texts at the end, or at a case-insensitive
 * sorted position when Setup asked for sorting.
 */
#include "skin/CSkinComboBox.h"

#include <QLineEdit>

namespace orvel {

CSkinComboBox::CSkinComboBox(QWidget* parent) : QComboBox(parent)
{
    // The skin's display look: light monospace text on the dark display face.
    setStyleSheet(QStringLiteral(
        "QComboBox { background: #0b0d10; color: #e6e9ee; border: 1px solid #323843; border-radius: 4px;"
        " padding: 2px 8px; font-family: 'DejaVu Sans Mono'; font-weight: bold; font-size: 13px; }"
        "QComboBox:disabled { color: #5c646e; }"
        "QComboBox QAbstractItemView { background: #1b1f25; color: #e6e9ee; border: 1px solid #323843;"
        " selection-background-color: #2f8ff0; }"));
}

void CSkinComboBox::Setup(int controlId, bool dropDownList, bool sorted)
{
    m_controlId = controlId;
    m_sorted = sorted;
    // The insert policy only governs entries the user types into an editable box. AddString places
    // texts itself.
    setEditable(!dropDownList);
    if (!dropDownList)
        setInsertPolicy(sorted ? QComboBox::InsertAlphabetically : QComboBox::InsertAtBottom);
}

int CSkinComboBox::AddString(const QString& text)
{
    int at = count();
    // Moves past every text that compares less than or equal, ignoring case, so a duplicate goes
    // after its equals: adding "b" to "A", "B", "c" gives index 2.
    if (m_sorted) {
        at = 0;
        while (at < count() && QString::compare(itemText(at), text, Qt::CaseInsensitive) <= 0)
            ++at;
    }
    insertItem(at, text);
    return at;
}

} // namespace orvel
