#pragma once
#include <QColor>
#include <QPointer>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// A small round marker that can pulse: once a pulsing dot first comes on screen it swells to
// 1.35 times its size and fades to 0.55 opacity over 1.05 s, returns over 1.05 s, and so on.
// The swelling takes no layout space: the dot occupies `size` by `size`, and the drawing is
// done by a companion widget beside it in the same parent, so the larger dot is not cut off
// at the dot's own edge.
class LiveDot : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPulseScale = 1.35;
    static constexpr double kPulseOpacity = 0.55;
    static constexpr int kHalfPeriodMs = 1050;

    LiveDot(const QColor& color, double size, bool pulsing, QWidget* parent = nullptr);
    ~LiveDot() override;

    QColor color() const { return m_color; }
    double dotSize() const { return m_size; }
    bool pulsing() const { return m_pulsing; }
    // Set once, when a pulsing dot first comes on screen.
    bool animate() const { return m_animate; }

    void setColor(const QColor& color);
    void setDotSize(double size);
    // A dot that stops pulsing is drawn still at full opacity; pulsing again resumes the
    // pulse only when the dot had already started it.
    void setPulsing(bool pulsing);

    // What is drawn now: 1 and 1 when still.
    double currentScale() const;
    double currentOpacity() const;
    // The pulse's clock (tests set its time instead of waiting).
    QVariantAnimation* pulseAnimation() const { return m_pulse; }
    // The rectangle (in the parent's coordinates) the dot may draw into.
    QRect drawingRect() const;

    // A circle of `size` at `centre`, scaled and faded.
    static void paintDot(QPainter& painter, const QPointF& centre, double size, const QColor& color,
                         double scale = 1.0, double opacity = 1.0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class Halo;
    void attachHalo();
    void placeHalo();
    void refresh();
    double phase() const;

    QColor m_color;
    double m_size;
    bool m_pulsing;
    bool m_animate = false;
    QVariantAnimation* m_pulse;
    QPointer<QWidget> m_halo;
};
