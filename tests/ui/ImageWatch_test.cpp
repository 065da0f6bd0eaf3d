// The image watch of the painted views: which arrivals repaint a view, on which loader, and
// that every view watches the addresses it draws.
#include "detail/NewsArticle.h"
#include "detail/PlayerLeaderCategory.h"
#include "platform/ImageLoader.h"
#include "support/PaintTesting.h"
#include "ui/ImageWatch.h"
#include "ui/MatchRow.h"
#include "ui/NewsRowView.h"
#include "ui/OddsCardView.h"
#include "ui/PlayerLeaderRowView.h"
#include "ui/PredictionCardView.h"
#include "ui/StandingRowView.h"
#include "ui/StatsRowView.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using PaintTesting::PaintCounter;
using PaintTesting::showAndSettle;

namespace {

// Paint events after the loader announces `address`.
int paintsAfterArrival(QWidget& view, ImageLoader& loader, const QString& address)
{
    // The counter starts here, after any earlier painting has settled, so it holds only the paints
    // this one announcement causes. Each call has its own counter and starts again at 0.
    PaintCounter paints(&view);
    // Emitting the loader's signal directly stands for a finished download, so the test needs
    // neither a network nor a real image.
    emit loader.loaded(address);
    // A repaint asked for with update() waits in the event queue. Without this round the count
    // would still be 0 when it is read.
    QCoreApplication::processEvents();
    return paints.count;
}

} // namespace

TEST(ImageWatch, RepaintsOnlyForWatchedAddressesOfItsLoader)
{
    ImageLoader first;
    ImageLoader second;
    QWidget view;
    view.resize(20, 20);
    ImageWatch watch(&view);
    EXPECT_EQ(&watch.loader(), &ImageLoader::shared());
    watch.setLoader(&first);
    EXPECT_EQ(&watch.loader(), &first);
    showAndSettle(view);

    // The empty entry between the two addresses must not end the list: the arrival of 2.png, which
    // comes after it, is expected to repaint.
    watch.watch(
        {QStringLiteral("https://a.test/1.png"), std::nullopt, QStringLiteral("https://a.test/2.png")});
    EXPECT_EQ(paintsAfterArrival(view, first, QStringLiteral("https://a.test/other.png")), 0);
    EXPECT_EQ(paintsAfterArrival(view, first, QStringLiteral("https://a.test/2.png")), 1);

    // Another loader: a repaint at once, and only its arrivals count.
    PaintCounter switched(&view);
    watch.setLoader(&second);
    QCoreApplication::processEvents();
    EXPECT_EQ(switched.count, 1);
    // The address is still a watched one, so a count of 0 here can only mean that the former
    // loader is no longer listened to.
    EXPECT_EQ(paintsAfterArrival(view, first, QStringLiteral("https://a.test/1.png")), 0);
    // The addresses were not handed over again after the switch, so this also shows that
    // setLoader() keeps them.
    EXPECT_EQ(paintsAfterArrival(view, second, QStringLiteral("https://a.test/1.png")), 1);

    // New addresses replace the old ones; none at all watch nothing.
    watch.watch({QStringLiteral("https://a.test/3.png")});
    EXPECT_EQ(paintsAfterArrival(view, second, QStringLiteral("https://a.test/1.png")), 0);
    EXPECT_EQ(paintsAfterArrival(view, second, QStringLiteral("https://a.test/3.png")), 1);
    // A list holding only an empty entry still replaces the former list, so 3.png stops counting.
    watch.watch({std::nullopt});
    EXPECT_EQ(paintsAfterArrival(view, second, QStringLiteral("https://a.test/3.png")), 0);
}

