#pragma once
#include "MatchModePage.h"
#include "ui/PredictionCardView.h"

class CardList;
class MatchStore;
class ModeEmpty;
class SectionHeader;
class TextLabel;

// The predictions ("预测"): a header with the competition and a reload button, one prediction
// card per upcoming match (at most 12, with or without betting lines), full-width hairlines
// between them and a footnote; without upcoming matches only an empty state.
class PredictionPage : public MatchModePage {
    Q_OBJECT
public:
    static constexpr qsizetype kMaxCards = 12;

    explicit PredictionPage(MatchStore& store, QWidget* parent = nullptr);

    // The colours of the home, draw and away parts of every card.
    static PredictionCardView::Colors cardColors();

    // The clock the cards take their day labels from (the system clock unless set); the cards
    // on show read it at once.
    void setCardClock(PredictionCardView::Clock clock);

    SectionHeader* header() const { return m_header; }
    CardList* cardList() const { return m_cards; }
    QList<PredictionCardView*> cards() const;
    TextLabel* footnote() const { return m_footnote; }
    ModeEmpty* emptyState() const { return m_empty; }
    // The header, the cards and the footnote, shown together.
    QWidget* listBlock() const { return m_list; }

protected:
    void readStore() override;

private:
    QWidget* m_list;
    SectionHeader* m_header;
    CardList* m_cards;
    TextLabel* m_footnote;
    ModeEmpty* m_empty;
    PredictionCardView::Clock m_clock;
};
