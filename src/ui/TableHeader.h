#pragma once
#include "PlacedText.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <utility>

// One column of a table: its label in the header row, its width and where the label sits in it.
struct TableColumn {
    QString title;
    double width = 0; // 0: the column takes the width the others leave
    Qt::Alignment alignment = Qt::AlignLeft;
};

// The column spans of a table row: the fixed columns at their widths, the one column without
// a width taking the rest, `spacing` between neighbours, `padding` at both sides. Rows and
// their header place their cells with this, so they cannot drift apart.
QList<std::pair<double, double>> tableColumnSpans(const QList<TableColumn>& columns, double spacing,
                                                  double padding, double width);

// What the header row draws at one width.
struct TableHeaderContent {
    QSizeF size;
    QList<PlacedText> labels;
    friend bool operator==(const TableHeaderContent&, const TableHeaderContent&) = default;
};

// The row of column labels above a table: small heavy captions at the widths of the rows
// below.
class TableHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr double kPaddingTop = 7;
    static constexpr double kPaddingBottom = 3;
    static constexpr double kPaddingSide = 2;

    TableHeader(QList<TableColumn> columns, double spacing, QWidget* parent = nullptr);

    const QList<TableColumn>& columns() const { return m_columns; }
    // New labels or widths (a table whose columns follow what it shows); repaints on a change.
    void setColumns(QList<TableColumn> columns);
    const TableHeaderContent& content() const { return m_content; }

    static TableHeaderContent layout(const QList<TableColumn>& columns, double spacing, double width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QList<TableColumn> m_columns;
    double m_spacing;
    TableHeaderContent m_content;
};
