#pragma once
#include "model/Match.h"

#include <QList>
#include <QWidget>
#include <functional>

class CardList;
class OddsCardView;
class Separator;
class TextLabel;

// The betting lines of other competitions, shown under an odds page whose own competitions
// have none: a hairline 12 below what precedes it, the row "其他赛事盘口" with a hint at its
// trailing end, and the odds cards with their competition chips. No footnote.
class OtherOddsSection : public QWidget {
    Q_OBJECT
public:
    // `list` is the column of cards, made by the page.
    explicit OtherOddsSection(CardList* list, QWidget* parent = nullptr);

    void setMatches(const QList<Match>& matches);

    Separator* separator() const { return m_separator; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* hintLabel() const { return m_hint; }
    CardList* cardList() const { return m_cards; }
    QList<OddsCardView*> cards() const;

private:
    Separator* m_separator;
    TextLabel* m_title;
    TextLabel* m_hint;
    CardList* m_cards;
};
