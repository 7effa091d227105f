#pragma once
// A box that shows a picture file at its own size in its top-left corner on
// grey (the logo). Without the file it says "File not found.". A clickable
// box reports left clicks.

#include <QImage>
#include <QWidget>

namespace orvel {

class CPictureBox : public QWidget {
    Q_OBJECT
public:
    explicit CPictureBox(QWidget* parent = nullptr);

    // Loads the picture file (a null picture when it cannot be read).
    void Setup(const QString& filePath, bool clickable);

    bool IsClickable() const { return m_clickable; }
    bool HasPicture() const { return !m_picture.isNull(); }

signals:
    void Clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    bool m_clickable = false;
};

} // namespace orvel
