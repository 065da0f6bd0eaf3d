#pragma once
#include <QWidget>

// A hairline rule of 1 pixel in the separator colour: horizontal rules take the full width
// less an inset at the leading edge, vertical ones the full height.
class Separator : public QWidget {
    Q_OBJECT
public:
    explicit Separator(Qt::Orientation orientation = Qt::Horizontal, double insetLeading = 0,
                       QWidget* parent = nullptr);

    Qt::Orientation orientation() const { return m_orientation; }
    double insetLeading() const { return m_inset; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
    double m_inset;
};
