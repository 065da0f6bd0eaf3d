#pragma once
#include <QAbstractButton>
#include <QString>

class QVariantAnimation;

// The round translucent icon button of the header (settings, refresh, pin): a 25 by 25
// circle with a symbol that brightens under the pointer and, while `rotating`, spins one
// turn per second; when it stops it comes to rest upright. No help tag of its own: its users
// set a tool tip where they want one.
class GlassIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kEdge = 25;
    static constexpr double kSymbolSize = 10.5;
    static constexpr int kTurnMs = 1000;

    GlassIconButton(const QString& systemName, bool rotating = false, QWidget* parent = nullptr);

    QString systemName() const { return m_systemName; }
    void setSystemName(const QString& name);
    bool rotating() const { return m_rotating; }
    void setRotating(bool rotating);
    bool hovering() const { return m_hovering; }
    // The symbol's turn now, in degrees within [0, 360).
    double angle() const { return m_angle; }

    // The clocks of the spin and of the coming to rest (tests set their time).
    QVariantAnimation* spinAnimation() const { return m_spin; }
    QVariantAnimation* settleAnimation() const { return m_settle; }

    QSize sizeHint() const override { return {kEdge, kEdge}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setAngle(double degrees);

    QString m_systemName;
    bool m_rotating = false;
    bool m_hovering = false;
    double m_angle = 0;
    QVariantAnimation* m_spin;
    QVariantAnimation* m_settle;
};
