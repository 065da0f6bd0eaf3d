/*
 * Shows one statistics row per club, joining the standings rows with a lookup of statistics lines
 * by club id. setRows() reuses the row views it has, and the loader is kept for rows made later.
 */
#include "StatsTable.h"

#include "ui/StatsRowView.h"

namespace {

// A club without statistics gives nullopt, and its row is still shown.
std::optional<TeamStatLine> lineOf(const TeamStatLines& lines, const StandingRow& row)
{
    const auto found = lines.constFind(row.id);
    if (found == lines.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace

StatsTable::StatsTable(QWidget* parent)
    : RowTable(StatsRowView::columns(), StatsRowView::kSpacing, kSeparatorInset, parent)
{
    setObjectName(QStringLiteral("statsTable"));
}

void StatsTable::setRows(const QList<StandingRow>& rows, const TeamStatLines& lines)
{
    const qsizetype kept = rowCount();
    resizeRows(rows.size(), [&](qsizetype i) {
        auto* view = new StatsRowView(rows.at(i), lineOf(lines, rows.at(i)), this);
        if (m_loader)
            view->setLoader(m_loader);
        return view;
    });
    // Only rows that were there before need new data. From 20 rows to 18, the smaller count wins
    // and 0 to 17 are updated.
    for (qsizetype i = 0; i < std::min(kept, rows.size()); ++i)
        static_cast<StatsRowView*>(rowAt(i))->setRow(rows.at(i), lineOf(lines, rows.at(i)));
}

QList<StatsRowView*> StatsTable::rows() const
{
    QList<StatsRowView*> out;
    for (qsizetype i = 0; i < rowCount(); ++i)
        out.append(static_cast<StatsRowView*>(rowAt(i)));
    return out;
}

void StatsTable::setLoader(ImageLoader* loader)
{
    m_loader = loader;
    for (StatsRowView* row : rows())
        row->setLoader(loader);
}
