// The widget's chrome over recorded World Cup scoreboards: a final in play, then decided.
// With SCORELARK_RENDER_DIR set, the card and the settings window are also saved as images
// there for a look by eye.
#include "ChromeTesting.h"
#include "mainview/Chrome.h"
#include "mainview/CompetitionChips.h"
#include "mainview/Footer.h"
#include "mainview/Header.h"
#include "settings/CompetitionSelectButton.h"
#include "settings/CompetitionSettingsRow.h"
#include "settings/CompetitionSettingsSection.h"
#include "settings/CompetitionSettingsView.h"
#include "settings/SymbolButton.h"
#include "settings/VisibilityCheckBox.h"
#include "settings/CompetitionSettingsWindow.h"
#include "ui/Theme.h"

#include <QDir>
#include <QLineEdit>
#include <QPixmap>

using namespace ChromeTesting;

namespace {

// Feeds saved scoreboards through the month cache into a real store and reads back what the
// header, footer, chips and champion row make of them at a fixed clock. Recorded sets the clock,
// installs the recordings, builds the store, selects the competition and shows the view, in that
// order, because later steps use what earlier ones left behind. The last test builds its own view,
// since there the selection has to change after the show. Saved images are a by-product and decide
// no result.
constexpr double kFinalHalfTime = 1784490600; // 2026-07-19 19:50 UTC
constexpr double kAfterTheFinal = 1787479200; // 2026-08-23 10:00 UTC

// Grabs the widget with its children as they are drawn now, so callers let the layout settle
// first. An unset or empty variable makes this a no-op, and the outcome of the write is not looked
// at, so image output cannot change a test's result.
void save(QWidget& widget, const QString& name)
{
    const QByteArray dir = qgetenv("SCORELARK_RENDER_DIR");
    if (dir.isEmpty())
        return;
    widget.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
}

// Members are destroyed in reverse order: the view goes before the store it was built on, and the
// store before the sandbox. Keep them declared as sandbox, store, view.
struct Recorded {
    explicit Recorded(double now, const QString& knockouts)
    {
        // The clock comes first because installRecording stamps each month file with it as the
        // time of fetching.
        sandbox.clock = now;
        sandbox.installRecording(QStringLiteral("fifa.world_2026-06-12_scoreboard_group-stage.json"),
                                 QStringLiteral("fifa.world"));
        // Same competition as above: a month present in both recordings keeps its earlier matches
        // and gets these appended.
        sandbox.installRecording(knockouts, QStringLiteral("fifa.world"));
        store = sandbox.makeStore();
        store->setSelectedID(QStringLiteral("fifa.world"));
        view = std::make_unique<ContentView>(*store);
        view->setDetailLoads(idleLoads());
        installChrome(*view);
        view->show();
        settle();
    }

    Header* header() const { return qobject_cast<Header*>(view->slotContent(ContentView::Slot::header)); }
    Footer* footer() const { return qobject_cast<Footer*>(view->slotContent(ContentView::Slot::footer)); }

    ChromeSandbox sandbox;
    std::unique_ptr<MatchStore> store;
    std::unique_ptr<ContentView> view;
};

} // namespace

TEST(ChromeRecordings, FinalInPlayShowsTheLiveBadgeAndTheLiveDot)
{
    Recorded recorded(
        kFinalHalfTime,
        QStringLiteral("fifa.world_knockouts_recorded-2026-07-19_final-at-halftime_live-odds-current.json"));
    EXPECT_TRUE(recorded.header()->liveBadge()->isVisible());
    // Half time still counts as live, so the final alone makes the count 1.
    EXPECT_EQ(recorded.header()->liveBadge()->text(), QStringLiteral("LIVE 1"));
    EXPECT_EQ(recorded.header()->seasonText(), QStringLiteral("2026 年度"));
    EXPECT_EQ(recorded.footer()->dot()->color(), Theme::live());
    // The final is not over: no champion yet.
    EXPECT_FALSE(recorded.view->slotFrame(ContentView::Slot::champions)->isVisible());
    auto* chips = qobject_cast<CompetitionChipRow*>(recorded.view->slotContent(ContentView::Slot::chips));
    EXPECT_TRUE(chips->chip(QStringLiteral("fifa.world"))->isSelected());
    save(*recorded.view, QStringLiteral("card-live.png"));
}

TEST(ChromeRecordings, DecidedFinalShowsTheChampionCard)
{
    Recorded recorded(
        kAfterTheFinal,
        QStringLiteral("fifa.world_knockouts_recorded-2026-08-22_all-complete_4-shootouts_5-aet.json"));
    EXPECT_FALSE(recorded.header()->liveBadge()->isVisible());
    ASSERT_TRUE(recorded.view->slotFrame(ContentView::Slot::champions)->isVisible());
    auto* champions = qobject_cast<ChampionRow*>(recorded.view->slotContent(ContentView::Slot::champions));
    ChampionCard* card = champions->card(QStringLiteral("fifa.world"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->heading(), QStringLiteral("2026 世界杯"));
    EXPECT_EQ(card->winnerLine(), QStringLiteral("西班牙 夺冠"));
    // Only the start is compared; whatever follows the score is left open and printed on failure.
    EXPECT_TRUE(card->detail().startsWith(QStringLiteral("决赛 1 - 0"))) << card->detail().toStdString();
    save(*recorded.view, QStringLiteral("card-champion.png"));

    // Nothing is asserted from here on: the settings window is opened, then filtered, to be drawn
    // in both states.
    CompetitionSettingsWindow window(*recorded.store, recorded.sandbox.settings());
    window.showAndRaise();
    settle();
    save(window, QStringLiteral("settings.png"));
    window.view()->searchField()->setText(QStringLiteral("杯"));
    settle();
    save(window, QStringLiteral("settings-search.png"));
}

TEST(ChromeRecordings, ChampionRowArrivingOnShowTakesTheCardsHeight)
{
    // The common road: the widget is on show with a club selected, then the World Cup chip
    // is chosen and its champion card appears.
    ChromeSandbox sandbox;
    sandbox.clock = kAfterTheFinal;
    sandbox.installRecording(
        QStringLiteral("fifa.world_knockouts_recorded-2026-08-22_all-complete_4-shootouts_5-aet.json"),
        QStringLiteral("fifa.world"));
    auto store = sandbox.makeStore();
    // A club league has no champion, so the row starts hidden and its frame has not yet been given
    // a height for a card.
    store->setSelectedID(QStringLiteral("eng.1"));
    ContentView view(*store);
    view.setDetailLoads(idleLoads());
    installChrome(view);
    view.show();
    settle();
    QWidget* frame = view.slotFrame(ContentView::Slot::champions);
    EXPECT_FALSE(frame->isVisible());

    store->setSelectedID(QStringLiteral("fifa.world"));
    settle();
    auto* row = qobject_cast<ChampionRow*>(view.slotContent(ContentView::Slot::champions));
    ASSERT_TRUE(frame->isVisible());
    ChampionCard* card = row->card(QStringLiteral("fifa.world"));
    ASSERT_NE(card, nullptr);
    // The layouts settle over a few turns of the event loop.
    EXPECT_TRUE(waitUntil([&] { return frame->height() >= card->height(); }))
        << "champion strip is " << frame->height() << " high, the card " << card->height();
}
