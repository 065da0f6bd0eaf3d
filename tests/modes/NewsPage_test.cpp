// The news mode over a real news store fed by the fake server with the recorded eng.1 news
// list, on a clock set shortly after the recording.
#include "PageWindow.h"
#include "detail/DetailTesting.h"
#include "detail/NewsStore.h"
#include "detail/PlayerLeadersStore.h"
#include "detail/StandingsStore.h"
#include "detail/TeamStatsStore.h"
#include "mainview/ContentArea.h"
#include "mainview/MainViewTesting.h"
#include "modes/LoadingBlock.h"
#include "modes/ModeEmpty.h"
#include "modes/NewsPage.h"
#include "modes/ReloadButton.h"
#include "modes/SectionHeader.h"
#include "support/Fixtures.h"
#include "support/ManualSleeper.h"
#include "support/RecordingOpener.h"
#include "ui/NewsRowView.h"
#include "ui/Paint.h"
#include "ui/QuietScrollArea.h"
#include "ui/Separator.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace MainViewTesting;
using DetailTesting::finish;
using DetailTesting::Running;
using namespace Qt::Literals::StringLiterals;
using Response = FakeEspnServer::Response;

namespace {

// Serves both as the route key on the fake server and as the path that requests are compared with,
// so it has to match character for character what the news store asks for.
const QString kEngland = u"/apis/site/v2/sports/soccer/eng.1/news"_s;
const QString kSpain = u"/apis/site/v2/sports/soccer/esp.1/news"_s;
// 2025-06-01 14:00 UTC, shortly after the recording.
constexpr double k0601 = 1748786400;

// Reads the age texts in the page's row order, so one list comparison checks the wording and the
// sorting together.
QStringList ages(const QList<NewsRowView*>& rows)
{
    QStringList out;
    for (const NewsRowView* row : rows)
        out << row->content().age.text;
    return out;
}

} // namespace

// Each test loads the news store itself; the page only follows that store and the match store's
// selection. SetUp prepares the server's answer and the clock, makePage then builds the match
// store and the page, and a test that needs another answer replaces the route before it calls load
// or reload.
class NewsPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sandbox.clock = k0601;
        // Recorded pictures point at the fake server, which answers 404: nothing leaves this machine.
        recording = Fixtures::read(u"news/eng.1_2025-06-01_news.json"_s);
        // The host is swapped before the bytes are routed, because the response is built from them
        // on the next line.
        recording.replace("https://a.espncdn.com", sandbox.server.baseUrl().toString().toUtf8());
        sandbox.server.route(kEngland, Response::json(recording));
        // The lambda reads sandbox.clock at every call, so a test that moves the clock later moves
        // the news store's time too.
        news.setClock([this] { return sandbox.clock; });
    }

    // Passing std::nullopt gives a page without a selection. No news is loaded here, so the page
    // starts from whatever the news store holds, which is nothing in a fresh test.
    void makePage(std::optional<QString> selection = u"eng.1"_s)
    {
        store = sandbox.makeStore();
        store->setSelectedID(std::move(selection));
        // The window's layout becomes the page's owner through addWidget, so this raw pointer is
        // good only as long as window lives.
        page = new NewsPage(*store, news);
        window = pageWindow(page, 1200);
    }

    int requestsTo(const QString& path) const
    {
        int n = 0;
        for (const auto& request : sandbox.server.requests())
            n += request.path == path ? 1 : 0;
        return n;
    }

    // Members are destroyed from the bottom up: window takes the page with it first, then the
    // match store, the news store and the sandbox go. Moving window above the stores would leave
    // the page alive after the objects it was built on.
    Sandbox sandbox;
    QByteArray recording;
    NewsStore news;
    std::unique_ptr<MatchStore> store;
    std::unique_ptr<QWidget> window;
    NewsPage* page = nullptr;
};

