#pragma once
// A progress bar that writes its text and the percentage across the bar: the
// part over the filled bar in the window colour, the part over the empty rest
// in the highlight colour ("Save BMP/JPG File...  33%").

#include <QWidget>

namespace orvel {

class CTextProgress : public QWidget {
    Q_OBJECT
public:
    explicit CTextProgress(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    void SetStep(int step) { m_step = step; }
    void SetPos(int pos);
    void StepIt() { SetPos(m_pos + m_step); }
    // Repaints when the text changes.
    void SetWindowText(const QString& text);
    void SetShowPercent(bool on);

    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    int Pos() const { return m_pos; }
    const QString& Text() const { return m_text; }
    // The text drawn across the bar; empty while the range is empty.
    QString DisplayText() const;
    // The filled share, 0 to 1 (0 while the range is empty).
    double Fraction() const;

    QSize sizeHint() const override { return {300, 22}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_lower = 0;
    int m_upper = 100;
    int m_pos = 0;
    int m_step = 1;
    QString m_text;
    bool m_showPercent = true;
};

} // namespace orvel
