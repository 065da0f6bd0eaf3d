#pragma once
#include <QColor>
#include <QPointer>
#include <QWidget>

class QPainter;

// A small round marker that can pulse: once a pulsing dot first comes on screen it swells to
// 1.35 times its size and fades to 0.55 opacity over 1.05 s, returns over 1.05 s, and so on.
// The swelling takes no layout space: the dot occupies `size` by `size`, and the drawing is
// done by a companion widget beside it in the same parent, so the larger dot is not cut off
// at the dot's own edge.
//
// A slow pulse needs few frames: every pulsing dot on screen follows one shared clock of 30
// frames a second, and a frame repaints only the dot's own square, over a copy of what lies
// beneath it, so the views below are not painted again for it.
class LiveDot : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPulseScale = 1.35;
    static constexpr double kPulseOpacity = 0.55;
    static constexpr int kHalfPeriodMs = 1050;
    static constexpr int kFrameMs = 33;

    LiveDot(const QColor& color, double size, bool pulsing, QWidget* parent = nullptr);
    ~LiveDot() override;

    QColor color() const { return m_color; }
    double dotSize() const { return m_size; }
    bool pulsing() const { return m_pulsing; }
    // Set once, when a pulsing dot first comes on screen.
    bool animate() const { return m_animate; }
    // Whether the pulse is running now: animated and on screen.
    bool pulseRunning() const { return m_running; }

    void setColor(const QColor& color);
    void setDotSize(double size);
    // A dot that stops pulsing is drawn still at full opacity; pulsing again resumes the
    // pulse only when the dot had already started it.
    void setPulsing(bool pulsing);

    // What is drawn now: 1 and 1 when still.
    double currentScale() const;
    double currentOpacity() const;
    // The pulse's time within its 2.1 s cycle, in milliseconds. Tests set it instead of waiting;
    // the pulse goes on from there.
    int pulseTime() const { return m_pulseTime; }
    void setPulseTime(int ms);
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
    class Clock;
    void attachHalo();
    void placeHalo();
    void refresh();
    void startPulse(bool fromStart);
    void stopPulse();
    // From the shared clock: the time now, in its milliseconds.
    void tick(qint64 now);
    double phase() const;

    QColor m_color;
    double m_size;
    bool m_pulsing;
    bool m_animate = false;
    bool m_running = false;
    qint64 m_startedAt = 0; // on the shared clock
    int m_pulseTime = 0;
    double m_drawnPhase = -1;
    QPointer<Halo> m_halo;
};
