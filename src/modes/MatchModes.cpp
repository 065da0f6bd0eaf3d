/*
 * Registers builders for the fixtures and results pages and holds the pages with their shared
 * base. A store signal reaches storeChanged(), which either refreshes at once or marks the page
 * stale for showEvent(); both ways end in the page's readStore(). Each page builds its widgets
 * first and then calls refresh() itself.
 */
#include "MatchModes.h"

#include "ModeBlocks.h"
#include "feed/MatchStore.h"
#include "mainview/ContentView.h"

#include <QVBoxLayout>

namespace {

QVBoxLayout* column(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

void installMatchModes(ContentView& view)
{
    // The page keeps a reference to the view's store, so the store must outlive it.
    view.setModeBuilder(DetailMode::fixtures, [](ContentView& v) { return new FixturesPage(v.store()); });
    view.setModeBuilder(DetailMode::results, [](ContentView& v) { return new ResultsPage(v.store()); });
}

// MatchModePage

MatchModePage::MatchModePage(MatchStore& store, QWidget* parent) : QWidget(parent), m_store(store)
{
    // The braced list compiles because the four signals share one member function type; a signal
    // with other parameters needs its own connect().
    for (auto signal : {&MatchStore::matchesChanged, &MatchStore::nowChanged, &MatchStore::selectedIDChanged,
                        &MatchStore::hiddenCompetitionIDsChanged})
        connect(&m_store, signal, this, &MatchModePage::storeChanged);
}

// Calls a virtual method, so the derived constructors call it, not the base one, where no override
// could be reached yet.
void MatchModePage::refresh()
{
    m_stale = false;
    readStore();
}

void MatchModePage::storeChanged()
{
    // A page out of sight catches up when it is shown again.
    if (isHidden()) {
        // However many changes arrive while hidden, they cost one read at the next show.
        m_stale = true;
        return;
    }
    refresh();
}

void MatchModePage::showEvent(QShowEvent* event)
{
    // The show event comes before the first paint, so old content is not drawn first.
    if (m_stale)
        refresh();
    QWidget::showEvent(event);
}

// FixturesPage

FixturesPage::FixturesPage(MatchStore& store, QWidget* parent) : MatchModePage(store, parent)
{
    // The layout is installed on the page, so the widgets added below become its children and need
    // no parent argument.
    QVBoxLayout* layout = column(this);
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

void FixturesPage::readStore()
{
    // The two sections are independent; the empty state only when both are empty.
    const QList<Match> live = m_store.liveMatches();
    const QList<Match> upcoming = m_store.upcomingMatches();
    // An empty list is not passed on: the section is merely hidden and keeps its previous rows
    // until it has matches again.
    if (!live.isEmpty())
        m_live->setMatches(m_store, live);
    m_live->setVisible(!live.isEmpty());
    if (!upcoming.isEmpty())
        m_upcoming->setMatches(m_store, upcoming);
    m_upcoming->setVisible(!upcoming.isEmpty());

    const bool empty = live.isEmpty() && upcoming.isEmpty();
    if (empty) {
        // With nothing live or upcoming, the hint depends on finished matches: none says there is
        // no data, some points to the results.
        const QString subtitle = m_store.resultMatches().isEmpty()
                                     ? QStringLiteral("该赛事暂无比赛数据")
                                     : QStringLiteral("可切换到「赛果」查看已结束的比赛");
        m_empty->setContent(QStringLiteral("calendar.badge.clock"), QStringLiteral("暂无近期赛程"), subtitle);
    }
    m_empty->setVisible(empty);
}

// ResultsPage

ResultsPage::ResultsPage(MatchStore& store, QWidget* parent) : MatchModePage(store, parent)
{
    QVBoxLayout* layout = column(this);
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
    if (!results.isEmpty())
        m_results->setMatches(m_store, results);
    // The two conditions are opposites, so either the section or the empty state is shown, not
    // both.
    m_results->setVisible(!results.isEmpty());
    m_empty->setVisible(results.isEmpty());
}