TEST_F(NewsPageTest, StatesInTheirOrder)
{
    makePage();
    // Never loaded: the empty state with its own explanation.
    EXPECT_EQ(page->state(), NewsPage::State::empty);
    // isVisible is true only when the parents are shown too, which is why pageWindow shows the
    // window before any check.
    EXPECT_TRUE(page->emptyState()->isVisible());
    EXPECT_FALSE(page->listView()->isVisible());
    EXPECT_EQ(page->emptyState()->icon(), u"newspaper"_s);
    EXPECT_EQ(page->emptyState()->title(), u"暂无资讯"_s);
    EXPECT_EQ(page->emptyState()->subtitle(), u"该赛事暂无新闻"_s);

    // Loading with nothing to show: the shared block, no second line.
    sandbox.server.route(kEngland, Response::held(recording));
    // The held answer keeps this request open, so the loading state stays put while it is checked.
    // Without it the load could end before settle returns.
    const Running loading(news.load({u"eng.1"_s}));
    settle();
    EXPECT_EQ(page->state(), NewsPage::State::loading);
    EXPECT_TRUE(page->loadingBlock()->isVisible());
    EXPECT_FALSE(page->emptyState()->isVisible());
    EXPECT_EQ(page->loadingBlock()->title(), u"正在获取资讯…"_s);
    EXPECT_EQ(page->loadingBlock()->subtitle(), std::nullopt);
    // The request must have reached the server first; a release before that would find nothing to
    // let go.
    ASSERT_TRUE(waitUntil([&] { return sandbox.server.heldCount() == 1; }));
    sandbox.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return loading.finished(); }));
    settle();
    EXPECT_EQ(page->state(), NewsPage::State::list);
    EXPECT_TRUE(page->listView()->isVisible());
    EXPECT_FALSE(page->loadingBlock()->isVisible());

    // A reload with articles on show keeps the list.
    sandbox.server.route(kEngland, Response::held(recording));
    news.reload();
    settle();
    // Proves that the reload is really under way; otherwise the list state checked next would say
    // nothing about reloading.
    EXPECT_TRUE(news.isLoading());
    EXPECT_EQ(page->state(), NewsPage::State::list);
    ASSERT_TRUE(waitUntil([&] { return sandbox.server.heldCount() == 1; }));
    sandbox.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !news.isLoading(); }));

    // Another competition that fails: nothing to show, and its status text explains why.
    sandbox.server.route(kSpain, Response::withStatus(500));
    // A true result means that the load came to its end, not that it succeeded: the server answers
    // 500 here.
    ASSERT_TRUE(finish(news.load({u"esp.1"_s})));
    settle();
    EXPECT_EQ(page->state(), NewsPage::State::empty);
    // The same empty state as at the start, but the subtitle now comes from the failed load
    // instead of the fixed explanation.
    EXPECT_EQ(page->emptyState()->subtitle(), u"资讯加载失败，请检查网络"_s);
    EXPECT_FALSE(page->listView()->isVisible());
}

TEST_F(NewsPageTest, TheRecordedListWithItsAgesAndRules)
{
    makePage();
    ASSERT_TRUE(finish(news.load({u"eng.1"_s})));
    settle();
    ASSERT_EQ(page->state(), NewsPage::State::list);

    SectionHeader* header = page->header();
    EXPECT_EQ(header->title(), u"资讯"_s);
    EXPECT_EQ(header->titleLabel()->color(), Theme::textSecondary());
    EXPECT_EQ(header->detailLabel()->text(), u"英超"_s);
    EXPECT_TRUE(header->reloadButton()->isVisible());
    EXPECT_FALSE(page->errorNote()->isVisible());

    // Six articles, newest first, each with a full-width rule under it, the last one included.
    const QList<NewsRowView*> rows = page->rows();
    ASSERT_EQ(rows.size(), 6);
    // The clock stands at 14:00 UTC, so 55 minutes is still given in minutes, 21 and 22 hours in
    // hours, and the oldest article in days.
    EXPECT_EQ(ages(rows), (QStringList{"10分钟前", "39分钟前", "55分钟前", "21小时前", "22小时前", "1天前"}));
    EXPECT_EQ(rows[0]->article().id, u"45419698"_s);
    EXPECT_EQ(rows[1]->content().byline->text, u"· Sam Tighe"_s);
    const QList<Separator*> separators = page->separators();
    ASSERT_EQ(separators.size(), 6);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(separators[i]->insetLeading(), 0);
        EXPECT_EQ(separators[i]->width(), rows[i]->width());
        // QRect::bottom() is the last pixel row inside the rectangle, y + height - 1. A row at y 0
        // with height 50 has bottom 49, so its rule belongs at 50, without a gap or an overlap.
        EXPECT_EQ(separators[i]->y(), rows[i]->geometry().bottom() + 1);
        // Rows are as tall as their content at their width.
        EXPECT_EQ(rows[i]->height(), rows[i]->heightForWidth(rows[i]->width()));
        // The width pageWindow gives its window; with zero margins the rows get all of it.
        EXPECT_EQ(rows[i]->width(), 303);
    }
}

