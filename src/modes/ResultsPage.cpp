/*
 * Keeps a results section and an empty state in one column and shows one of them, depending on
 * whether the store has results at each reading.
 */
#include "ResultsPage.h"

#include "MatchSection.h"
#include "ModeEmpty.h"
#include "feed/MatchStore.h"

#include <QVBoxLayout>

ResultsPage::ResultsPage(MatchStore& store, QWidget* parent) : MatchModePage(store, parent)
{
    QVBoxLayout* layout = makeColumn();
    m_results = new MatchSection(QStringLiteral("最新赛果"), false);
    m_results->setObjectName(QStringLiteral("section:results"));
    m_empty = new ModeEmpty(QStringLiteral("flag.checkered"), QStringLiteral("暂无赛果"),
                            QStringLiteral("比赛结束后会自动更新"));
    layout->addWidget(m_results);
    layout->addWidget(m_empty);
    refresh();
}

void ResultsPage::readStore()
{
    const QList<Match> results = m_store.resultMatches();
    // An empty list skips the update, so the section, hidden just below, keeps its earlier
    // matches.
    if (!results.isEmpty())
        m_results->setMatches(m_store, results);
    m_results->setVisible(!results.isEmpty());
    m_empty->setVisible(results.isEmpty());
}
