#pragma once
#include "MatchModePage.h"
#include "model/Competition.h"
#include "ui/OddsCardView.h"

#include <optional>

class CardList;
class MatchStore;
class ModeEmpty;
class OtherOddsSection;
class SectionHeader;
class TextLabel;

// The betting lines ("盘口"): a header ("盘口 · 预测", the competition when one is selected,
// a reload button), then one odds card per upcoming match with lines (at most 14) and a
// footnote; without such matches an empty state that says why, followed, when other
// competitions held by the store have lines, by their cards (at most 6).
class OddsPage : public MatchModePage {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxCards = 14;

    explicit OddsPage(MatchStore& store, QWidget* parent = nullptr);

    // The explanation under the empty state.
    static QString emptySubtitle(bool hasUpcoming, const std::optional<Competition>& selected);

    // The clock the cards take their day labels from (the system clock unless set); the cards
    // on show read it at once.
    void setCardClock(OddsCardView::Clock clock);

    SectionHeader* header() const { return m_header; }
    CardList* cardList() const { return m_cards; }
    QList<OddsCardView*> cards() const;
    TextLabel* footnote() const { return m_footnote; }
    ModeEmpty* emptyState() const { return m_empty; }
    OtherOddsSection* otherSection() const { return m_other; }

protected:
    void readStore() override;

private:
    CardList* makeList(bool showLeague);

    SectionHeader* m_header;
    CardList* m_cards;
    TextLabel* m_footnote;
    ModeEmpty* m_empty;
    OtherOddsSection* m_other;
    OddsCardView::Clock m_clock;
};
