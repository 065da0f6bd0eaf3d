/*
 * Fills the standings rows in place: setRows() updates the row views that stay and builds only the
 * added ones. The stored loader goes to new rows as they are made and to present ones in
 * setLoader().
 */
#include "StandingsTable.h"

#include "ui/StandingRowView.h"

StandingsTable::StandingsTable(QWidget* parent)
    : RowTable(StandingRowView::columns(), StandingRowView::kSpacing, kSeparatorInset, parent)
{
    setObjectName(QStringLiteral("standingsTable"));
}

void StandingsTable::setRows(const QList<StandingRow>& rows, int highlightTop)
{
    // Read before resizing: rows added by it are already filled, so the loop below stops at the
    // old count. From 3 rows to 5, it updates 0 to 2.
    const qsizetype kept = rowCount();
    resizeRows(rows.size(), [&](qsizetype i) {
        auto* view = new StandingRowView(rows.at(i), highlightTop, this);
        if (m_loader)
            view->setLoader(m_loader);
        return view;
    });
    for (qsizetype i = 0; i < std::min(kept, rows.size()); ++i)
        static_cast<StandingRowView*>(rowAt(i))->setRow(rows.at(i), highlightTop);
}

QList<StandingRowView*> StandingsTable::rows() const
{
    QList<StandingRowView*> out;
    for (qsizetype i = 0; i < rowCount(); ++i)
        out.append(static_cast<StandingRowView*>(rowAt(i)));
    return out;
}

void StandingsTable::setLoader(ImageLoader* loader)
{
    m_loader = loader;
    for (StandingRowView* row : rows())
        row->setLoader(loader);
}
