#pragma once
// A loaded skin set and its owner window: every operation takes an item id
// and puts that item on screen (a child window, a button, a label, ...). A
// missing item is never an error: each operation has its not-found result,
// mostly a hidden control with an empty rectangle.

#include <QPixmap>
#include <QRect>
#include <QString>

#include "skin/CSkinSet.h"

class QPainter;
class QWidget;

namespace orvel {

class CPictureBox;
class CSkinButton;
class CSkinComboBox;
class CSkinLabel;
class CSkinThreeImageControl;
class CSkinTwoImageControl;

// A picture of the skin: drawn unscaled at its rectangle's top-left corner.
struct SkinPicture {
    QPixmap bitmap;   // null when the item or its image is missing
    int width = 0;
    int height = 0;
    QRect rect;       // the item's rectangle; empty when the item is missing

    void Draw(QPainter& painter) const;
};

class CSkin {
public:
    // Loads the set from the data directory's "rsc" folder with the language
    // index of this moment. A set that cannot be read is empty; its one
    // diagnostic line goes to the log.
    bool Load(const QString& setName, QWidget* owner);

    const CSkinSet& Set() const { return m_set; }
    QWidget* Owner() const { return m_owner; }

    SkinPicture Picture(int id) const;
    // The item's image as read from the container (null when it has none).
    QPixmap Image(const SkinItem& item) const;

    void ChildWindow(int id, QWidget* window) const;
    void Button(int id, const QString& caption, bool toggle, bool repeat, CSkinButton* button, int controlId) const;
    void TextLabel(int id, CSkinLabel* label) const;
    // style 0 builds the combo box's kind from the item; any other value is
    // taken as given (kComboDropDownList or kComboDropDown, plus kComboSorted).
    void ComboBox(int id, CSkinComboBox* combo, int controlId, int style) const;
    // Shows the picture file in the box only when the item exists and its
    // visible flag is 1; false otherwise (the box then stays hidden).
    bool PictureBox(int id, CPictureBox* box, const QString& filePath) const;
    void TwoImage(int id1, int id2, CSkinTwoImageControl* control, int controlId) const;
    void ThreeImage(int id1, int id2, int id3, CSkinThreeImageControl* control) const;
    SkinRect Rectangle(int id) const { return m_set.Rectangle(id); }

    // Gives the window the polygon outline of its item (odd-even fill), or
    // leaves it rectangular.
    void ApplyOutline(const SkinItem& item, QWidget* window) const;

private:
    void Place(const SkinItem* item, QWidget* control) const;
    void Report(const std::string& why) const;

    CSkinSet m_set;
    QWidget* m_owner = nullptr;
    mutable bool m_reported = false;
};

// Combo box kinds for CSkin::ComboBox.
inline constexpr int kComboDropDown = 1;
inline constexpr int kComboDropDownList = 2;
inline constexpr int kComboSorted = 4;

} // namespace orvel