TEST_F(NewsPageTest, APartlyFailedLoadIsNotedUnderTheList)
{
    sandbox.server.route(kSpain, Response::withStatus(500));
    makePage(std::nullopt);
    // The ids to load are passed in directly, so both competitions are asked for although nothing
    // is selected. One succeeds and one fails, which gives a list and a note together.
    ASSERT_TRUE(finish(news.load({u"eng.1"_s, u"esp.1"_s})));
    settle();
    ASSERT_EQ(page->state(), NewsPage::State::list);
    EXPECT_EQ(page->rows().size(), 6);
    // No selection: the fixed name.
    EXPECT_EQ(page->header()->detailLabel()->text(), u"默认赛事"_s);
    TextLabel* note = page->errorNote();
    ASSERT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), u"部分赛事资讯加载失败"_s);
    EXPECT_EQ(note->color(), Paint::withOpacity(Theme::warning(), 0.8));
    EXPECT_EQ(note->contentsMargins().top(), 8);
    const Separator* last = page->separators().last();
    // Both positions are mapped to the page first, since y() counts from a widget's own parent and
    // the two need not share one.
    EXPECT_GT(note->mapTo(page, QPoint(0, 0)).y(), last->mapTo(page, QPoint(0, 0)).y());
}

TEST_F(NewsPageTest, HeaderNamesTheSelectionAlone)
{
    makePage();
    ASSERT_TRUE(finish(news.load({u"eng.1"_s})));
    settle();
    const struct {
        std::optional<QString> selection;
        const char16_t* text;
    } cases[] = {
        {u"eng.1"_s, u"英超"},
        {u"fifa.world"_s, u"世界杯"},
        {std::nullopt, u"默认赛事"},
        // An id the catalogue does not hold counts as no selection.
        {u"xyz.9"_s, u"默认赛事"},
    };
    // One page goes through the cases in turn and no news is loaded in between, so the text can
    // only follow the selection.
    for (const auto& c : cases) {
        store->setSelectedID(c.selection);
        settle();
        EXPECT_EQ(page->header()->detailLabel()->text(), QString::fromUtf16(c.text));
    }
}

TEST_F(NewsPageTest, ReloadButtonReloadsTheNewsAlone)
{
    makePage();
    // Before any load there is nothing to repeat.
    page->header()->reloadButton()->click();
    settle();
    // The click must neither fail nor send a request while the news store has no earlier load to
    // repeat.
    EXPECT_EQ(requestsTo(kEngland), 0);

    ASSERT_TRUE(finish(news.load({u"eng.1"_s})));
    settle();
    // Thumbnails may still be arriving; only the service's own requests count.
    const auto apiRequests = [this] {
        QStringList paths;
        // SetUp pointed the picture addresses at this same server, so its log mixes picture
        // requests with the service's.
        for (const auto& request : sandbox.server.requests()) {
            if (request.path.startsWith(u"/apis/"))
                paths << request.path;
        }
        return paths;
    };
    const QStringList before = apiRequests();
    page->header()->reloadButton()->click();
    // Checked straight after the click: loading starts within it, so the wait below cannot pass
    // before the reload has begun.
    EXPECT_TRUE(news.isLoading());
    ASSERT_TRUE(waitUntil([&] { return !news.isLoading(); }));
    // The one news request, forced although the list is fresh; no match refresh.
    EXPECT_EQ(apiRequests(), before + QStringList{kEngland});
    // The match store has its own loading flag, and the button must leave it alone.
    EXPECT_FALSE(store->isLoading());
}

