#include "CardList.h"

#include "ui/Separator.h"

#include <QHash>
#include <QVBoxLayout>

CardList::CardList(Make make, Set set, QWidget* parent)
    : QWidget(parent), m_make(std::move(make)), m_set(std::move(set))
{
    setObjectName(QStringLiteral("cardList"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void CardList::setMatches(const QList<Match>& matches)
{
    // Cards stay with their match; only new matches get new cards.
    QMultiHash<QString, QWidget*> old;
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (m_cards[i])
            old.insert(m_ids[i], m_cards[i]);
    }
    QList<QPointer<QWidget>> cards;
    QList<QString> ids;
    cards.reserve(matches.size());
    bool sameOrder = matches.size() == m_cards.size();
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const Match& match = matches[i];
        QWidget* card = nullptr;
        if (const auto found = old.find(match.id); found != old.end()) {
            card = found.value();
            old.erase(found);
            m_set(card, match);
        } else {
            card = m_make(match);
            card->setParent(this);
            // On screen the list has its width: the card is laid out once, at that width.
            if (isVisible())
                card->resize(width(), card->height());
        }
        if (sameOrder && m_cards[i] != card)
            sameOrder = false;
        cards.append(card);
        ids.append(match.id);
    }
    for (QWidget* gone : std::as_const(old))
        delete gone;
    m_cards = std::move(cards);
    m_ids = std::move(ids);
    if (!sameOrder)
        arrange();
}

void CardList::arrange()
{
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    const qsizetype needed = std::max<qsizetype>(0, m_cards.size() - 1);
    while (m_separators.size() > needed)
        delete m_separators.takeLast();
    while (m_separators.size() < needed)
        m_separators.append(new Separator(Qt::Horizontal, 0, this));
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        m_layout->addWidget(m_cards[i]);
        m_cards[i]->show();
        if (i < needed) {
            m_layout->addWidget(m_separators[i]);
            m_separators[i]->show();
        }
    }
}

QList<QWidget*> CardList::cards() const
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& card : m_cards) {
        if (card)
            out.append(card);
    }
    return out;
}
