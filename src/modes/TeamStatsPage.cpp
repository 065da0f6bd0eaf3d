/*
 * Turns the state of two stores into one of three views: loading, empty or tables. readStore()
 * picks the view from the statistics, fills only the parts that view shows, and then switches to
 * it. The tables are made by a factory given to the grouped tables and filled by a callback for
 * each standings group.
 */
#include "TeamStatsPage.h"

#include "GroupedTables.h"
#include "LoadingBlock.h"
#include "ModeEmpty.h"
#include "ModeTexts.h"
#include "SectionHeader.h"
#include "StatsTable.h"
#include "detail/StandingsStore.h"
#include "detail/TeamStatsStore.h"
#include "feed/MatchStore.h"

#include <QLayout>

namespace {

const QString kIcon = QStringLiteral("chart.bar.xaxis");
const QString kEmptyTitle = QStringLiteral("暂无球队数据");

} // namespace

TeamStatsPage::TeamStatsPage(MatchStore& store, TeamStatsStore& teamStats, StandingsStore& standings,
                             QWidget* parent)
    : DetailModePage(store, {&teamStats, &standings}, parent), m_teamStats(teamStats), m_standings(standings)
{
    setObjectName(QStringLiteral("mode:team"));
    // Its own block: 54 below the top, nothing at the sides.
    auto* loading =
        new LoadingBlock(QStringLiteral("正在获取球队数据…"), QStringLiteral("首次加载需要逐队获取，请稍候"));
    loading->layout()->setContentsMargins(0, 54, 0, 0);
    m_header = new SectionHeader(QStringLiteral("球队数据"));
    m_header->setReloadAction([&teamStats] { teamStats.reload(); });
    // Each table made here is a StatsTable, which is what lets readStore() cast the RowTable it is
    // handed.
    m_groups = new GroupedTables([] { return new StatsTable; });
    makeParts(loading, new ModeEmpty(kIcon, kEmptyTitle, emptySubtitle(std::nullopt, std::nullopt)),
              QStringLiteral("team.tables"), m_header, m_groups);
    // Must come last: readStore() uses the header, the groups and the empty state set up above.
    refresh();
}

QString TeamStatsPage::emptySubtitle(const std::optional<QString>& statsMessage,
                                     const std::optional<QString>& standingsMessage)
{
    if (statsMessage)
        return *statsMessage;
    if (standingsMessage)
        return *standingsMessage;
    return QStringLiteral("该赛事暂未提供 xG、射门等数据");
}

// Lines already known win over loading, so a reload leaves the tables on screen. With no lines,
// loading in either store shows the spinner, even when the other has an error text.
void TeamStatsPage::readStore()
{
    const TeamStatLines& lines = m_teamStats.lines();
    const std::optional<QString>& message = m_teamStats.errorMessage();
    // The choice rests on the statistics alone; the tables follow the standings groups.
    if ((m_teamStats.isLoading() || m_standings.isLoading()) && lines.isEmpty())
        m_state = State::loading;
    else if (lines.isEmpty())
        m_state = State::empty;
    else
        m_state = State::tables;

    if (m_state == State::empty)
        emptyState()->setContent(kIcon, kEmptyTitle, emptySubtitle(message, m_standings.errorMessage()));
    if (m_state == State::tables) {
        m_header->setDetail(ModeTexts::competitionSeasonText(m_store));
        const QList<StandingGroup>& groups = m_standings.groups();
        m_groups->setGroups(groups, groups.size() >= 2,
                            [&lines](RowTable& table, const StandingGroup& group) {
                                static_cast<StatsTable&>(table).setRows(group.rows, lines);
                            });
        // Statistics can be there before any standings group is; the header and note then stand
        // without tables.
        m_groups->setVisible(!groups.isEmpty());
        setNote(message);
    }
    showState(m_state);
}
