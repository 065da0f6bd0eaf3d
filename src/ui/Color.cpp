#include "Color.h"

#include <QTextBoundaryFinder>

namespace {

bool isAlphanumeric(char32_t c)
{
    return QChar::isLetterOrNumber(c);
}

// Strips what is not a letter or digit from both ends, code point by code point.
QString trimmed(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    qsizetype first = 0;
    qsizetype last = points.size();
    while (first < last && !isAlphanumeric(points[first]))
        ++first;
    while (last > first && !isAlphanumeric(points[last - 1]))
        --last;
    QString out;
    for (qsizetype i = first; i < last; ++i) {
        const char32_t c = points[i];
        out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Leading white space, an optional 0x, then hexadecimal digits up to the first other
// character; 0 when there are none.
quint64 scanHex(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X') &&
        i + 2 < text.size() && hexDigit(text[i + 2]) >= 0)
        i += 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0)
            break;
        value = (value << 4) | quint64(d);
    }
    return value;
}

int graphemeCount(const QString& text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

} // namespace

QColor unreadableHexGrey()
{
    return QColor::fromRgbF(0.45f, 0.47f, 0.50f, 1.0f);
}

QColor colorFromHex(const QString& text)
{
    const QString hex = trimmed(text);
    const quint64 value = scanHex(hex);
    switch (graphemeCount(hex)) {
    case 6:
        return QColor::fromRgbF(float((value >> 16) & 0xFF) / 255.0f, float((value >> 8) & 0xFF) / 255.0f,
                                float(value & 0xFF) / 255.0f, 1.0f);
    case 3:
        return QColor::fromRgbF(float((value >> 8) & 0xF) / 15.0f, float((value >> 4) & 0xF) / 15.0f,
                                float(value & 0xF) / 15.0f, 1.0f);
    default:
        return unreadableHexGrey();
    }
}