// Every view that paints an image repaints when that image arrives, before and after its data
// change the address. The addresses cannot be loaded, so nothing is fetched.
TEST(ImageWatch, EveryPaintedViewRepaintsWhenItsImageArrives)
{
    struct Case {
        const char* name;
        // Makes the view drawing the image at `address`, asking `loader`; `change` sets it to
        // draw another.
        std::function<std::unique_ptr<QWidget>(const QString& address, ImageLoader& loader)> make;
        // Each change function casts the view to its concrete class unchecked. That holds because
        // it is only given the view its own case's make function returned.
        std::function<void(QWidget& view, const QString& address)> change;
    };
    // Only the away logo is filled in. The address under test is therefore the only one this match
    // brings, and one arrival means one repaint.
    const auto match = [](const QString& address) {
        Match m;
        m.id = QStringLiteral("1");
        m.home = QStringLiteral("Home");
        m.away = QStringLiteral("Away");
        m.state = QStringLiteral("pre");
        m.timestamp = 1784462400;
        m.awayLogo = address;
        return m;
    };
    const auto club = [](const QString& address) {
        StandingRow r;
        r.id = QStringLiteral("359");
        r.team = QStringLiteral("Arsenal");
        r.logo = address;
        return r;
    };
    const auto article = [](const QString& address) {
        NewsArticle a;
        a.id = QStringLiteral("1");
        a.headline = QStringLiteral("Headline");
        a.imageURL = address;
        return a;
    };
    const PredictionCardView::Colors colors{Qt::green, Qt::gray, Qt::blue};
    // The clock stands still at the kick-off moment of the match above, so the views using it get
    // the same time however long the test runs.
    const auto clock = [] { return 1784462400.0; };
    PlayerLeaderEntry entry;
    // The entry's team id equals the id of the club row passed along with it. Both constructor and
    // setData() get this same entry, so only the club's logo address differs between them.
    entry.id = QStringLiteral("7");
    entry.teamID = QStringLiteral("359");
    // The view made, with its loader set.
    const auto with = [](auto view, ImageLoader& loader) {
        // QWidget has no setLoader(), so the loader is set while the concrete type is still known,
        // before the pointer is turned into one to the base class.
        view->setLoader(&loader);
        return std::unique_ptr<QWidget>(std::move(view));
    };
    // The functions capture the helpers, colours, clock and entry above by reference. Those must
    // stay declared in this scope, ahead of the table and the loop that calls it.
    const Case cases[] = {
        {"MatchRow",
         [&](const QString& a, ImageLoader& l) {
             return with(std::make_unique<MatchRow>(match(a), false, 1784462400), l);
         },
         [&](QWidget& v, const QString& a) {
             static_cast<MatchRow&>(v).setMatch(match(a), false, 1784462400);
         }},
        {"StandingRowView",
         [&](const QString& a, ImageLoader& l) {
             return with(std::make_unique<StandingRowView>(club(a), 4), l);
         },
         [&](QWidget& v, const QString& a) { static_cast<StandingRowView&>(v).setRow(club(a), 4); }},
        {"StatsRowView",
         [&](const QString& a, ImageLoader& l) {
             return with(std::make_unique<StatsRowView>(club(a), std::nullopt), l);
         },
         [&](QWidget& v, const QString& a) { static_cast<StatsRowView&>(v).setRow(club(a), std::nullopt); }},
        {"NewsRowView",
         [&](const QString& a, ImageLoader& l) {
             return with(std::make_unique<NewsRowView>(article(a), 0), l);
         },
         [&](QWidget& v, const QString& a) { static_cast<NewsRowView&>(v).setArticle(article(a), 0); }},
        {"PlayerLeaderRowView",
         [&](const QString& a, ImageLoader& l) {
             return with(std::make_unique<PlayerLeaderRowView>(1, entry, std::nullopt, club(a),
                                                               PlayerStatCategory::goals),
                         l);
         },
         [&](QWidget& v, const QString& a) {
             static_cast<PlayerLeaderRowView&>(v).setData(1, entry, std::nullopt, club(a),
                                                          PlayerStatCategory::goals);
         }},
        {"PredictionCardView",
         [&](const QString& a, ImageLoader& l) {
             return with(std::make_unique<PredictionCardView>(match(a), colors, clock), l);
         },
         [&](QWidget& v, const QString& a) { static_cast<PredictionCardView&>(v).setMatch(match(a)); }},
        {"OddsCardView",
         [&](const QString& a, ImageLoader& l) {
             return with(std::make_unique<OddsCardView>(match(a), true, clock), l);
         },
         [&](QWidget& v, const QString& a) { static_cast<OddsCardView&>(v).setMatch(match(a), true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new loader for each view keeps the request count separate. It is declared before the
        // view so that it is destroyed after it, as the view still refers to it.
        ImageLoader loader;
        std::unique_ptr<QWidget> view = c.make(QStringLiteral("image-one"), loader);
        // The width is fixed and the height is the view's own wish, so the view has a real area. A
        // widget of no size gets no paint events.
        view->resize(303, view->sizeHint().height());
        showAndSettle(*view);
        EXPECT_EQ(paintsAfterArrival(*view, loader, QStringLiteral("image-two")), 0);
        EXPECT_EQ(paintsAfterArrival(*view, loader, QStringLiteral("image-one")), 1);
        c.change(*view, QStringLiteral("image-two"));
        // The change of data itself asks for a repaint. It is used up here, or the next line would
        // count it and find 1 instead of 0.
        QCoreApplication::processEvents();
        EXPECT_EQ(paintsAfterArrival(*view, loader, QStringLiteral("image-one")), 0);
        EXPECT_EQ(paintsAfterArrival(*view, loader, QStringLiteral("image-two")), 1);
        // Checked last, so it covers the first painting, the change of address and the repaints
        // after each arrival.
        EXPECT_EQ(loader.requestsSent(), 0);
    }
}
