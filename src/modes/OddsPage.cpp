/*
 * Shows odds cards for the current selection, or an empty state with cards from other competitions
 * in their place. The constructor builds every part once in a fixed column, and readStore
 * afterwards only sets contents and toggles visibility. Both card lists come from makeList and
 * share the page's clock.
 */
#include "OddsPage.h"

#include "CardList.h"
#include "ModeEmpty.h"
#include "ModeTexts.h"
#include "OtherOddsSection.h"
#include "SectionHeader.h"
#include "feed/MatchStore.h"
#include "platform/Fonts.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QVBoxLayout>

namespace {

const QString kIcon = QStringLiteral("chart.line.uptrend.xyaxis");

} // namespace

OddsPage::OddsPage(MatchStore& store, QWidget* parent) : MatchModePage(store, parent)
{
    QVBoxLayout* layout = makeColumn();

    m_header = new SectionHeader(QStringLiteral("盘口 · 预测"));
    m_header->setTracking(1.0);
    // Reloads through the match store, which is where the odds shown here come from.
    m_header->setReloadAction([this] { m_store.manualRefresh(); });

    m_cards = makeList(false);
    m_footnote = new TextLabel(QStringLiteral("赔率来自 DraftKings，仅供参考 · 隐含概率已去除抽水"),
                               Fonts::ui(8), Theme::textTertiary());
    m_footnote->setObjectName(QStringLiteral("footnote"));
    m_footnote->setWordWrap(true);
    m_footnote->setContentsMargins(0, 9, 0, 0);
    m_empty = new ModeEmpty(kIcon, QStringLiteral("暂无盘口"), QString());
    // These cards show their league, since they come from other competitions than the selected
    // one.
    m_other = new OtherOddsSection(makeList(true));

    // The header is always there, even above the empty state.
    layout->addWidget(m_header);
    layout->addWidget(m_empty);
    layout->addWidget(m_cards);
    layout->addWidget(m_footnote);
    layout->addWidget(m_other);
    // Has to follow the construction of all parts, because readStore touches each of them.
    refresh();
}

// Gives the list two functions: one makes a card, the other sets a new match on an existing card.
// Both carry the same showLeague, so a card keeps it when reused.
CardList* OddsPage::makeList(bool showLeague)
{
    // The clock is read through the page, so a clock set later reaches cards made later.
    const auto clock = [this] { return m_clock ? m_clock() : CardLayout::systemNow(); };
    return new CardList(
        [clock, showLeague](const Match& match) { return new OddsCardView(match, showLeague, clock); },
        [showLeague](QWidget* card, const Match& match) {
            static_cast<OddsCardView*>(card)->setMatch(match, showLeague);
        });
}

QString OddsPage::emptySubtitle(bool hasUpcoming, const std::optional<Competition>& selected)
{
    // Upcoming matches take precedence: a tournament with matches ahead but no lines gets this
    // text, not the one for a finished tournament.
    if (hasUpcoming)
        return QStringLiteral("ESPN 暂未提供该赛事赔率，通常在赛前 7\u201310 天更新");
    if (selected && selected->kind == Competition::Kind::tournament)
        return QStringLiteral("该赛事已结束或暂无后续赛程，下面是其他赛事的盘口");
    return QStringLiteral("该赛事暂无后续未开赛比赛");
}

void OddsPage::setCardClock(OddsCardView::Clock clock)
{
    m_clock = std::move(clock);
    // Setting each card's own match again makes it read the new clock; the cards of both lists are
    // covered, whichever is visible.
    for (CardList* list : {m_cards, m_other->cardList()}) {
        for (OddsCardView* card : list->cardsAs<OddsCardView>())
            card->setMatch(card->match(), card->showLeague());
    }
}

QList<OddsCardView*> OddsPage::cards() const
{
    return m_cards->cardsAs<OddsCardView>();
}

void OddsPage::readStore()
{
    m_header->setDetail(ModeTexts::competitionSeasonText(m_store));

    const QList<Match> odds = m_store.oddsMatches();
    // Other competitions' lines only stand in for an empty list, never beside a full one.
    const QList<Match> others = odds.isEmpty() ? m_store.otherOddsMatches() : QList<Match>();

    if (odds.isEmpty()) {
        // Tells two reasons apart: matches are ahead but have no lines yet, or no match is ahead
        // at all.
        const bool hasUpcoming = !m_store.upcomingMatches().isEmpty();
        m_empty->setContent(kIcon,
                            hasUpcoming ? QStringLiteral("暂无盘口") : QStringLiteral("暂无未开赛比赛"),
                            emptySubtitle(hasUpcoming, m_store.selectedCompetition()));
    }
    m_empty->setVisible(odds.isEmpty());
    // Keeps the first 14 in the store's order: 20 matches give 14 cards, 5 give 5. An empty list
    // is passed on as well, so the cards follow the store even while hidden.
    m_cards->setMatches(odds.mid(0, kMaxCards));
    m_cards->setVisible(!odds.isEmpty());
    m_footnote->setVisible(!odds.isEmpty());

    m_other->setMatches(others.mid(0, kMaxCards));
    m_other->setVisible(!others.isEmpty());
}
