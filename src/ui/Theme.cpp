#include "Theme.h"

namespace Theme {

const QColor& accent()
{
    static const QColor c = QColor::fromRgbF(0.34f, 0.92f, 0.60f, 1.0f);
    return c;
}

const QColor& live()
{
    static const QColor c = QColor::fromRgbF(1.0f, 0.34f, 0.39f, 1.0f);
    return c;
}

const QColor& warning()
{
    static const QColor c = QColor::fromRgbF(1.0f, 0.67f, 0.28f, 1.0f);
    return c;
}

const QColor& textPrimary()
{
    static const QColor c = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.96f);
    return c;
}

const QColor& textSecondary()
{
    static const QColor c = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.56f);
    return c;
}

const QColor& textTertiary()
{
    static const QColor c = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.34f);
    return c;
}

const QColor& separator()
{
    static const QColor c = QColor::fromRgbF(1.0f, 1.0f, 1.0f, 0.075f);
    return c;
}

} // namespace Theme
