#include "app/CViewerLook.h"

#include <QApplication>
#include <QFont>
#include <QPalette>
#include <QProxyStyle>
#include <QStyleFactory>

namespace orvel {

namespace {

// Fusion with plain dialog buttons: the desktop's stock icons on Yes and No
// do not belong to the skin.
class PlainDialogButtons : public QProxyStyle {
public:
    PlainDialogButtons() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

void CViewerLook::Apply(QApplication& app)
{
    // "Fixsys" (labels, number displays) is a bold monospace face here,
    // "Arial" Liberation Sans; Korean, Chinese and Japanese come from the
    // system's CJK face by fallback, loaded only when such a text is drawn.
    QFont::insertSubstitution(QStringLiteral("Fixsys"), QStringLiteral("DejaVu Sans Mono"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(13);
    app.setFont(font);
    app.setStyle(new PlainDialogButtons);

    QPalette p;
    const QColor window(0x12, 0x15, 0x19), panel(0x1b, 0x1f, 0x25), raised(0x26, 0x2b, 0x33);
    const QColor border(0x32, 0x38, 0x43), text(0xe6, 0xe9, 0xee), muted(0x8b, 0x94, 0x9e);
    const QColor accent(0x2f, 0x8f, 0xf0), base(0x0b, 0x0d, 0x10);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, panel);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, raised);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::Highlight, accent);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, raised);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Mid, border);
    p.setColor(QPalette::Dark, base);
    p.setColor(QPalette::Light, border);
    p.setColor(QPalette::PlaceholderText, muted);
    p.setColor(QPalette::Disabled, QPalette::Text, muted);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, muted);
    p.setColor(QPalette::Disabled, QPalette::WindowText, muted);
    app.setPalette(p);

}

} // namespace orvel
