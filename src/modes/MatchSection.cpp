/*
 * Joins a header to a keyed list of match rows. The store overload of setMatches() works out the
 * subtitle, the league flag and the clock, then passes them to the plain overload, which updates
 * the header and leaves reuse, order and hairlines to KeyedRows.
 */
#include "MatchSection.h"

#include "KeyedRows.h"
#include "ModeTexts.h"
#include "SectionHeader.h"
#include "feed/MatchStore.h"
#include "ui/MatchRow.h"

#include <QBoxLayout>

MatchSection::MatchSection(const QString& title, bool live, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("matchSection"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new SectionHeader(title);
    m_header->setLive(live);
    m_header->setCount(0);
    layout->addWidget(m_header);
    // Made after the header is in the layout, so KeyedRows counts one leading item and places its
    // rows below it.
    m_rows = new KeyedRows(layout, kSeparatorInset);
}

void MatchSection::setMatches(const MatchStore& store, const QList<Match>& matches)
{
    std::optional<QString> subtitle;
    if (const std::optional<Competition> selected = store.selectedCompetition())
        subtitle = ModeTexts::sectionSubtitle(store, *selected, matches);
    setMatches(matches, ModeTexts::showLeague(store), store.now(), std::move(subtitle));
}

void MatchSection::setMatches(const QList<Match>& matches, bool showLeague, double now,
                              std::optional<QString> subtitle)
{
    m_header->setCount(matches.size());
    m_header->setDetail(std::move(subtitle));

    // Rows stay with their match; only new matches get new rows.
    m_rows->setRows(
        KeyedRows::idsOf(matches),
        [&](qsizetype i) {
            // Both callbacks run before setRows() returns and are not kept, so capturing the
            // arguments by reference is enough.
            auto* row = new MatchRow(matches[i], showLeague, now, this);
            if (m_loader)
                row->setLoader(m_loader);
            return row;
        },
        [&](QWidget* row, qsizetype i) {
            // The cast holds because the callback above makes every row in this list, and it makes
            // only MatchRow.
            static_cast<MatchRow*>(row)->setMatch(matches[i], showLeague, now);
        });
}

void MatchSection::setLoader(ImageLoader* loader)
{
    // Remembered as well as handed out, so rows made later get the same loader.
    m_loader = loader;
    for (MatchRow* row : rows())
        row->setLoader(loader);
}

QList<MatchRow*> MatchSection::rows() const
{
    return m_rows->rowsAs<MatchRow>();
}

QList<Separator*> MatchSection::separators() const
{
    return m_rows->separators();
}
