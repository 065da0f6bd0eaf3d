/*
 * Shows the standings store's groups as one table or several, with a loading block or an empty
 * state in their place when there are none. readStore derives the state from the store each time,
 * fills only the parts that state needs, and then shows it. The header's reload button calls the
 * standings store and leaves the match store alone.
 */
#include "StandingsPage.h"

#include "GroupedTables.h"
#include "LoadingBlock.h"
#include "ModeEmpty.h"
#include "ModeTexts.h"
#include "SectionHeader.h"
#include "StandingsTable.h"
#include "detail/StandingsStore.h"
#include "feed/MatchStore.h"

#include <QLayout>

namespace {

const QString kIcon = QStringLiteral("list.number");
const QString kEmptyTitle = QStringLiteral("暂无积分榜");
const QString kEmptySubtitle = QStringLiteral("该赛事可能处于淘汰赛阶段");

} // namespace

StandingsPage::StandingsPage(MatchStore& store, StandingsStore& standings, QWidget* parent)
    : DetailModePage(store, {&standings}, parent), m_standings(standings)
{
    setObjectName(QStringLiteral("mode:standings"));
    // Its own block: 60 below the top, nothing at the sides, no second line.
    auto* loading = new LoadingBlock(QStringLiteral("正在获取积分榜…"));
    loading->layout()->setContentsMargins(0, 60, 0, 0);
    m_header = new SectionHeader(QStringLiteral("积分榜"));
    // The action holds a reference to the store, so the store must outlive this header.
    m_header->setReloadAction([&standings] { standings.reload(); });
    m_groups = new GroupedTables([] { return new StandingsTable; });
    makeParts(loading, new ModeEmpty(kIcon, kEmptyTitle, kEmptySubtitle), QStringLiteral("standings.tables"),
              m_header, m_groups);
    refresh();
}

int StandingsPage::highlightLimit(qsizetype groupCount)
{
    // No group or one group gives 4; two or more, say 8, give 2 for each table.
    return groupCount < 2 ? 4 : 2;
}

void StandingsPage::readStore()
{
    const QList<StandingGroup>& groups = m_standings.groups();
    const std::optional<QString>& message = m_standings.errorMessage();
    // Loading shows only while no groups are held, so a reload keeps the current tables on screen.
    if (m_standings.isLoading() && groups.isEmpty())
        m_state = State::loading;
    else if (groups.isEmpty())
        m_state = State::empty;
    else
        m_state = State::tables;

    if (m_state == State::empty)
        emptyState()->setContent(kIcon, kEmptyTitle, message.value_or(kEmptySubtitle));
    if (m_state == State::tables) {
        // The optional is passed on as it is, so without a competition text the header hides its
        // detail label.
        m_header->setDetail(ModeTexts::competitionSeasonText(m_store));
        // One table stands alone; several each come under their group's title.
        const bool several = groups.size() >= 2;
        const int highlight = highlightLimit(groups.size());
        m_groups->setGroups(several ? groups : groups.mid(0, 1), several,
                            [highlight](RowTable& table, const StandingGroup& group) {
                                // The cast holds because the factory given to GroupedTables in the
                                // constructor makes only StandingsTable.
                                static_cast<StandingsTable&>(table).setRows(group.rows, highlight);
                            });
        setNote(message);
    }
    // The state is shown last, once its parts have their new content.
    showState(m_state);
}
