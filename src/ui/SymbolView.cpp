#include "SymbolView.h"

#include "platform/Symbols.h"

#include <QPainter>
#include <cmath>

SymbolView::SymbolView(const QString& name, double px, const QColor& color, QWidget* parent)
    : QWidget(parent), m_px(px), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    const int edge = int(std::ceil(px * Symbols::kSizeFactor));
    setFixedSize(edge, edge);
    setName(name);
}

QString SymbolView::name() const
{
    return property("symbol").toString();
}

void SymbolView::setName(const QString& name)
{
    // Pages set their content again on every read; the same symbol needs no paint.
    if (property("symbol").isValid() && name == this->name())
        return;
    setProperty("symbol", name);
    update();
}

void SymbolView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Symbols::paint(painter, QRectF(rect()), name(), m_px, m_color);
}
