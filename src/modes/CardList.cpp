#include "CardList.h"

#include "KeyedRows.h"

#include <QVBoxLayout>

CardList::CardList(Make make, Set set, QWidget* parent)
    : QWidget(parent), m_make(std::move(make)), m_set(std::move(set))
{
    setObjectName(QStringLiteral("cardList"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_cards = new KeyedRows(layout, 0);
}

void CardList::setMatches(const QList<Match>& matches)
{
    // Cards stay with their match; only new matches get new cards.
    m_cards->setRows(
        KeyedRows::idsOf(matches),
        [&](qsizetype i) {
            QWidget* card = m_make(matches[i]);
            card->setParent(this);
            // On screen the list has its width: the card is laid out once, at that width.
            if (isVisible())
                card->resize(width(), card->height());
            return card;
        },
        [&](QWidget* card, qsizetype i) { m_set(card, matches[i]); });
}

QList<QWidget*> CardList::cards() const
{
    return m_cards->rows();
}

QList<Separator*> CardList::separators() const
{
    return m_cards->separators();
}

const QList<QString>& CardList::ids() const
{
    return m_cards->keys();
}
