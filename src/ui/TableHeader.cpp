#include "TableHeader.h"

#include "Paint.h"
#include "Theme.h"
#include "platform/Fonts.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Made again only when the screen's resolution changes (main thread only).
const QFont& labelFont()
{
    static double dpi = 0;
    static QFont font;
    if (const double now = Fonts::logicalDpi(); now != dpi) {
        dpi = now;
        font = Fonts::ui(8, Fonts::Weight::heavy);
    }
    return font;
}

} // namespace

QList<std::pair<double, double>> tableColumnSpans(const QList<TableColumn>& columns, double spacing,
                                                  double padding, double width)
{
    double fixed = 0;
    int flexible = 0;
    for (const TableColumn& column : columns) {
        fixed += column.width;
        flexible += column.width <= 0;
    }
    const double gaps = spacing * double(std::max<qsizetype>(0, columns.size() - 1));
    const double rest = std::max(0.0, width - 2 * padding - gaps - fixed);
    QList<std::pair<double, double>> spans;
    spans.reserve(columns.size());
    double x = padding;
    for (const TableColumn& column : columns) {
        const double w = column.width > 0 ? column.width : rest / std::max(1, flexible);
        spans.append({x, x + w});
        x += w + spacing;
    }
    return spans;
}

TableHeader::TableHeader(QList<TableColumn> columns, double spacing, QWidget* parent)
    : QWidget(parent), m_columns(std::move(columns)), m_spacing(spacing)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_content = layout(m_columns, m_spacing, width());
}

void TableHeader::setColumns(QList<TableColumn> columns)
{
    m_columns = std::move(columns);
    TableHeaderContent next = layout(m_columns, m_spacing, width());
    if (next == m_content)
        return;
    m_content = std::move(next);
    update();
}

TableHeaderContent TableHeader::layout(const QList<TableColumn>& columns, double spacing, double width)
{
    const QFont& font = labelFont();
    TableHeaderContent c;
    const double lineHeight = Paint::lineHeight(font);
    c.size = QSizeF(std::max(0.0, width), kPaddingTop + lineHeight + kPaddingBottom);
    const double middle = kPaddingTop + lineHeight / 2;
    const QList<std::pair<double, double>> spans = tableColumnSpans(columns, spacing, kPaddingSide, width);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const auto [left, right] = spans.at(i);
        PlacedText label = PlacedText::fitted(columns.at(i).title, font, Theme::textTertiary(), right - left);
        if (columns.at(i).alignment & Qt::AlignRight)
            label.placeTrailing(right, middle);
        else
            label.placeLeading(left, middle);
        c.labels.append(label);
    }
    return c;
}

QSize TableHeader::sizeHint() const
{
    return {0, int(std::ceil(m_content.size.height()))};
}

QSize TableHeader::minimumSizeHint() const
{
    return sizeHint();
}

void TableHeader::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    TableHeaderContent next = layout(m_columns, m_spacing, width());
    if (next == m_content)
        return;
    m_content = std::move(next);
    update();
}

void TableHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PlacedText& label : m_content.labels)
        label.draw(painter);
}
