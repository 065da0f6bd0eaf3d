/*
 * Grows and shrinks a column of rows at its end, leaving the earlier rows in place. It keeps one
 * separator fewer than rows, or none when there are no rows.
 */
#include "RowTable.h"

#include "ui/Separator.h"

#include <QVBoxLayout>

RowTable::RowTable(const QList<TableColumn>& columns, double spacing, double separatorInset, QWidget* parent)
    : QWidget(parent), m_inset(separatorInset)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_header = new TableHeader(columns, spacing);
    m_layout->addWidget(m_header);
}

void RowTable::resizeRows(qsizetype count, const std::function<QWidget*(qsizetype)>& make)
{
    // A negative count is treated as zero and clears the table.
    count = std::max<qsizetype>(0, count);
    // Rows and separators alternate below the header: row, separator, row, ..., row.
    while (m_rows.size() > count) {
        // Deleting a widget also takes it out of the layout. Going from 3 rows to 1 drops two rows
        // and both separators.
        delete m_rows.takeLast();
        if (!m_separators.isEmpty())
            delete m_separators.takeLast();
    }
    // With one row left there is no separator below it.
    while (m_separators.size() > std::max<qsizetype>(0, m_rows.size() - 1))
        delete m_separators.takeLast();
    while (m_rows.size() < count) {
        if (!m_rows.isEmpty()) {
            auto* separator = new Separator(Qt::Horizontal, m_inset, this);
            m_separators.append(separator);
            m_layout->addWidget(separator);
        }
        // The size before the append is the index of the new row, so make is called with 0 for the
        // first.
        QWidget* row = make(m_rows.size());
        m_rows.append(row);
        m_layout->addWidget(row);
    }
}
