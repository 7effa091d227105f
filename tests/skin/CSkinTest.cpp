// The skin operations that put items on screen, on a hand-made set: what each
// makes of its item, and its result when the item is missing.

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "skin/CPictureBox.h"
#include "skin/CResourceDir.h"
#include "skin/CSkin.h"
#include "skin/CSkinButton.h"
#include "skin/CSkinComboBox.h"
#include "skin/CSkinImageControls.h"
#include "skin/CSkinLabel.h"
#include "tests/common/SkinFixture.h"
#include "tests/common/TempDir.h"

namespace orvel {
namespace {

using test::Item;
using test::PointItem;
using test::Solid;

// The picture for button 1 is split into thirds, one for each state: normal, lit and disabled.
constexpr std::uint32_t kNormal = 0xff203040, kLit = 0xff2f8ff0, kDisabled = 0xff101010;

// Set "Data99" in a data folder of its own:
//  1 button 40 x 20 with a three-state picture   2 button without picture
//  3 window, hidden                               4 button with a diamond outline
//  5 label (colour 0x00332211, font 17)           6 combo, list, sorted   7 combo, editable
//  8 picture box, clickable                       9 picture box, visible flag 2
// 10 picture box, not clickable                  11/12 two-image (field 10 = 1234)
// 13/14/15 three-image with a third picture      16/17 three-image, third missing
// 20 picture 30 x 10                              30..31 outline points
class SkinOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::ContainerMaker c;
        // Item arguments are the id, the kind, and then left, top, right and bottom, so this
        // button is 40 by 20 at (10, 5), the width of one third of its picture.
        SkinItem button = Item(1, 3, 10, 5, 50, 25);
        std::vector<std::uint32_t> states(120 * 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 120; ++x)
                states[static_cast<std::size_t>(y * 120 + x)] = x < 40 ? kNormal : x < 80 ? kLit : kDisabled;
        c.AddTo(button, 120, 20, 24, states);
        SkinItem plain = Item(2, 3, 0, 30, 60, 50);
        SkinItem window = Item(3, 2, 5, 5, 105, 55);
        // A visible flag of zero keeps the window hidden even after its owner is shown.
        window.visible = 0;
        SkinItem diamond = Item(4, 3, 0, 0, 40, 40);
        diamond.paramB = 4;
        // Four points starting at item 30: (20, 0), (40, 20), (20, 40) and (0, 20) form the
        // diamond.
        diamond.paramC = 30;
        SkinItem label = Item(5, 4, 60, 0, 100, 20);
        // The colour value is read with its low byte as red, so 0x00332211 becomes red 0x11, green
        // 0x22 and blue 0x33.
        label.paramA = 0x00332211;
        label.paramB = 17;
        c.AddTo(label, 40, 20, 24, Solid(40, 20, 0xff000000));
        SkinItem list = Item(6, 5, 0, 60, 80, 80);
        list.paramB = 1;
        list.paramC = 1;
        SkinItem editable = Item(7, 5, 0, 90, 80, 110);
        SkinItem box = Item(8, 6, 0, 0, 50, 30);
        box.paramB = 1;
        SkinItem box2 = Item(9, 6, 0, 0, 50, 30);
        box2.visible = 2;
        SkinItem box3 = Item(10, 6, 0, 0, 50, 30);
        SkinItem track = Item(11, 7, 5, 5, 25, 95);
        // The two-image control splits 1234 into 12 and 34.
        track.paramB = 1234;
        c.AddTo(track, 20, 90, 24, Solid(20, 90, 0xff111111));
        SkinItem knob = Item(12, 7, 5, 5, 25, 15);
        c.AddTo(knob, 20, 10, 24, Solid(20, 10, 0xffeeeeee));
        SkinItem bar = Item(13, 7, 10, 100, 209, 116);
        // The bar's paramB and the thumb's paramC become the three-image control's first value
        // (24) and second value (77).
        bar.paramB = 24;
        c.AddTo(bar, 199, 16, 24, Solid(199, 16, 0xff222222));
        SkinItem thumb = Item(14, 7, 10, 100, 19, 116);
        thumb.paramB = 1;
        thumb.paramC = 77;
        c.AddTo(thumb, 9, 16, 24, Solid(9, 16, 0xff2f8ff0));
        SkinItem strip = Item(15, 7, 10, 116, 209, 126);
        c.AddTo(strip, 199, 10, 24, Solid(199, 10, 0xff050505));
        SkinItem lonelyBar = Item(16, 7, 0, 0, 100, 10);
        SkinItem lonelyThumb = Item(17, 7, 0, 0, 5, 10);
        lonelyThumb.paramB = 1;
        SkinItem picture = Item(20, 1, 3, 4, 33, 14);
        c.AddTo(picture, 30, 10, 32, Solid(30, 10, 0xff445566));
        const std::vector<SkinItem> items = {button, plain,  window, diamond, label,      list,
                                             editable, box,  box2,   box3,    track,      knob,
                                             bar,    thumb, strip,  lonelyBar, lonelyThumb, picture,
                                             PointItem(30, 20, 0, 40, 20, true, 31), PointItem(31, 20, 40, 0, 20, true, -1)};
        test::WriteSkinSet(m_dir.Path(), "Data99", items, c);
        m_old = CResourceDir::Get();
        // The resource folder must point at the set before Load, and TearDown restores the
        // previous folder.
        CResourceDir::Set(m_dir.Str());
        ASSERT_TRUE(m_skin.Load(QStringLiteral("Data99"), &m_owner));
        m_owner.resize(300, 200);
        // The owner is shown so that each control's visibility reflects its item's flag.
        m_owner.show();
    }
    void TearDown() override { CResourceDir::Set(m_old); }