TEST_F(NewsPageTest, AClickOnARowOpensItsArticle)
{
    // Nothing hands this object to the page; it has to exist before the click to collect the
    // address in opened.
    RecordingOpener opener;
    makePage();
    ASSERT_TRUE(finish(news.load({u"eng.1"_s})));
    settle();
    NewsRowView* row = page->rows()[2];
    // Three pixels in from the bottom right corner, to show that the row reacts near its edge and
    // not just on its text.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 3, row->height() - 3));
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(
        opener.opened.first(),
        QUrl(u"https://www.espn.com/soccer/story/_/id/45341965/man-united-transfer-matheus-cunha-wolves"_s));
}

TEST_F(NewsPageTest, TheClockTickMovesTheAgesAndNothingElse)
{
    ManualSleeper sleeper;
    // The store waits through the manual sleeper, so its loop goes on when the test calls wake()
    // and not after real time.
    store = sandbox.makeStore(sleeper.function());
    store->setSelectedID(u"eng.1"_s);

    RecordedLoads recorded;
    auto view = std::make_unique<ContentView>(*store);
    view->setDetailLoads(recorded.loads());
    view->installModePages();
    // A tall header leaves a short content area, so the list scrolls.
    auto* tall = new QWidget;
    tall->setFixedHeight(300);
    view->setSlotContent(ContentView::Slot::header, tall);
    // The view has a news store of its own, separate from the fixture's, so it needs the same
    // clock.
    view->newsStore().setClock([this] { return sandbox.clock; });
    view->show();
    settle();
    ASSERT_TRUE(finish(view->newsStore().load({u"eng.1"_s})));
    view->setSelectedMode(DetailMode::news);
    settle();
    // This local name hides the fixture's news store for the rest of the test.
    auto* news = qobject_cast<NewsPage*>(view->modePage(DetailMode::news));
    ASSERT_NE(news, nullptr);
    ASSERT_EQ(view->contentArea()->current(), news);
    EXPECT_EQ(news->objectName(), u"mode:news"_s);
    ASSERT_EQ(news->rows().size(), 6);

    bool refreshed = false;
    QObject::connect(store.get(), &MatchStore::refreshFinished, [&refreshed] { refreshed = true; });
    store->start();
    // Both conditions matter: the first refresh must be over, and the loop must have reached its
    // sleep, or wake() would come too early to start the next cycle.
    ASSERT_TRUE(waitUntil([&] { return refreshed && sleeper.sleeping(); }));
    settle();
    QScrollBar* bar = view->contentArea()->scrollArea()->verticalScrollBar();
    // A scroll bar cuts a value off at its maximum, so without this room the position 100 used
    // below could not be set.
    ASSERT_GT(bar->maximum(), 100);
    bar->setValue(100);
    // These pointers are compared again after the tick; equal lists mean that the same widgets
    // stayed in the same order.
    const QList<NewsRowView*> rows = news->rows();
    const QList<Separator*> separators = news->separators();
    EXPECT_EQ(ages(rows).first(), u"10分钟前"_s);

    // One cycle of the store's loop, 50 minutes on.
    sandbox.clock += 50 * 60;
    sleeper.wake();
    settle();
    EXPECT_EQ(store->now(), k0601 + 50 * 60);
    EXPECT_EQ(news->rows(), rows);
    EXPECT_EQ(news->separators(), separators);
    EXPECT_EQ(bar->value(), 100);
    // Ages are cut down to whole units. Fifty minutes on, 10, 39 and 55 minutes become 60, 89 and
    // 105, each one hour. The fourth article passes 22 hours, while the fifth was less than 22
    // hours 10 minutes old and so stays at 22.
    EXPECT_EQ(ages(rows), (QStringList{"1小时前", "1小时前", "1小时前", "22小时前", "22小时前", "1天前"}));
    // The view goes while the store and the recorded loads it was given still exist.
    view.reset();
}
