#pragma once
// A combo box placed by the skin (the play panel's speed list). It keeps its
// control id and, when sorted, puts added texts in order.

#include <QComboBox>

namespace orvel {

class CSkinComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CSkinComboBox(QWidget* parent = nullptr);

    // dropDownList: choose from the list only; otherwise the text can be typed.
    void Setup(int controlId, bool dropDownList, bool sorted);

    // Adds a text, in order when the box is sorted; returns its index.
    int AddString(const QString& text);

    int ControlId() const { return m_controlId; }
    bool IsSorted() const { return m_sorted; }

private:
    int m_controlId = 0;
    bool m_sorted = false;
};

} // namespace orvel