    test::TempDir m_dir;
    std::string m_old;
    QWidget m_owner;
    CSkin m_skin;
};

// Reads one pixel from a fresh rendering of the widget.
QRgb PixelOf(QWidget& w, int x, int y) { return w.grab().toImage().pixel(x, y); }

TEST_F(SkinOperations, ButtonWithPictureDrawsEachStateFromItsThird)
{
    auto* b = new CSkinButton;
    m_skin.Button(1, QStringLiteral("Play"), false, false, b, 131);
    EXPECT_EQ(b->parentWidget(), &m_owner);
    EXPECT_EQ(b->geometry(), QRect(10, 5, 40, 20));
    EXPECT_TRUE(b->HasBitmap());
    EXPECT_EQ(b->ControlId(), 131);
    EXPECT_EQ(PixelOf(*b, 20, 10), kNormal);
    b->SetLit(true);
    // Lit draws from the middle third of the picture.
    EXPECT_EQ(PixelOf(*b, 20, 10), kLit);
    b->setEnabled(false);
    // Disabled draws the last third even though the button is still lit, so disabled takes
    // priority.
    EXPECT_EQ(PixelOf(*b, 20, 10), kDisabled);
}

TEST_F(SkinOperations, ButtonWithoutPictureDrawsItsCaptionOnAPlainFace)
{
    auto* b = new CSkinButton;
    // The two true arguments make the button a toggle and repeating.
    m_skin.Button(2, QStringLiteral("Exit"), true, true, b, 130);
    EXPECT_FALSE(b->HasBitmap());
    EXPECT_TRUE(b->IsToggle());
    EXPECT_TRUE(b->IsRepeat());
    EXPECT_EQ(PixelOf(*b, 3, 3), qRgb(212, 208, 200));
    const QImage face = b->grab().toImage();
    int dark = 0;
    for (int y = 1; y < face.height() - 1; ++y)
        for (int x = 1; x < face.width() - 1; ++x)
            dark += qGray(face.pixel(x, y)) < 100;
    // Counting dark pixels inside the border shows that some caption was drawn, without relying on
    // a font.
    EXPECT_GT(dark, 10) << "the caption is drawn";
}

