/*
 * Shows upcoming matches as prediction cards under a header, with a footnote below, or an empty
 * state when there are none. The constructor puts both blocks in one column, and readStore shows
 * one of them and hides the other. Cards get a clock that asks the page for the time, so replacing
 * the page's clock needs no new cards.
 */
#include "PredictionPage.h"

#include "CardList.h"
#include "ModeEmpty.h"
#include "ModeTexts.h"
#include "SectionHeader.h"
#include "feed/MatchStore.h"
#include "platform/Fonts.h"
#include "ui/Paint.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QVBoxLayout>

PredictionPage::PredictionPage(MatchStore& store, QWidget* parent) : MatchModePage(store, parent)
{
    QVBoxLayout* layout = makeColumn();

    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("predictionList"));
    auto* column = new QVBoxLayout(m_list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new SectionHeader(QStringLiteral("预测"));
    m_header->setReloadAction([this] { m_store.manualRefresh(); });

    // The clock is read through the page, so a clock set later reaches cards made later.
    const auto clock = [this] { return m_clock ? m_clock() : CardLayout::systemNow(); };
    // The first function makes a card and the second gives an existing card another match. The
    // cast in the second holds because the first makes nothing but PredictionCardView.
    m_cards = new CardList(
        [clock](const Match& match) { return new PredictionCardView(match, cardColors(), clock); },
        [](QWidget* card, const Match& match) { static_cast<PredictionCardView*>(card)->setMatch(match); });

    m_footnote = new TextLabel(QStringLiteral("预测由胜平负赔率换算，仅供参考 · 赔率来自 DraftKings"),
                               Fonts::ui(8), Theme::textTertiary());
    m_footnote->setObjectName(QStringLiteral("footnote"));
    m_footnote->setWordWrap(true);
    m_footnote->setContentsMargins(0, 9, 0, 0);

    column->addWidget(m_header);
    column->addWidget(m_cards);
    column->addWidget(m_footnote);

    m_empty = new ModeEmpty(QStringLiteral("sparkles"), QStringLiteral("暂无预测"),
                            QStringLiteral("当前没有未开赛比赛"));

    layout->addWidget(m_list);
    layout->addWidget(m_empty);
    // Runs after both blocks exist, since readStore switches their visibility.
    refresh();
}

PredictionCardView::Colors PredictionPage::cardColors()
{
    return {Theme::accent(), Paint::white(0.34), QColor::fromRgbF(0.36f, 0.66f, 1.0f)};
}

void PredictionPage::setCardClock(PredictionCardView::Clock clock)
{
    m_clock = std::move(clock);
    // Cards already hold the forwarding clock, so they need no new function. Setting each card's
    // own match again makes it read the time anew.
    for (PredictionCardView* card : cards())
        card->setMatch(card->match());
}

QList<PredictionCardView*> PredictionPage::cards() const
{
    return m_cards->cardsAs<PredictionCardView>();
}

void PredictionPage::readStore()
{
    const QList<Match> upcoming = m_store.upcomingMatches();
    const bool empty = upcoming.isEmpty();
    // Without upcoming matches: the empty state alone, no header and no footnote.
    m_empty->setVisible(empty);
    // The hidden list keeps its old cards until a later reading with matches replaces them.
    m_list->setVisible(!empty);
    if (empty)
        return;
    // The fallback text keeps the detail label filled when the store gives no competition text.
    m_header->setDetail(ModeTexts::competitionSeasonText(m_store).value_or(QStringLiteral("默认赛事")));
    // Every upcoming match gets a card; one without lines shows its note.
    m_cards->setMatches(upcoming.mid(0, kMaxCards));
}
