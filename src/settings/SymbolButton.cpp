#include "SymbolButton.h"

#include "platform/Symbols.h"

#include <QPainter>

SymbolButton::SymbolButton(const QString& systemName, double px, const QColor& color, const QSize& size,
                           QWidget* parent)
    : QAbstractButton(parent), m_systemName(systemName), m_px(px), m_color(color), m_size(size)
{
    setProperty("symbol", systemName);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(size);
}

void SymbolButton::setSymbol(const QString& systemName, const QColor& color)
{
    if (systemName == m_systemName && color == m_color)
        return;
    m_systemName = systemName;
    m_color = color;
    setProperty("symbol", systemName);
    update();
}

void SymbolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, QRectF(rect()), m_systemName, m_px, m_color);
}
