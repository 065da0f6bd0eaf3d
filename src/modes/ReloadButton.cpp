/*
 * Paints a symbol as a flat button of fixed size and leaves click handling to QAbstractButton.
 */
#include "ReloadButton.h"

#include "platform/Symbols.h"
#include "ui/Theme.h"

#include <QPainter>
#include <cmath>

ReloadButton::ReloadButton(QWidget* parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("reloadButton"));
    setProperty("symbol", QStringLiteral("arrow.clockwise"));
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ReloadButton::sizeHint() const
{
    // Rounded up, so the square is not smaller than the scaled symbol.
    const int edge = int(std::ceil(kSymbolSize * Symbols::kSizeFactor));
    return {edge, edge};
}

void ReloadButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Symbols::paint(painter, QRectF(rect()), QStringLiteral("arrow.clockwise"), kSymbolSize,
                   Theme::textTertiary());
}