TEST_F(SkinOperations, MissingItemsMakeHiddenControlsWithEmptyRectangles)
{
    auto* b = new CSkinButton;
    m_skin.Button(55, QStringLiteral("Gone"), false, false, b, 9);
    auto* w = new QWidget;
    m_skin.ChildWindow(56, w);
    auto* l = new CSkinLabel;
    m_skin.TextLabel(57, l);
    auto* c = new CSkinComboBox;
    m_skin.ComboBox(58, c, 1, 0);
    auto* two = new CSkinTwoImageControl;
    // One missing id is enough: here the second item is absent, and in the three-image case it is
    // the first.
    m_skin.TwoImage(11, 59, two, 1001);
    auto* three = new CSkinThreeImageControl;
    m_skin.ThreeImage(60, 14, 15, three);
    m_owner.show();
    for (QWidget* control : std::initializer_list<QWidget*>{b, w, l, c, two, three}) {
        EXPECT_EQ(control->parentWidget(), &m_owner);
        EXPECT_TRUE(control->geometry().isEmpty());
        // A missing item still makes a control parented to the owner, but with an empty rectangle,
        // and it stays hidden even after the owner is shown.
        EXPECT_FALSE(control->isVisible());
    }
    EXPECT_FALSE(b->HasBitmap());
    EXPECT_FALSE(l->HasImage());
    const SkinPicture none = m_skin.Picture(61);
    EXPECT_TRUE(none.bitmap.isNull());
    EXPECT_EQ(none.width, 0);
    EXPECT_TRUE(none.rect.isNull());
}

TEST_F(SkinOperations, ChildWindowTakesRectangleAndVisibleFlag)
{
    auto* w = new QWidget;
    m_skin.ChildWindow(3, w);
    m_owner.show();
    // The item's corners (5, 5) to (105, 55) become a 100 by 50 geometry.
    EXPECT_EQ(w->geometry(), QRect(5, 5, 100, 50));
    EXPECT_FALSE(w->isVisible());
}

TEST_F(SkinOperations, OutlineOfFourPointsMasksTheButtonToADiamond)
{
    auto* b = new CSkinButton;
    m_skin.Button(4, QString(), false, false, b, 1);
    const QRegion mask = b->mask();
    ASSERT_FALSE(mask.isEmpty());
    EXPECT_TRUE(mask.contains(QPoint(20, 20)));
    EXPECT_FALSE(mask.contains(QPoint(1, 1)));
    // The mask holds the diamond's centre but not the corners of the 40 by 40 square.
    EXPECT_FALSE(mask.contains(QPoint(38, 38)));
    auto* w = new QWidget;
    m_skin.ChildWindow(2, w);   // two-field item without an outline
    // Item 2 has no outline, so the window gets no mask and stays rectangular.
    EXPECT_TRUE(w->mask().isEmpty());
}

TEST_F(SkinOperations, PictureHasItsImageSizeAndItemRectangle)
{
    const SkinPicture p = m_skin.Picture(20);
    ASSERT_FALSE(p.bitmap.isNull());
    EXPECT_EQ(p.width, 30);
    EXPECT_EQ(p.height, 10);
    // The size comes from the image, and the rectangle comes from the item's corners (3, 4) to
    // (33, 14).
    EXPECT_EQ(p.rect, QRect(3, 4, 30, 10));
    EXPECT_EQ(p.bitmap.toImage().pixel(5, 5), 0xff445566u);
}

TEST_F(SkinOperations, TextLabelTakesColourReferenceAndFontHeight)
{
    auto* l = new CSkinLabel;
    m_skin.TextLabel(5, l);
    EXPECT_TRUE(l->HasImage());
    EXPECT_EQ(l->TextColour(), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(l->FontHeight(), 17);
    l->SetText(QStringLiteral("88"));
    const QImage drawn = l->Compose();
    int lit = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            lit += drawn.pixel(x, y) != 0xff000000u;
    // Counting non-black pixels shows the text was drawn over the label's all-black picture.
    EXPECT_GT(lit, 20) << "the text is drawn on the background";
}

TEST_F(SkinOperations, ComboBoxKindComesFromTheItemOrTheCaller)
{
    auto* list = new CSkinComboBox;
    // A last argument of 0 takes the kind from the item; item 6 gives a sorted drop-down list.
    m_skin.ComboBox(6, list, 1916, 0);
    EXPECT_FALSE(list->isEditable());
    EXPECT_TRUE(list->IsSorted());
    list->AddString(QStringLiteral("x 3"));
    list->AddString(QStringLiteral("x 1"));
    list->AddString(QStringLiteral("x 2"));
    // Sorted insertion puts "x 1" first, whatever order the strings were added in.
    EXPECT_EQ(list->itemText(0), QStringLiteral("x 1"));
    EXPECT_EQ(list->itemText(2), QStringLiteral("x 3"));
    auto* editable = new CSkinComboBox;
    m_skin.ComboBox(7, editable, 1, 0);
    EXPECT_TRUE(editable->isEditable());
    EXPECT_FALSE(editable->IsSorted());
    auto* given = new CSkinComboBox;
    // A kind given by the caller overrides item 7's editable kind.
    m_skin.ComboBox(7, given, 1, kComboDropDownList);
    EXPECT_FALSE(given->isEditable());
    EXPECT_EQ(given->ControlId(), 1);
}

TEST_F(SkinOperations, PictureBoxExistsOnlyForVisibleFlagOne)
{
    const QString missing = QString::fromStdString((m_dir / "nothing.bmp").string());
    auto* box = new CPictureBox;
    EXPECT_TRUE(m_skin.PictureBox(8, box, missing));
    EXPECT_TRUE(box->IsClickable());
    EXPECT_FALSE(box->HasPicture());
    auto* other = new CPictureBox;
    // Item 9's visible flag is 2, so the box is not made: the call returns false and leaves the
    // geometry empty.
    EXPECT_FALSE(m_skin.PictureBox(9, other, missing));
    EXPECT_TRUE(other->geometry().isEmpty());
    m_owner.show();
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(other->isVisible());
    // Without its file: grey with "File not found." written at the top left.
    const QImage drawn = box->grab().toImage();
    // Without its file, the bottom right pixel stays grey; the text is drawn within the top 16
    // rows.
    EXPECT_EQ(drawn.pixel(drawn.width() - 1, drawn.height() - 1), qRgb(128, 128, 128));
    int ink = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < drawn.width(); ++x)
            ink += drawn.pixel(x, y) != qRgb(128, 128, 128);
    EXPECT_GT(ink, 20);
}

