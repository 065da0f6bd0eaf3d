#pragma once
#include <QWidget>

class QPainter;

// The dark backdrop of the widget card: a diagonal dark gradient, a green glow at the top
// leading corner, two faint rings and a faint hairline. Draws only; takes no input.
class WidgetBackground : public QWidget {
    Q_OBJECT
public:
    explicit WidgetBackground(QWidget* parent = nullptr);

    // Paints the five layers over `rect`; the rings and the glow reach beyond it, so callers
    // that need a clean edge clip first.
    static void paint(QPainter& painter, const QRectF& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
};
