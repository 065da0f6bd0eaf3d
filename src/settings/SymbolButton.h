#pragma once
#include <QAbstractButton>
#include <QColor>
#include <QSize>
#include <QString>

// A plain button that shows one symbol (the star, the search field's clear button).
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& systemName, double px, const QColor& color, const QSize& size,
                 QWidget* parent = nullptr);

    QString systemName() const { return m_systemName; }
    void setSymbol(const QString& systemName, const QColor& color);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemName;
    double m_px;
    QColor m_color;
    QSize m_size;
};
