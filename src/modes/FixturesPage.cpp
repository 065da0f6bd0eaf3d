/*
 * Fills two match sections and an empty state from the match store. All three widgets are made
 * once and stay in the column, so readStore() only changes their contents and switches their
 * visibility.
 */
#include "FixturesPage.h"

#include "MatchSection.h"
#include "ModeEmpty.h"
#include "feed/MatchStore.h"

#include <QVBoxLayout>

FixturesPage::FixturesPage(MatchStore& store, QWidget* parent) : MatchModePage(store, parent)
{
    QVBoxLayout* layout = makeColumn();
    m_live = new MatchSection(QStringLiteral("正在进行"), true);
    m_live->setObjectName(QStringLiteral("section:live"));
    m_upcoming = new MatchSection(QStringLiteral("即将开赛"), false);
    m_upcoming->setObjectName(QStringLiteral("section:upcoming"));
    m_empty =
        new ModeEmpty(QStringLiteral("calendar.badge.clock"), QStringLiteral("暂无近期赛程"), QString());
    layout->addWidget(m_live);
    layout->addWidget(m_upcoming);
    layout->addWidget(m_empty);
    refresh();
}

// Writes to all three widgets, so it must not run before the constructor has made them.
void FixturesPage::readStore()
{
    // The two sections are independent; the empty state only when both are empty.
    const QList<Match> live = m_store.liveMatches();
    const QList<Match> upcoming = m_store.upcomingMatches();
    // An emptied section is hidden without being handed the empty list, so its old rows stay in
    // place until matches come back.
    if (!live.isEmpty())
        m_live->setMatches(m_store, live);
    m_live->setVisible(!live.isEmpty());
    if (!upcoming.isEmpty())
        m_upcoming->setMatches(m_store, upcoming);
    m_upcoming->setVisible(!upcoming.isEmpty());

    const bool empty = live.isEmpty() && upcoming.isEmpty();
    if (empty) {
        // The results are only asked for here, to choose the hint.
        const QString subtitle = m_store.resultMatches().isEmpty()
                                     ? QStringLiteral("该赛事暂无比赛数据")
                                     : QStringLiteral("可切换到「赛果」查看已结束的比赛");
        m_empty->setContent(QStringLiteral("calendar.badge.clock"), QStringLiteral("暂无近期赛程"), subtitle);
    }
    m_empty->setVisible(empty);
}
