/*
 * Stacks a hairline, a title row and a column of cards supplied by the caller. Matches go straight
 * through to that column, and the cards are read back from it. The section stores no matches
 * itself, so what it shows depends on the last list given to setMatches.
 */
#include "OtherOddsSection.h"

#include "CardList.h"
#include "platform/Fonts.h"
#include "ui/OddsCardView.h"
#include "ui/Separator.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QBoxLayout>

using Weight = Fonts::Weight;

OtherOddsSection::OtherOddsSection(CardList* list, QWidget* parent) : QWidget(parent), m_cards(list)
{
    setObjectName(QStringLiteral("otherOdds"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The hairline, 12 below what precedes it.
    auto* rule = new QWidget;
    // The gap above the hairline is a margin of this wrapper, because the outer column has neither
    // margins nor spacing.
    auto* ruleBox = new QVBoxLayout(rule);
    ruleBox->setContentsMargins(0, 12, 0, 0);
    ruleBox->setSpacing(0);
    m_separator = new Separator(Qt::Horizontal, 0);
    ruleBox->addWidget(m_separator);

    // A header row of its own: 9 above, nothing below, no reload button.
    auto* row = new QWidget;
    auto* rowBox = new QHBoxLayout(row);
    rowBox->setContentsMargins(0, 9, 0, 0);
    rowBox->setSpacing(6);
    m_title =
        new TextLabel(QStringLiteral("其他赛事盘口"),
                      Fonts::ui(10, Weight::heavy, Fonts::Design::standard, 1.0), Theme::textSecondary());
    m_hint = new TextLabel(QStringLiteral("选择该赛事可查看本赛事盘口"), Fonts::ui(8), Theme::textTertiary());
    rowBox->addWidget(m_title, 0, Qt::AlignVCenter);
    rowBox->addStretch(1);
    rowBox->addWidget(m_hint, 0, Qt::AlignVCenter);

    column->addWidget(rule);
    column->addWidget(row);
    // Adding the list to this layout makes the section its parent, so Qt deletes the cards
    // together with the section.
    column->addWidget(m_cards);
}

void OtherOddsSection::setMatches(const QList<Match>& matches)
{
    m_cards->setMatches(matches);
}

QList<OddsCardView*> OtherOddsSection::cards() const
{
    return m_cards->cardsAs<OddsCardView>();
}
