#include "PlayersTable.h"

#include "BoardMenu.h"
#include "ui/PlayerLeaderRowView.h"
#include "ui/Separator.h"
#include "ui/TableHeader.h"

#include <QBoxLayout>
#include <QMultiHash>

using Row = PlayerLeaderRowView;

PlayersTable::PlayersTable(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("playersTable"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_header = new TableHeader(columns(PlayerStatCategory::goals), Row::kSpacing);
    m_layout->addWidget(m_header);
}

QList<TableColumn> PlayersTable::columns(PlayerStatCategory category)
{
    QList<TableColumn> list{{QStringLiteral("#"), Row::kRankWidth, Qt::AlignLeft},
                            {QStringLiteral("球员"), 0, Qt::AlignLeft},
                            {QStringLiteral("场"), Row::kMatchesWidth, Qt::AlignRight}};
    QStringList titles;
    if (category == PlayerStatCategory::goals)
        titles = {QStringLiteral("球"), QStringLiteral("助")};
    else if (category == PlayerStatCategory::assists)
        titles = {QStringLiteral("助"), QStringLiteral("球")};
    else
        titles = {BoardMenu::shortTitle(category)};
    const QList<Row::StatColumn> stats = Row::statColumns(category);
    for (qsizetype i = 0; i < stats.size(); ++i)
        list.append({titles.value(i), stats[i].width, Qt::AlignRight});
    return list;
}

void PlayersTable::setBoard(const PlayerLeaderCategory& board, PlayerStatCategory category,
                            const Profiles& profiles, const QHash<QString, StandingRow>& teams)
{
    if (m_category != category) {
        m_category = category;
        m_header->setColumns(columns(category));
    }

    // Rows stay with their player; only new players get new rows.
    QMultiHash<QString, PlayerLeaderRowView*> old;
    for (const QPointer<PlayerLeaderRowView>& row : std::as_const(m_rows)) {
        if (row)
            old.insert(row->entry().id, row);
    }
    QList<QPointer<PlayerLeaderRowView>> rows;
    rows.reserve(board.entries.size());
    bool sameOrder = board.entries.size() == m_rows.size();
    for (qsizetype i = 0; i < board.entries.size(); ++i) {
        const PlayerLeaderEntry& entry = board.entries[i];
        const std::optional<PlayerProfile> profile = profiles ? profiles(entry.id) : std::nullopt;
        // An empty club id is in no table.
        const auto found = teams.constFind(entry.teamID);
        const std::optional<StandingRow> team =
            found == teams.constEnd() ? std::nullopt : std::optional<StandingRow>(*found);
        const int rank = int(i + 1);
        PlayerLeaderRowView* row = nullptr;
        if (const auto it = old.find(entry.id); it != old.end()) {
            row = it.value();
            old.erase(it);
            row->setData(rank, entry, profile, team, category);
        } else {
            row = new PlayerLeaderRowView(rank, entry, profile, team, category, this);
            if (m_loader)
                row->setLoader(m_loader);
        }
        if (sameOrder && m_rows[i] != row)
            sameOrder = false;
        rows.append(row);
    }
    for (PlayerLeaderRowView* gone : std::as_const(old))
        delete gone;
    m_rows = std::move(rows);
    if (!sameOrder)
        arrange();
}

void PlayersTable::arrange()
{
    // Take everything below the column labels out and lay it in again in the new order.
    while (m_layout->count() > 1)
        delete m_layout->takeAt(1);
    const qsizetype needed = std::max<qsizetype>(0, m_rows.size() - 1);
    while (m_separators.size() > needed)
        delete m_separators.takeLast();
    while (m_separators.size() < needed)
        m_separators.append(new Separator(Qt::Horizontal, kSeparatorInset, this));
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_layout->addWidget(m_rows[i]);
        m_rows[i]->show();
        if (i < needed) {
            m_layout->addWidget(m_separators[i]);
            m_separators[i]->show();
        }
    }
}

void PlayersTable::setLoader(ImageLoader* loader)
{
    m_loader = loader;
    for (const QPointer<PlayerLeaderRowView>& row : std::as_const(m_rows)) {
        if (row)
            row->setLoader(loader);
    }
}

QList<PlayerLeaderRowView*> PlayersTable::rows() const
{
    QList<PlayerLeaderRowView*> out;
    for (const QPointer<PlayerLeaderRowView>& row : m_rows) {
        if (row)
            out.append(row);
    }
    return out;
}
