#pragma once
// Whether standard controls (menus, tool tips) look dark as drawn, not only by their palette.
#include <QApplication>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace DarkLook {

// The lightness (0 black to 255 white) of the colour that most of the widget shows as it draws
// itself: its background, whatever the text on it.
inline int backgroundLightness(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb most = 0;
    int mostCount = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > mostCount) {
            most = it.key();
            mostCount = it.value();
        }
    }
    return mostCount < 0 ? -1 : QColor(most).lightness();
}

// The tool tip on show, if any (Qt draws all of them in one label of its own).
inline QWidget* visibleToolTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace DarkLook
