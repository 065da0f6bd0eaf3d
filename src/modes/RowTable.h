#pragma once
#include "ui/TableHeader.h"

#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;
class Separator;

// A table of painted rows under its column header, with hairlines between the rows (inset from
// the leading edge; none after the last). Rows are kept by position: setting new data updates
// the rows in place, adds rows at the end or drops them from the end, so a table that did not
// change is neither rebuilt nor repainted.
class RowTable : public QWidget {
    Q_OBJECT
public:
    TableHeader* header() const { return m_header; }
    QList<Separator*> separators() const { return m_separators; }
    double separatorInset() const { return m_inset; }
    qsizetype rowCount() const { return m_rows.size(); }

protected:
    RowTable(const QList<TableColumn>& columns, double spacing, double separatorInset, QWidget* parent);

    // Keeps `count` rows: the first ones stay, `make` builds the missing ones.
    void resizeRows(qsizetype count, const std::function<QWidget*(qsizetype)>& make);
    QWidget* rowAt(qsizetype index) const { return m_rows.at(index); }

private:
    QVBoxLayout* m_layout;
    TableHeader* m_header;
    double m_inset;
    QList<QWidget*> m_rows;
    QList<Separator*> m_separators;
};
