#pragma once
#include <QAbstractButton>

// The reload button of section headers: the "arrow.clockwise" symbol (8.5, bold, tertiary)
// without a bezel. Never disabled.
class ReloadButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kSymbolSize = 8.5;

    explicit ReloadButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
