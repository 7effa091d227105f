#pragma once
// A text label of the skin (clock, number displays, levels): its picture is
// the background, the text is drawn centred on it in the bold "Fixsys" face
// of the item's font height and colour, and the whole is stretched to the
// label's size.

#include <QColor>
#include <QImage>
#include <QWidget>

namespace orvel {

class CSkinLabel : public QWidget {
    Q_OBJECT
public:
    explicit CSkinLabel(QWidget* parent = nullptr);

    // The state the skin gives the label; a null background marks a label
    // without an image.
    void Setup(const QImage& background, const QColor& textColour, int fontHeight);

    // Sets the text and redraws at once.
    void SetText(const QString& text);
    const QString& Text() const { return m_text; }
    bool HasImage() const { return !m_background.isNull(); }
    const QColor& TextColour() const { return m_colour; }
    int FontHeight() const { return m_fontHeight; }

    // The label's picture with the text on it, at the background's size.
    QImage Compose() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_background;
    QColor m_colour{Qt::white};
    int m_fontHeight = 12;
    QString m_text;
};

// The face the text labels ask for; the program maps it to a bold monospace.
inline constexpr char kLabelFontFamily[] = "Fixsys";

} // namespace orvel
