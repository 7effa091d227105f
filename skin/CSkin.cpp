/*
 * Turns the items of a loaded CSkinSet into Qt pictures and widget settings. Load reads the set
 * with the current language index and remembers the owner window. Each later call looks an item up
 * by id, converts its container bitmap through Image and configures the given control. Place then
 * reparents the control to the owner and sets its geometry and visibility. Only the first read or
 * conversion problem after each Load is logged.
 */
#include "skin/CSkin.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QWidget>

#include "skin/CLanguage.h"
#include "skin/CPictureBox.h"
#include "skin/CResourceDir.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinComboBox.h"
#include "skin/CSkinImageControls.h"
#include "skin/CSkinLabel.h"

namespace orvel {

namespace {

QRect ItemRect(const SkinItem& item) { return QRect(item.left, item.top, item.Width(), item.Height()); }

// A colour value 0x00BBGGRR.
QColor ColourRef(std::int32_t value)
{
    // Red is the low byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    const auto v = static_cast<std::uint32_t>(value);
    return QColor(static_cast<int>(v & 0xff), static_cast<int>((v >> 8) & 0xff), static_cast<int>((v >> 16) & 0xff));
}

} // namespace

void SkinPicture::Draw(QPainter& painter) const
{
    // A missing picture draws nothing.
    if (!bitmap.isNull())
        painter.drawPixmap(rect.topLeft(), bitmap);
}

bool CSkin::Load(const QString& setName, QWidget* owner)
{
    m_owner = owner;
    // Cleared so the new set can log its first problem again.
    m_reported = false;
    const bool ok = m_set.Load(CResourceDir::Get(), setName.toStdString(), CLanguage::LanguageIndex());
    if (!m_set.Diagnostic().empty())
        Report(m_set.Diagnostic());
    return ok;
}

void CSkin::Report(const std::string& why) const
{
    // Only one diagnostic per Load reaches the log. The flag is mutable so that const lookups can
    // set it.
    if (m_reported)
        return;
    m_reported = true;
    qWarning("skin set %s: %s", m_set.Name().c_str(), why.c_str());
}

QPixmap CSkin::Image(const SkinItem& item) const
{
    ContainerBitmap bitmap;
    std::string why;
    if (!m_set.ReadBitmap(item, bitmap, why)) {
        // Items with no image flag just give a null pixmap, without logging.
        if (item.imageFlag > 0)
            Report(why);
        return {};
    }
    // Converted once, straight into the picture's memory.
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    // The row stride is passed in 32-bit pixels (bytesPerLine / 4) instead of being taken from the
    // width.
    if (!ConvertContainerPixels(bitmap.header, bitmap.Pixels(), reinterpret_cast<std::uint32_t*>(image.bits()),
                                static_cast<std::size_t>(image.bytesPerLine()) / 4, why)) {
        Report(why);
        return {};
    }
    return QPixmap::fromImage(std::move(image));
}

SkinPicture CSkin::Picture(int id) const
{
    SkinPicture picture;
    const SkinItem* item = m_set.Find(id);
    if (!item)
        return picture;
    picture.bitmap = Image(*item);
    // The sizes come from the pixmap, so they are 0 when the image is missing even though rect
    // still holds the item's rectangle.
    picture.width = picture.bitmap.width();
    picture.height = picture.bitmap.height();
    picture.rect = ItemRect(*item);
    return picture;
}

void CSkin::Place(const SkinItem* item, QWidget* control) const
{
    // Every control becomes a child of the owner, so the item's coordinates are relative to the
    // owner window.
    if (control->parentWidget() != m_owner)
        control->setParent(m_owner);
    if (!item) {
        control->setGeometry(QRect());
        control->hide();
        return;
    }
    control->setGeometry(ItemRect(*item));
    control->setVisible(item->visible != 0);
}

void CSkin::ApplyOutline(const SkinItem& item, QWidget* window) const
{
    // Clears any earlier mask first, so a window whose item has no outline points becomes
    // rectangular again.
    window->clearMask();
    const std::vector<SkinPoint> points = m_set.OutlinePoints(item);
    if (points.empty())
        return;
    QPolygon polygon;
    for (const SkinPoint& p : points)
        polygon << QPoint(p.x, p.y);
    window->setMask(QRegion(polygon, Qt::OddEvenFill));
}

void CSkin::ChildWindow(int id, QWidget* window) const
{
    const SkinItem* item = m_set.Find(id);
    Place(item, window);
    if (item)
        ApplyOutline(*item, window);
}

void CSkin::Button(int id, const QString& caption, bool toggle, bool repeat, CSkinButton* button, int controlId) const
{
    const SkinItem* item = m_set.Find(id);
    // Only items with imageFlag > 0 give the button a picture. Any other button draws its caption
    // on a plain face.
    const QPixmap bitmap = item && item->imageFlag > 0 ? Image(*item) : QPixmap();
    button->Setup(caption, controlId, toggle, repeat, bitmap);
    Place(item, button);
    if (item)
        ApplyOutline(*item, button);
}

void CSkin::TextLabel(int id, CSkinLabel* label) const
{
    const SkinItem* item = m_set.Find(id);
    if (!item) {
        // Without an item the label gets no background and white with 12 in place of the item's
        // paramA colour and paramB.
        label->Setup(QImage(), Qt::white, 12);
        Place(nullptr, label);
        return;
    }
    const QPixmap background = Image(*item);
    label->Setup(background.toImage(), ColourRef(item->paramA), item->paramB);
    Place(item, label);
}

void CSkin::ComboBox(int id, CSkinComboBox* combo, int controlId, int style) const
{
    const SkinItem* item = m_set.Find(id);
    if (!item) {
        // Without an item the box is a drop-down list, unsorted, and hidden.
        combo->Setup(controlId, true, false);
        Place(nullptr, combo);
        return;
    }
    // In style 0, paramB == 1 makes a drop-down list and paramC == 1 sorts it. Otherwise the bits
    // decide: style 6 (kComboDropDownList | kComboSorted) gives a sorted list, and style 1 gives
    // an editable unsorted box.
    if (style == 0)
        combo->Setup(controlId, item->paramB == 1, item->paramC == 1);
    else
        combo->Setup(controlId, (style & kComboDropDownList) != 0, (style & kComboSorted) != 0);
    Place(item, combo);
}

bool CSkin::PictureBox(int id, CPictureBox* box, const QString& filePath) const
{
    const SkinItem* item = m_set.Find(id);
    // A visible value other than 1, such as 0 or 2, hides the box without loading the file. A
    // nonzero paramB makes it clickable.
    if (!item || item->visible != 1) {
        Place(nullptr, box);
        return false;
    }
    box->Setup(filePath, item->paramB != 0);
    Place(item, box);
    return true;
}

void CSkin::TwoImage(int id1, int id2, CSkinTwoImageControl* control, int controlId) const
{
    const SkinItem* first = m_set.Find(id1);
    const SkinItem* second = m_set.Find(id2);
    // The id is set even when the control ends up hidden.
    control->SetControlId(controlId);
    if (!first || !second) {
        Place(nullptr, control);
        return;
    }
    // paramB packs two numbers: 1205 gives high 12 and low 5. The control takes the first item's
    // rectangle.
    control->SetSkinImages(Image(*first), Image(*second), first->paramB / 100, first->paramB % 100);
    Place(first, control);
}

void CSkin::ThreeImage(int id1, int id2, int id3, CSkinThreeImageControl* control) const
{
    const SkinItem* first = m_set.Find(id1);
    const SkinItem* second = m_set.Find(id2);
    if (!first || !second) {
        Place(nullptr, control);
        return;
    }
    // The third item is only used when the second item's paramB is 1. In that case it must exist,
    // or the whole control is hidden.
    const SkinItem* third = second->paramB == 1 ? m_set.Find(id3) : nullptr;
    if (second->paramB == 1 && !third) {
        Place(nullptr, control);
        return;
    }
    control->SetSkinImages(Image(*first), Image(*second), first->paramB, second->paramC, ItemRect(*first).size(),
                           ItemRect(*second).size());
    // Place uses this copy, with its bottom moved down by the third item's height: a bottom of 40
    // becomes 50 for a 10-pixel third picture.
    SkinItem placed = *first;
    if (third) {
        control->SetThirdImage(Image(*third), third->Height());
        placed.bottom += third->Height();
    }
    Place(&placed, control);
}

} // namespace orvel
