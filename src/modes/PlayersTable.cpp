/*
 * Shows a leader board as a column header over rows keyed by entry id. Each row combines the entry
 * with the player's profile and the club's standings row. setBoard renews the header when the
 * category changes, then gives the row keeper the ids and two callbacks, one to make a row and one
 * to update a kept row. Both use the same look-up, so new and kept rows get their data in the same
 * way.
 */
#include "PlayersTable.h"

#include "BoardMenu.h"
#include "KeyedRows.h"
#include "ui/PlayerLeaderRowView.h"
#include "ui/TableHeader.h"

#include <QBoxLayout>

using Row = PlayerLeaderRowView;

PlayersTable::PlayersTable(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("playersTable"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The goals columns are only a start. m_category is still unset here, so the first setBoard
    // sets the columns for whatever category it gets, goals included.
    m_header = new TableHeader(columns(PlayerStatCategory::goals), Row::kSpacing);
    layout->addWidget(m_header);
    m_rows = new KeyedRows(layout, kSeparatorInset);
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
    // The row view decides how many stat columns there are and how wide they are, which keeps the
    // header in line with the rows. value(i) gives an empty title if there are more columns than
    // titles, where an index would run past the end.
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
    // The profile of entry i's player and the standings row of its club.
    const auto lookUp = [&](qsizetype i) {
        const PlayerLeaderEntry& entry = board.entries[i];
        // An empty club id is in no table.
        const auto found = teams.constFind(entry.teamID);
        // An unset profile function is tested first, since calling an empty std::function throws.
        // A missing profile or club is passed on as nullopt, and the row is still shown.
        return std::pair(profiles ? profiles(entry.id) : std::nullopt,
                         found == teams.constEnd() ? std::nullopt : std::optional<StandingRow>(*found));
    };
    m_rows->setRows(
        KeyedRows::idsOf(board.entries),
        [&](qsizetype i) {
            const auto [profile, team] = lookUp(i);
            auto* row = new Row(int(i + 1), board.entries[i], profile, team, category, this);
            // Rows made after setLoader must get the loader here, because setLoader reaches only
            // the rows that exist at that moment.
            if (m_loader)
                row->setLoader(m_loader);
            return row;
        },
        [&](QWidget* row, qsizetype i) {
            const auto [profile, team] = lookUp(i);
            // The rank comes from the current position, so a kept row needs it again: a player who
            // moves from index 4 to index 1 goes from 5 to 2.
            static_cast<Row*>(row)->setData(int(i + 1), board.entries[i], profile, team, category);
        });
}

void PlayersTable::setLoader(ImageLoader* loader)
{
    m_loader = loader;
    for (Row* row : rows())
        row->setLoader(loader);
}

QList<PlayerLeaderRowView*> PlayersTable::rows() const
{
    return m_rows->rowsAs<Row>();
}

QList<Separator*> PlayersTable::separators() const
{
    return m_rows->separators();
}
