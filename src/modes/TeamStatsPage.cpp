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
#include "platform/Fonts.h"
#include "ui/Paint.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QVBoxLayout>

namespace {

const QString kIcon = QStringLiteral("chart.bar.xaxis");
const QString kEmptyTitle = QStringLiteral("暂无球队数据");

} // namespace

TeamStatsPage::TeamStatsPage(MatchStore& store, TeamStatsStore& teamStats, StandingsStore& standings,
                             QWidget* parent)
    : DetailModePage(store, {&teamStats, &standings}, parent), m_teamStats(teamStats), m_standings(standings)
{
    setObjectName(QStringLiteral("mode:team"));
    QVBoxLayout* layout = makeColumn();

    // Its own block: 54 below the top, nothing at the sides.
    m_loading =
        new LoadingBlock(QStringLiteral("正在获取球队数据…"), QStringLiteral("首次加载需要逐队获取，请稍候"));
    m_loading->layout()->setContentsMargins(0, 54, 0, 0);
    m_empty = new ModeEmpty(kIcon, kEmptyTitle, emptySubtitle(std::nullopt, std::nullopt));

    m_tables = new QWidget;
    m_tables->setObjectName(QStringLiteral("team.tables"));
    auto* column = new QVBoxLayout(m_tables);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new SectionHeader(QStringLiteral("球队数据"));
    m_header->setReloadAction([&teamStats] { teamStats.reload(); });
    m_groups = new GroupedTables([] { return new StatsTable; });
    m_note = new TextLabel(QString(), Fonts::ui(8, Fonts::Weight::medium),
                           Paint::withOpacity(Theme::warning(), 0.8));
    m_note->setObjectName(QStringLiteral("errorNote"));
    m_note->setWordWrap(true);
    m_note->setContentsMargins(0, 8, 0, 0);
    column->addWidget(m_header);
    column->addWidget(m_groups);
    column->addWidget(m_note);

    layout->addWidget(m_loading);
    layout->addWidget(m_empty);
    layout->addWidget(m_tables);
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
        m_empty->setContent(kIcon, kEmptyTitle, emptySubtitle(message, m_standings.errorMessage()));
    if (m_state == State::tables) {
        m_header->setDetail(ModeTexts::competitionSeasonText(m_store));
        const QList<StandingGroup>& groups = m_standings.groups();
        m_groups->setGroups(groups, groups.size() >= 2,
                            [&lines](RowTable& table, const StandingGroup& group) {
                                static_cast<StatsTable&>(table).setRows(group.rows, lines);
                            });
        m_groups->setVisible(!groups.isEmpty());
        if (message && m_note->text() != *message)
            m_note->setText(*message);
        m_note->setVisible(message.has_value());
    }
    m_loading->setVisible(m_state == State::loading);
    m_empty->setVisible(m_state == State::empty);
    m_tables->setVisible(m_state == State::tables);
}
