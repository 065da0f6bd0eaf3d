#pragma once
#include "model/Match.h"

#include <QList>
#include <QWidget>
#include <functional>

class KeyedRows;
class Separator;

// A column of cards, one per match in list order, with full-width hairlines between them
// (none after the last). Setting new matches keeps the card of every match that stays (by
// id) and only sets it again, so a clock tick or a refresh rebuilds no card and moves
// nothing; cards of new matches are made, those of matches that left are deleted.
class CardList : public QWidget {
    Q_OBJECT
public:
    // Makes the card of a match; sets an existing card to a (perhaps changed) match.
    using Make = std::function<QWidget*(const Match& match)>;
    using Set = std::function<void(QWidget* card, const Match& match)>;

    CardList(Make make, Set set, QWidget* parent = nullptr);

    void setMatches(const QList<Match>& matches);

    // The cards and separators in display order.
    QList<QWidget*> cards() const;
    QList<Separator*> separators() const;
    // The match ids in display order.
    const QList<QString>& ids() const;

    template <class Card> QList<Card*> cardsAs() const
    {
        QList<Card*> out;
        for (QWidget* card : cards()) {
            if (auto* typed = qobject_cast<Card*>(card))
                out << typed;
        }
        return out;
    }

private:
    Make m_make;
    Set m_set;
    KeyedRows* m_cards;
};
