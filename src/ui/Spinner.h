#pragma once
#include <QColor>
#include <QWidget>
#include <optional>

class QVariantAnimation;

// The indeterminate progress indicator: eight spokes turning around a centre, at the mini or
// small control size, optionally tinted and scaled. It turns only while shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    enum class ControlSize { mini, small };
    static constexpr int kSpokes = 8;
    static constexpr int kTurnMs = 1000;

    explicit Spinner(ControlSize size, QWidget* parent = nullptr);

    // Diameter in pixels at scale 1.
    static double diameter(ControlSize size);

    ControlSize controlSize() const { return m_size; }
    // Untinted spinners are light grey, as on a dark backdrop.
    void setTint(std::optional<QColor> tint);
    QColor color() const;
    // Scales the drawing about the centre; the space taken in layout stays the same.
    void setScale(double scale);
    double scale() const { return m_scale; }
    // The layout box; the unscaled diameter until set.
    void setFrame(const QSize& frame);

    bool isSpinning() const;
    QVariantAnimation* animation() const { return m_animation; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ControlSize m_size;
    std::optional<QColor> m_tint;
    double m_scale = 1.0;
    std::optional<QSize> m_frame;
    int m_step = 0;
    QVariantAnimation* m_animation;
};
