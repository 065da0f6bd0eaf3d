/*
 * Builds one-line texts with their line boxes, at natural or fitted width, and later moves the box
 * into a row and paints it; since the box is measured on creation, placing a text only shifts it.
 */
#include "PlacedText.h"

#include "Paint.h"

#include <QPainter>
#include <algorithm>

PlacedText PlacedText::natural(const QString& text, const QFont& font, const QColor& color)
{
    return PlacedText{text, font, color, QRectF(0, 0, Paint::textWidth(text, font), Paint::lineHeight(font))};
}

PlacedText PlacedText::fitted(const QString& text, const QFont& font, const QColor& color, double width,
                              double minimumScale)
{
    width = std::max(0.0, width);
    const Paint::FittedLine line = Paint::fitLine(text, font, width, minimumScale);
    PlacedText placed = natural(line.text, line.font, color);
    // Caps the box at the offered width, so placeTrailing() cannot start the text left of that
    // space.
    placed.rect.setWidth(std::min(placed.rect.width(), width));
    return placed;
}

void PlacedText::placeLeading(double left, double middle)
{
    rect.moveTopLeft(QPointF(left, middle - rect.height() / 2));
}

void PlacedText::placeTrailing(double right, double middle)
{
    rect.moveTopLeft(QPointF(right - rect.width(), middle - rect.height() / 2));
}

void PlacedText::draw(QPainter& painter) const
{
    if (!text.isEmpty())
        Paint::drawLine(painter, rect.left(), rect.top(), text, font, color);
}
