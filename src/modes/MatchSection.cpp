#include "MatchSection.h"

#include "ModeTexts.h"
#include "SectionHeader.h"
#include "feed/MatchStore.h"
#include "ui/MatchRow.h"
#include "ui/Separator.h"

#include <QBoxLayout>
#include <QMultiHash>

MatchSection::MatchSection(const QString& title, bool live, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("matchSection"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_header = new SectionHeader(title);
    m_header->setLive(live);
    m_header->setCount(0);
    m_layout->addWidget(m_header);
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
    QMultiHash<QString, MatchRow*> old;
    for (const QPointer<MatchRow>& row : std::as_const(m_rows)) {
        if (row)
            old.insert(row->match().id, row);
    }
    QList<QPointer<MatchRow>> rows;
    rows.reserve(matches.size());
    bool sameOrder = matches.size() == m_rows.size();
    for (qsizetype i = 0; i < matches.size(); ++i) {
        const Match& match = matches[i];
        MatchRow* row = nullptr;
        if (const auto found = old.find(match.id); found != old.end()) {
            row = found.value();
            old.erase(found);
            row->setMatch(match, showLeague, now);
        } else {
            row = new MatchRow(match, showLeague, now, this);
            if (m_loader)
                row->setLoader(m_loader);
        }
        if (sameOrder && m_rows[i] != row)
            sameOrder = false;
        rows.append(row);
    }
    for (MatchRow* gone : std::as_const(old))
        delete gone;
    m_rows = std::move(rows);
    if (!sameOrder)
        arrange();
}

void MatchSection::arrange()
{
    // Take everything below the header out and lay it in again in the new order.
    while (m_layout->count() > 1)
        delete m_layout->takeAt(1);
    const qsizetype needed = std::max<qsizetype>(0, m_rows.size() - 1);
    while (m_separators.size() > needed)
        delete m_separators.takeLast();
    while (m_separators.size() < needed)
        m_separators.append(new Separator(Qt::Horizontal, kSeparatorInset, this));
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        m_layout->addWidget(m_rows[i]);
        m_rows[i]->show();
        if (i < needed) {
            m_layout->addWidget(m_separators[i]);
            m_separators[i]->show();
        }
    }
}

void MatchSection::setNow(double now)
{
    for (const QPointer<MatchRow>& row : std::as_const(m_rows)) {
        if (row)
            row->setNow(now);
    }
}

void MatchSection::setLoader(ImageLoader* loader)
{
    m_loader = loader;
    for (const QPointer<MatchRow>& row : std::as_const(m_rows)) {
        if (row)
            row->setLoader(loader);
    }
}

QList<MatchRow*> MatchSection::rows() const
{
    QList<MatchRow*> out;
    for (const QPointer<MatchRow>& row : m_rows) {
        if (row)
            out.append(row);
    }
    return out;
}