TEST_F(SkinOperations, PictureBoxClicksOnlyWhenItsItemSaysSo)
{
    // The container file is used only as a path that exists; whether a click registers depends on
    // the item alone.
    const QString logo = QString::fromStdString((m_dir / "rsc" / "Data99.chk").string());
    auto* clickable = new CPictureBox;
    m_skin.PictureBox(8, clickable, logo);
    auto* still = new CPictureBox;
    m_skin.PictureBox(10, still, logo);
    // Item 8 has paramB set to 1, and item 10 leaves it unset.
    QSignalSpy clicks(clickable, &CPictureBox::Clicked), none(still, &CPictureBox::Clicked);
    QTest::mouseClick(clickable, Qt::LeftButton);
    QTest::mouseClick(still, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_EQ(none.count(), 0);
}

TEST_F(SkinOperations, TwoImageSplitsTheFirstItemsField10)
{
    auto* slider = new CSkinTwoImageControl;
    m_skin.TwoImage(11, 12, slider, 1001);
    EXPECT_EQ(slider->High(), 12);
    EXPECT_EQ(slider->Low(), 34);
    EXPECT_EQ(slider->ControlId(), 1001);
    // The geometry comes from the first item; each image keeps its own height, 90 and 10.
    EXPECT_EQ(slider->geometry(), QRect(5, 5, 20, 90));
    EXPECT_EQ(slider->FirstImage().height(), 90);
    EXPECT_EQ(slider->SecondImage().height(), 10);
}

TEST_F(SkinOperations, ThreeImageGrowsByTheThirdPicture)
{
    auto* bar = new CSkinThreeImageControl;
    m_skin.ThreeImage(13, 14, 15, bar);
    // The bar item is 199 by 16, and the third picture adds 10 rows, so the control is 26 high.
    EXPECT_EQ(bar->geometry(), QRect(10, 100, 199, 26));
    EXPECT_EQ(bar->FirstValue(), 24);
    EXPECT_EQ(bar->SecondValue(), 77);
    EXPECT_EQ(bar->FirstSize(), QSize(199, 16));
    EXPECT_EQ(bar->SecondSize(), QSize(9, 16));
    EXPECT_EQ(bar->ThirdHeight(), 10);
    EXPECT_FALSE(bar->ThirdImage().isNull());
}

TEST_F(SkinOperations, ThreeImageWhoseThirdItemIsMissingIsNotMade)
{
    auto* bar = new CSkinThreeImageControl;
    // Id 18 is not in the set, so the control is neither placed nor shown, even though items 16
    // and 17 exist.
    m_skin.ThreeImage(16, 17, 18, bar);
    EXPECT_TRUE(bar->geometry().isEmpty());
    EXPECT_FALSE(bar->isVisibleTo(&m_owner));
}

} // namespace
} // namespace orvel
