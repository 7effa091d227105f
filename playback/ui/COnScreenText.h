#pragma once
// The text over a video picture: the camera name at the top left, the event
// label of the recording at the top right and the picture's time stamp at
// the bottom right, each with a one-pixel black outline so it reads on any
// picture; and the thin border around the window.

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>

class QPainter;
class QSize;

namespace orvel {

// The colour of a flags byte's label (its text: EventLabel); invalid for a
// combination that has no label.
QColor EventLabelColour(std::uint8_t eventFlags);

// "2005/03/07, 08:09:05.04": local time, hundredths of the milliseconds.
QString TimeStampText(std::int32_t time, std::uint16_t milliseconds);

// What a window writes over its picture.
struct OnScreenText {
    QString cameraName;
    std::uint8_t eventFlags = 0;
    std::int32_t time = 0;        // 0: no time stamp
    std::uint16_t milliseconds = 0;
    int border = -1;              // 0 yellow, 1 cyan, else white
    bool visible = true;          // laid out in the current layout
    bool textOn = true;           // the on-screen-text switch
    bool timeStampOn = true;      // the time-stamp switch
    bool hasPicture = false;      // a picture was shown since the window was made
};

class COnScreenText {
public:
    // Fonts: the labels' face and the bold time-stamp face (Arial 16 bold).
    static QFont LabelFont();
    static QFont TimeStampFont();

    // Draws border, labels and time stamp over a client area of that size;
    // the time stamp's top lies timeStampGap pixels above the bottom.
    static void Draw(QPainter& painter, const QSize& client, const OnScreenText& text, int timeStampGap = 15);

    // Text with its outline: black at the eight neighbours, then the colour.
    // Anchored at its top left, or at its top right when alignRight.
    static void DrawOutlined(QPainter& painter, int x, int y, bool alignRight, const QString& text,
                             const QColor& colour);
};

} // namespace orvel
