/*
 * Builds one dark palette from fixed colours and puts it on widgets together with a shared Fusion
 * style, or on tool tips alone. apply() works on the widget tree as it stands: the style is set on
 * each existing descendant, while the palette is set at the top and left to Qt to pass down.
 */
#include "DarkPalette.h"

#include <QApplication>
#include <QPointer>
#include <QStyle>
#include <QStyleFactory>
#include <QToolTip>
#include <QWidget>

namespace DarkPalette {

namespace {

// The card's colours (the palette of the views lives above this layer).
const QColor& text()
{
    static const QColor c = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.96f);
    return c;
}

const QColor& dimmedText()
{
    static const QColor c = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.34f);
    return c;
}

const QColor& accent()
{
    static const QColor c = QColor::fromRgbF(0.34f, 0.92f, 0.60f, 1.0f);
    return c;
}

} // namespace

QPalette palette()
{
    const QColor window = QColor::fromRgbF(0.055f, 0.075f, 0.065f, 1.0f);
    const QColor button(0x2B, 0x31, 0x2E);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text());
    p.setColor(QPalette::Base, QColor(0x16, 0x1C, 0x19));
    p.setColor(QPalette::AlternateBase, QColor(0x1C, 0x22, 0x1F));
    p.setColor(QPalette::Text, text());
    p.setColor(QPalette::PlaceholderText, dimmedText());
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text());
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Highlight, accent());
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::ToolTipBase, QColor(0x25, 0x2B, 0x28));
    p.setColor(QPalette::ToolTipText, text());
    // The bevel shades derive from the button colour: its brightest channel, 0x31 or 49, becomes
    // about 64 at lighter(130) and about 33 at darker(150).
    p.setColor(QPalette::Light, button.lighter(130));
    p.setColor(QPalette::Midlight, button.lighter(115));
    p.setColor(QPalette::Mid, button.darker(120));
    p.setColor(QPalette::Dark, button.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    // setColor() without a group fills every group, so the disabled colours must come after the
    // calls above or be overwritten.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimmedText());
    p.setColor(QPalette::Disabled, QPalette::Button, window.lighter(120));
    return p;
}

namespace {

// One Fusion style for every dark widget, made on first use and kept by the application (a
// widget does not own the style it is given).
QStyle* fusionStyle()
{
    // The style dies with the application that owns it; the QPointer then reads null instead of
    // dangling.
    static QPointer<QStyle> style;
    if (!style && qApp) {
        style = QStyleFactory::create(QStringLiteral("Fusion"));
        if (style)
            style->setParent(qApp);
    }
    return style;
}

} // namespace

void apply(QWidget* widget)
{
    if (!widget)
        return;
    if (QStyle* fusion = fusionStyle()) {
        widget->setStyle(fusion);
        // Qt does not hand a widget's style down to its children, so each gets it here; children
        // added later need another call.
        for (QWidget* child : widget->findChildren<QWidget*>())
            child->setStyle(fusion);
    }
    widget->setPalette(palette());
}

void applyToToolTips()
{
    QToolTip::setPalette(palette());
}

} // namespace DarkPalette
