#include "StandingsPage.h"

#include "GroupedTables.h"
#include "LoadingBlock.h"
#include "ModeEmpty.h"
#include "ModeTexts.h"
#include "SectionHeader.h"
#include "StandingsTable.h"
#include "detail/StandingsStore.h"
#include "feed/MatchStore.h"
#include "platform/Fonts.h"
#include "ui/Paint.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QVBoxLayout>

namespace {

const QString kIcon = QStringLiteral("list.number");
const QString kEmptyTitle = QStringLiteral("暂无积分榜");
const QString kEmptySubtitle = QStringLiteral("该赛事可能处于淘汰赛阶段");

} // namespace

StandingsPage::StandingsPage(MatchStore& store, StandingsStore& standings, QWidget* parent)
    : DetailModePage(store, {&standings}, parent), m_standings(standings)
{
    setObjectName(QStringLiteral("mode:standings"));
    QVBoxLayout* layout = makeColumn();

    // Its own block: 60 below the top, nothing at the sides, no second line.
    m_loading = new LoadingBlock(QStringLiteral("正在获取积分榜…"));
    m_loading->layout()->setContentsMargins(0, 60, 0, 0);
    m_empty = new ModeEmpty(kIcon, kEmptyTitle, kEmptySubtitle);

    m_tables = new QWidget;
    m_tables->setObjectName(QStringLiteral("standings.tables"));
    auto* column = new QVBoxLayout(m_tables);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new SectionHeader(QStringLiteral("积分榜"));
    m_header->setReloadAction([&standings] { standings.reload(); });
    m_groups = new GroupedTables([] { return new StandingsTable; });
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

int StandingsPage::highlightLimit(qsizetype groupCount)
{
    return groupCount < 2 ? 4 : 2;
}

void StandingsPage::readStore()
{
    const QList<StandingGroup>& groups = m_standings.groups();
    const std::optional<QString>& message = m_standings.errorMessage();
    if (m_standings.isLoading() && groups.isEmpty())
        m_state = State::loading;
    else if (groups.isEmpty())
        m_state = State::empty;
    else
        m_state = State::tables;

    if (m_state == State::empty)
        m_empty->setContent(kIcon, kEmptyTitle, message.value_or(kEmptySubtitle));
    if (m_state == State::tables) {
        m_header->setDetail(ModeTexts::competitionSeasonText(m_store));
        // One table stands alone; several each come under their group's title.
        const bool several = groups.size() >= 2;
        const int highlight = highlightLimit(groups.size());
        m_groups->setGroups(several ? groups : groups.mid(0, 1), several,
                            [highlight](RowTable& table, const StandingGroup& group) {
                                static_cast<StandingsTable&>(table).setRows(group.rows, highlight);
                            });
        if (message && m_note->text() != *message)
            m_note->setText(*message);
        m_note->setVisible(message.has_value());
    }
    m_loading->setVisible(m_state == State::loading);
    m_empty->setVisible(m_state == State::empty);
    m_tables->setVisible(m_state == State::tables);
}
