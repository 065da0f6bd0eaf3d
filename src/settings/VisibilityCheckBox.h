#pragma once
#include <QCheckBox>

// The visibility checkbox, drawn in the accent colour whatever the desktop style.
class VisibilityCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit VisibilityCheckBox(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
};
