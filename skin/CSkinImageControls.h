#pragma once
// The controls the skin builds from two or three items (the volume slider,
// the play panel's day bar): the skin hands them their pictures and the
// numbers its items carry, and places them. Until a panel's own control
// draws them otherwise, they show their pictures at rest: the second one at
// the start of the first.

#include <QPixmap>
#include <QSize>
#include <QWidget>

namespace orvel {

// Two pictures (a track and a knob) and the pair of numbers packed into the
// first item's field 10 (value / 100 and value % 100).
class CSkinTwoImageControl : public QWidget {
    Q_OBJECT
public:
    explicit CSkinTwoImageControl(QWidget* parent = nullptr) : QWidget(parent) {}

    void SetSkinImages(const QPixmap& first, const QPixmap& second, int high, int low)
    {
        m_first = first;
        m_second = second;
        m_high = high;
        m_low = low;
        update();
    }
    void SetControlId(int id) { m_controlId = id; }

    const QPixmap& FirstImage() const { return m_first; }
    const QPixmap& SecondImage() const { return m_second; }
    int High() const { return m_high; }
    int Low() const { return m_low; }
    int ControlId() const { return m_controlId; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_first;
    QPixmap m_second;
    int m_high = 0;
    int m_low = 0;
    int m_controlId = 0;
};

// Two pictures with the sizes of their items' rectangles and a value of each
// item, and an optional third picture below the first one (its height makes
// the control that much taller).
class CSkinThreeImageControl : public QWidget {
    Q_OBJECT
public:
    explicit CSkinThreeImageControl(QWidget* parent = nullptr) : QWidget(parent) {}

    void SetSkinImages(const QPixmap& first, const QPixmap& second, int firstValue, int secondValue,
                       const QSize& firstSize, const QSize& secondSize)
    {
        m_first = first;
        m_second = second;
        m_firstValue = firstValue;
        m_secondValue = secondValue;
        m_firstSize = firstSize;
        m_secondSize = secondSize;
        update();
    }
    void SetThirdImage(const QPixmap& third, int height)
    {
        m_third = third;
        m_thirdHeight = height;
        update();
    }

    const QPixmap& FirstImage() const { return m_first; }
    const QPixmap& SecondImage() const { return m_second; }
    const QPixmap& ThirdImage() const { return m_third; }
    int FirstValue() const { return m_firstValue; }
    int SecondValue() const { return m_secondValue; }
    QSize FirstSize() const { return m_firstSize; }
    QSize SecondSize() const { return m_secondSize; }
    int ThirdHeight() const { return m_thirdHeight; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_first;
    QPixmap m_second;
    QPixmap m_third;
    int m_firstValue = 0;
    int m_secondValue = 0;
    QSize m_firstSize;
    QSize m_secondSize;
    int m_thirdHeight = 0;
};

} // namespace orvel
