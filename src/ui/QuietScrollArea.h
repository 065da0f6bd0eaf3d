#pragma once
#include <QScrollArea>

// A scroll area without scroll bars, frame or background: the card shows through, and the
// wheel (or a touchpad) still scrolls. A horizontal one also turns vertical wheel turns
// into sideways scrolling.
class QuietScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit QuietScrollArea(Qt::Orientation orientation, QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    // Installs the content, made transparent; the area owns it.
    void setContent(QWidget* content);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Qt::Orientation m_orientation;
};
