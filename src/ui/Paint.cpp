/*
 * Helpers for colours, shapes and single lines of text that views use both to measure and to draw.
 * The fitting functions build on textWidth() and elided(): fitLine() shrinks the font before it
 * cuts, while cutLine() and wrapped() keep the font and only cut. Nothing is kept between calls
 * except the widths in emojiWidth(), which threads share under a mutex.
 */
#include "Paint.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace Paint {

QColor withOpacity(const QColor& color, double opacity)
{
    QColor c = color;
    c.setAlphaF(float(std::clamp(color.alphaF() * opacity, 0.0, 1.0)));
    return c;
}

QColor white(double opacity)
{
    return QColor::fromRgbF(1.0f, 1.0f, 1.0f, float(std::clamp(opacity, 0.0, 1.0)));
}

QColor black(double opacity)
{
    return QColor::fromRgbF(0.0f, 0.0f, 0.0f, float(std::clamp(opacity, 0.0, 1.0)));
}

QPainterPath roundedRect(const QRectF& rect, double radius)
{
    QPainterPath path;
    // The outer maximum keeps the radius from going below zero for a negative radius or side. A 76
    // by 48 rectangle asked for radius 40 gets 24.
    const double r = std::max(0.0, std::min(radius, std::min(rect.width(), rect.height()) / 2));
    path.addRoundedRect(rect, r, r);
    return path;
}

QPainterPath capsule(const QRectF& rect)
{
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

QRectF strokeInside(const QRectF& rect, double width)
{
    // A pen is centred on the path it follows, so moving each edge in by half its width keeps the
    // stroke within the rectangle: a stroke of 2 on a width of 100 follows a path 98 wide.
    const double half = width / 2;
    return rect.adjusted(half, half, -half, -half);
}

double textWidth(const QString& text, const QFont& font)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

double emojiWidth(const QString& emoji, const QFont& font)
{
    // Without a value: being measured by another thread.
    static std::mutex mutex;
    static std::condition_variable measured;
    static QHash<QString, std::optional<double>> widths;
    const QString key = font.families().join(QLatin1Char(',')) + QLatin1Char('\n') + font.toString() +
                        QLatin1Char('\n') + emoji;
    std::unique_lock lock(mutex);
    // Looked up again after every wait: a wake-up may be for another badge, and an insert
    // meanwhile may have invalidated the iterator.
    for (auto found = widths.constFind(key); found != widths.constEnd(); found = widths.constFind(key)) {
        if (*found)
            return **found;
        measured.wait(lock);
    }
    // The empty entry must be in place before the lock is released; it is what makes a second
    // thread wait instead of measuring too. Measuring without the lock lets other badges be looked
    // up meanwhile.
    widths.insert(key, std::nullopt);
    lock.unlock();
    const double width = textWidth(emoji, font);
    lock.lock();
    widths.insert(key, width);
    // Threads waiting for different badges share this one condition, so all are woken and each
    // checks its own key.
    measured.notify_all();
    return width;
}

FittedLine fitLine(const QString& text, const QFont& font, double width, double minimumScale)
{
    FittedLine line{text, font};
    const double needed = textWidth(text, font);
    // An empty text returns here, which also keeps the division by `needed` below away from zero.
    if (needed <= width || needed <= 0)
        return line;
    if (minimumScale < 1.0) {
        // Absolute letter spacing does not follow the point size, so it is scaled by hand. The
        // font must be sized in points, since pointSizeF() is -1 for one sized in pixels.
        const auto scaled = [&](double scale) {
            QFont f = font;
            f.setPointSizeF(font.pointSizeF() * scale);
            if (font.letterSpacingType() == QFont::AbsoluteSpacing && font.letterSpacing() != 0)
                f.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() * scale);
            return f;
        };
        // Widths do not shrink exactly in proportion to the size; a few corrections settle it.
        double scale = std::max(minimumScale, width / needed);
        line.font = scaled(scale);
        // With width 100 and a text of 125 the scale starts at 0.8; if that still measures 102,
        // the next is 0.8 * 100 / 102 * 0.999, about 0.784. The factor 0.999 aims slightly under
        // the width.
        for (int i = 0; i < 4 && scale > minimumScale; ++i) {
            const double now = textWidth(text, line.font);
            if (now <= width)
                break;
            scale = std::max(minimumScale, scale * width / now * 0.999);
            line.font = scaled(scale);
        }
    }
    // Reached still too wide when the minimum scale or the last correction was not enough; the cut
    // uses the shrunk font.
    if (textWidth(line.text, line.font) > width)
        line.text = elided(text, line.font, width);
    return line;
}

QString elided(const QString& text, const QFont& font, double width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, width);
}

CutLine cutLine(const QString& text, const QFont& font, double width)
{
    width = std::max(0.0, width);
    CutLine line{text, textWidth(text, font)};
    if (line.width > width) {
        line.text = elided(text, font, width);
        // Never reported wider than the room, whatever the cut text measures.
        line.width = std::min(textWidth(line.text, font), width);
    }
    return line;
}

QStringList wrapped(const QString& text, const QFont& font, double width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || maxLines <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width decides where the line breaks, so it must be set before textLength() is read.
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes the rest of the text and is cut.
            lines << elided(text.mid(line.textStart()), font, width);
            break;
        }
        // Trimmed because a line broken at a space keeps that space in its range.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

double lineHeight(const QFont& font)
{
    const QFontMetricsF metrics(font);
    return metrics.ascent() + metrics.descent();
}

void drawLine(QPainter& painter, double x, double top, const QString& text, const QFont& font,
              const QColor& color)
{
    painter.setFont(font);
    painter.setPen(color);
    // drawText() takes the baseline, so the ascent is added to the top: top 10 with an ascent of 9
    // draws at 19.
    painter.drawText(QPointF(x, top + QFontMetricsF(font).ascent()), text);
}

} // namespace Paint
