/*
 * Builds the page's parts once, then fills them from the stores in readStore, which settles on one
 * of three states. A choice in the menu goes to the shared board object, not to the page. The page
 * follows that object's change signal, so a category set from elsewhere takes the same path as one
 * chosen here.
 */
#include "PlayersPage.h"

#include "BoardMenu.h"
#include "LoadingBlock.h"
#include "ModeEmpty.h"
#include "ModeTexts.h"
#include "PlayerBoard.h"
#include "PlayersTable.h"
#include "ReloadButton.h"
#include "detail/PlayerLeadersStore.h"
#include "detail/StandingsStore.h"
#include "feed/MatchStore.h"
#include "platform/Fonts.h"
#include "ui/StandingsTeamMap.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>

namespace {

const QString kIcon = QStringLiteral("person.2");
const QString kEmptyTitle = QStringLiteral("暂无球员数据");
const QString kEmptySubtitle = QStringLiteral("该赛事暂未提供球员榜");

} // namespace

PlayersPage::PlayersPage(MatchStore& store, StandingsStore& standings, PlayerLeadersStore& players,
                         PlayerBoard& board, QWidget* parent)
    : DetailModePage(store, {&standings, &players}, parent), m_standings(standings), m_players(players),
      m_board(board)
{
    follow(&board, &PlayerBoard::categoryChanged);

    // The header row of every section, with the board menu in the title's place.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("sectionHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 12, 0, 2);
    row->setSpacing(6);
    m_menu = new BoardMenu;
    connect(m_menu, &BoardMenu::chosen, &board, &PlayerBoard::setCategory);
    m_competition = new TextLabel(QString(), Fonts::ui(9, Fonts::Weight::medium), Theme::textTertiary());
    m_competition->setObjectName(QStringLiteral("sectionDetail"));
    m_reload = new ReloadButton;
    // The player store is the context of this connection, so the link ends with the store and the
    // captured reference is not used after it.
    connect(m_reload, &QAbstractButton::clicked, &players, [&players] { players.reload(); });
    row->addWidget(m_menu, 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_competition, 0, Qt::AlignVCenter);
    row->addWidget(m_reload, 0, Qt::AlignVCenter);

    m_table = new PlayersTable;
    makeParts(new LoadingBlock(QStringLiteral("正在获取球员数据…"),
                               QStringLiteral("首次加载需要获取球员资料，请稍候")),
              new ModeEmpty(kIcon, kEmptyTitle, kEmptySubtitle), QStringLiteral("players.board"), header,
              m_table);
    // The first refresh comes last because readStore uses the menu, the label, the table and the
    // empty state made above.
    refresh();
}

void PlayersPage::setLoader(ImageLoader* loader)
{
    m_table->setLoader(loader);
}

void PlayersPage::readStore()
{
    const PlayerStatCategory category = m_board.category();
    const std::optional<PlayerLeaderCategory> board = m_players.category(category);
    const std::optional<QString>& message = m_players.errorMessage();
    // Loading counts only while no category at all is held, so a reload over existing boards keeps
    // the board on screen. If other categories are held but this one is missing or has no entries,
    // the state is empty, even during a load.
    if (m_players.isLoading() && m_players.categories().isEmpty())
        m_state = State::loading;
    else if (board && !board->entries.isEmpty())
        m_state = State::board;
    else
        m_state = State::empty;

    // The store's message takes the place of the default subtitle. The content is set on each
    // empty reading, so an older message does not stay behind.
    if (m_state == State::empty)
        emptyState()->setContent(kIcon, kEmptyTitle, message.value_or(kEmptySubtitle));
    if (m_state == State::board) {
        // These parts are updated only for a board; in the other states they keep their earlier
        // content.
        m_menu->setCategory(category);
        const std::optional<QString> competition = ModeTexts::competitionSeasonText(m_store);
        m_competition->setText(competition.value_or(QString()));
        // Without a competition text the label is hidden as well as cleared.
        m_competition->setVisible(competition.has_value());
        // The club look-up is made once per reading, not once per row.
        const QHash<QString, StandingRow> teams = standingsTeamMap(m_standings.groups());
        m_table->setBoard(
            *board, category, [this](const QString& id) { return m_players.profile(id); }, teams);
        setNote(message);
    }
    showState(m_state);
}
