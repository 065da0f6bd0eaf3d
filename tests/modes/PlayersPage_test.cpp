// The players mode over real stores fed by the fake server: hand-made leader boards and athlete
// documents (there is no recording of a leader board) with the recorded athlete document of
// one player, and the recorded eng.1 standings for the clubs.
#include "PageWindow.h"
#include "detail/DetailTesting.h"
#include "detail/NewsStore.h"
#include "detail/PlayerLeadersStore.h"
#include "detail/StandingsStore.h"
#include "detail/TeamStatsStore.h"
#include "mainview/ContentArea.h"
#include "mainview/MainViewTesting.h"
#include "modes/BoardMenu.h"
#include "modes/LoadingBlock.h"
#include "modes/ModeEmpty.h"
#include "modes/PlayerBoard.h"
#include "modes/PlayersPage.h"
#include "modes/PlayersTable.h"
#include "modes/ReloadButton.h"
#include "support/DarkLook.h"
#include "support/Fixtures.h"
#include "ui/Paint.h"
#include "ui/PlayerLeaderRowView.h"
#include "ui/Separator.h"
#include "ui/TableHeader.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QAction>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QVBoxLayout>

using namespace MainViewTesting;
using DetailTesting::finish;
using DetailTesting::Running;
using namespace Qt::Literals::StringLiterals;
using Response = FakeEspnServer::Response;

namespace {

// The season in the path has to agree with the 2025 that the tests pass to load(), or the store
// would ask for a path without a route.
const QString kLeadersPath = u"/v2/sports/soccer/leagues/eng.1/seasons/2025/types/1/leaders"_s;
// Ends in a slash, so the fallback handler can cut it off and keep the bare athlete id.
const QString kAthletesPath = u"/v2/sports/soccer/leagues/eng.1/seasons/2025/athletes/"_s;
const QString kStandingsPath = u"/apis/v2/sports/soccer/eng.1/standings"_s;
// The recorded goalkeeper.
const QString kKepa = u"169532"_s;
// Clubs of the 2024-25 table, and one that is not in it.
const QStringList kClubs{u"364"_s, u"359"_s, u"382"_s, u"363"_s, u"361"_s, u"362"_s};
// Must stay out of the standings fixture: the row that uses it is expected to find no club.
const QString kForeignClub = u"9999"_s;
// The athlete without a document; the one without a club; the one whose club is not in the table.
const QString kNoProfile = u"1005"_s;
// Ids are 1001 plus the position in the scorers' loop, so this athlete is at position 6, the next
// one at position 8, and the one without a document at position 4.
const QString kNoClub = u"1007"_s;
const QString kAbroad = u"1009"_s;

// Builds one entry as the service sends it. Athlete and club appear only as links, so the store
// has to take the id from between the last slash and the question mark. The host in the link is a
// dummy; athlete documents are asked for under kAthletesPath.
QJsonObject leader(const QString& athlete, const std::optional<QString>& club, double value,
                   const QString& stats)
{
    QJsonObject item{
        {u"value"_s, value},
        {u"shortDisplayValue"_s, stats},
        {u"athlete"_s, QJsonObject{{u"$ref"_s, u"http://core/athletes/"_s + athlete + u"?lang=en"_s}}}};
    // Without a club the key is left out altogether, which is a different input from a club that
    // the table does not know.
    if (club)
        item.insert(u"team"_s, QJsonObject{{u"$ref"_s, u"http://core/teams/"_s + *club + u"?lang=en"_s}});
    return item;
}

// Six boards in the service's shape: 27 scorers (the store keeps 25), 6 of them also
// assisters, shots with a fraction, shots on target and passes, and no saves at all.
QByteArray leadersDocument()
{
    // Scores fall by one from 29 to 3, so there are no ties and a player's rank is his position
    // plus one.
    QJsonArray goals;
    for (int i = 0; i < 27; ++i) {
        // The recorded goalkeeper takes the third place instead of id 1003, so one row is filled
        // from a real document.
        const QString id = i == 2 ? kKepa : QString::number(1001 + i);
        // The six clubs are handed out in turn; position 6 starts again with the first club,
        // before the two special cases below override it.
        std::optional<QString> club = kClubs[i % kClubs.size()];
        if (id == kNoClub)
            club.reset();
        if (id == kAbroad)
            club = kForeignClub;
        const int scored = 29 - i;
        // The number of matches travels inside the text. Position 0 gives "M: 38, G: 29", and the
        // values then run from 38 down to 34 and start over.
        goals.append(leader(id, club, scored, u"M: %1, G: %2"_s.arg(38 - i % 5).arg(scored)));
    }
    QJsonArray assists;
    // Athlete 1000 + n is at position n - 1 among the scorers, so the same formula gives him the
    // same club on both boards. The assists are 19 - n: 18, 17, 15, 13, 11 and 8.
    for (const int n : {1, 2, 4, 6, 8, 11})
        assists.append(
            leader(QString::number(1000 + n), kClubs[(n - 1) % kClubs.size()], 19 - n, u"M: 35"_s));
    // The second value is a fraction on purpose, to test how it is rounded for display.
    QJsonArray shots{leader(u"1001"_s, kClubs[0], 141, u"M: 38"_s),
                     leader(u"1002"_s, kClubs[1], 2.46, u"M: 3"_s)};
    QJsonArray onTarget{leader(u"1001"_s, kClubs[0], 63, u"M: 38"_s)};
    QJsonArray passes{leader(u"1004"_s, kClubs[3], 2710, u"M: 37"_s)};
    const auto board = [](const char* name, const QJsonArray& leaders) {
        return QJsonObject{{u"name"_s, QString::fromLatin1(name)}, {u"leaders"_s, leaders}};
    };
    // The saves board is present but empty, which lets a test reach a board without entries
    // although the load succeeded.
    const QJsonObject root{
        {u"categories"_s, QJsonArray{board("goalsLeaders", goals), board("assistsLeaders", assists),
                                     board("totalShots", shots), board("shotsOnTarget", onTarget),
                                     board("accuratePasses", passes), board("saves", {})}}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

QByteArray athleteDocument(const QString& id)
{
    // Ties names and shirt numbers to the id: 1001 becomes "Player 1" with number 1. The tests
    // work out the expected names in the same way.
    const int n = id.toInt() - 1000;
    return QJsonDocument(QJsonObject{{u"id"_s, id},
                                     {u"displayName"_s, u"Player %1"_s.arg(n)},
                                     {u"shortName"_s, u"P. %1"_s.arg(n)},
                                     {u"jersey"_s, QString::number(n)}})
        .toJson(QJsonDocument::Compact);
}

// Reduces placed labels to their texts, so that the column titles can be compared as one list.
QStringList texts(const QList<PlacedText>& labels)
{
    QStringList out;
    for (const PlacedText& label : labels)
        out << label.text;
    return out;
}

} // namespace

// The page draws on four sources: the match store for the selection, the standings for clubs, the
// player store for boards and profiles, and the board object for the chosen category. SetUp
// prepares the server and the match store only. A test then calls makePage() and fills the other
// stores by load(), directly or through loadAll().
class PlayersPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Recorded logos point at the fake server, which answers 404: nothing leaves this machine.
        QByteArray standings = Fixtures::read(u"standings/eng.1_2024-25_standings_final.json"_s);
        // The replacement comes before the route is set, since the answer is made from these
        // bytes.
        standings.replace("https://a.espncdn.com", sandbox.server.baseUrl().toString().toUtf8());
        sandbox.server.route(kStandingsPath, Response::json(standings));
        sandbox.server.route(kLeadersPath, Response::json(leadersDocument()));
        const QByteArray kepa = Fixtures::read(
            u"athletes/eng.1_2025_athlete-169532_goalkeeper_core-doc_EXTRACTED-from-code-comment.json"_s);
        // Answers requests that have no route of their own, above all one document for each
        // athlete. The goalkeeper's bytes are captured by value because the handler is still
        // called after SetUp has returned and the local is gone.
        sandbox.server.setFallback([kepa](const FakeEspnServer::Request& request) {
            if (!request.path.startsWith(kAthletesPath))
                return Response::withStatus(404);
            const QString id = request.path.mid(kAthletesPath.size());
            if (id == kKepa)
                return Response::json(kepa);
            // Stands for an athlete whose profile cannot be had; his row must still appear, with a
            // fallback name.
            if (id == kNoProfile)
                return Response::withStatus(404);
            return Response::json(athleteDocument(id));
        });
        store = sandbox.makeStore();
        store->setSelectedID(u"eng.1"_s);
    }

    // The page in a window of its own, as wide as the content column.
    void makePage()
    {
        // The window becomes the page's owner, so the pointer is good only while window lives.
        page = new PlayersPage(*store, standings, players, board);
        window = pageWindow(page, 1400);
    }

    void loadAll()
    {
        // An assertion in a helper leaves only the helper, not the test that called it. If a load
        // fails here, the test goes on and its own state check has to catch it.
        ASSERT_TRUE(finish(standings.load(u"eng.1"_s, 2025)));
        ASSERT_TRUE(finish(players.load(u"eng.1"_s, 2025)));
        settle();
    }

    // Counts by prefix and not by equality, so kAthletesPath covers the requests for every athlete
    // id.
    int requestsTo(const QString& prefix) const
    {
        int n = 0;
        for (const auto& request : sandbox.server.requests())
            n += request.path.startsWith(prefix) ? 1 : 0;
        return n;
    }

    // Goes through the menu's own actions, as a user would, and lets the page catch up before it
    // returns. A title that is not in the menu is reported as a failure but does not stop the
    // test.
    void choose(const QString& shortTitle)
    {
        for (QAction* action : page->boardMenu()->menu()->actions()) {
            if (action->text() == shortTitle) {
                action->trigger();
                settle();
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << shortTitle.toStdString();
    }

    QStringList rowNames() const
    {
        QStringList out;
        for (const PlayerLeaderRowView* row : page->table()->rows())
            out << row->content().name.text;
        return out;
    }

    // Destroyed from the bottom up: window and its page first, then the board, the stores and the
    // sandbox. The page was built on all of these, so window has to stay below them.
    Sandbox sandbox;
    std::unique_ptr<MatchStore> store;
    StandingsStore standings;
    PlayerLeadersStore players;
    PlayerBoard board;
    std::unique_ptr<QWidget> window;
    PlayersPage* page = nullptr;
};

// Takes one page from empty through loading to a board, then through a reload, a failed reload and
// an empty board. Each step builds on the data left by the one before, so the order matters.
TEST_F(PlayersPageTest, StatesInTheirOrder)
{
    makePage();
    // Nothing loaded, nothing loading: the empty state with its own explanation.
    EXPECT_EQ(page->state(), PlayersPage::State::empty);
    EXPECT_TRUE(page->emptyState()->isVisible());
    EXPECT_FALSE(page->loadingBlock()->isVisible());
    EXPECT_FALSE(page->boardView()->isVisible());
    EXPECT_EQ(page->emptyState()->icon(), u"person.2"_s);
    EXPECT_EQ(page->emptyState()->title(), u"暂无球员数据"_s);
    EXPECT_EQ(page->emptyState()->subtitle(), u"该赛事暂未提供球员榜"_s);

    // Loading with no board held: the loading block, both lines.
    ASSERT_TRUE(finish(standings.load(u"eng.1"_s, 2025)));
    // Replaces the route with an answer that waits, so the loading state can be looked at for as
    // long as needed.
    sandbox.server.route(kLeadersPath, Response::held(leadersDocument()));
    const Running loading(players.load(u"eng.1"_s, 2025));
    settle();
    EXPECT_EQ(page->state(), PlayersPage::State::loading);
    EXPECT_TRUE(page->loadingBlock()->isVisible());
    EXPECT_FALSE(page->emptyState()->isVisible());
    EXPECT_EQ(page->loadingBlock()->title(), u"正在获取球员数据…"_s);
    EXPECT_EQ(page->loadingBlock()->subtitle(), u"首次加载需要获取球员资料，请稍候"_s);
    // The release is useful only once the request has arrived and is being held.
    ASSERT_TRUE(waitUntil([&] { return sandbox.server.heldCount() == 1; }));
    sandbox.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return loading.finished(); }));
    settle();

    // The board: header, table, no note.
    EXPECT_EQ(page->state(), PlayersPage::State::board);
    EXPECT_TRUE(page->boardView()->isVisible());
    EXPECT_FALSE(page->loadingBlock()->isVisible());
    EXPECT_FALSE(page->emptyState()->isVisible());
    EXPECT_EQ(page->boardMenu()->title(), u"射手榜"_s);
    EXPECT_EQ(page->competitionLabel()->text(), u"英超 · 2025-26"_s);
    EXPECT_TRUE(page->reloadButton()->isVisible());
    EXPECT_FALSE(page->errorNote()->isVisible());

    // A reload while boards are held keeps the board on show.
    sandbox.server.route(kLeadersPath, Response::held(leadersDocument()));
    players.reload();
    settle();
    // Shows that the reload is running at this moment; the board below is therefore kept during a
    // load and not after it.
    EXPECT_TRUE(players.isLoading());
    EXPECT_EQ(page->state(), PlayersPage::State::board);
    EXPECT_FALSE(page->loadingBlock()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return sandbox.server.heldCount() == 1; }));
    sandbox.server.releaseHeld();
    ASSERT_TRUE(waitUntil([&] { return !players.isLoading(); }));
    settle();

    // The service now fails: the boards stay and the status text is noted once, under the table.
    sandbox.server.route(kLeadersPath, Response::withStatus(500));
    // The route already answers with 500 here, so the reload ends in an error while the boards of
    // the last good load are still held.
    players.reload();
    ASSERT_TRUE(waitUntil([&] { return !players.isLoading(); }));
    settle();
    EXPECT_EQ(page->state(), PlayersPage::State::board);
    ASSERT_TRUE(page->errorNote()->isVisible());
    EXPECT_EQ(page->errorNote()->text(), u"网络不稳定，显示缓存数据"_s);
    EXPECT_EQ(page->errorNote()->color(), Paint::withOpacity(Theme::warning(), 0.8));
    // Both sit in the same parent, so y values can be compared directly; bottom() is the last
    // pixel row of the table.
    EXPECT_GE(page->errorNote()->y(), page->table()->geometry().bottom());
    EXPECT_EQ(page->errorNote()->contentsMargins().top(), 8);

    // A board without entries: the empty state stands for the whole mode, menu included, and
    // carries the status text.
    choose(u"扑救"_s);
    // The menu writes its choice into the shared board object, which the test reads here from
    // outside the page.
    EXPECT_EQ(board.category(), PlayerStatCategory::saves);
    // The state depends on the chosen board and not on the whole store: the other five still have
    // entries.
    EXPECT_EQ(page->state(), PlayersPage::State::empty);
    EXPECT_FALSE(page->boardView()->isVisible());
    EXPECT_FALSE(page->boardMenu()->isVisible());
    // The text of the failed reload takes the place of the usual explanation checked at the start.
    EXPECT_EQ(page->emptyState()->subtitle(), u"网络不稳定，显示缓存数据"_s);
}

// Checks the goals board row by row, picking the rows by their position in leadersDocument(): 0 is
// the ordinary case, 2 the recorded goalkeeper, 4 the athlete without a document, 6 and 8 the two
// club cases.
TEST_F(PlayersPageTest, GoalsBoardRowsProfilesAndClubs)
{
    makePage();
    loadAll();
    ASSERT_EQ(page->state(), PlayersPage::State::board);
    EXPECT_FALSE(page->errorNote()->isVisible());

    // 27 scorers in the document, 25 on the board, 24 rules between them.
    const QList<PlayerLeaderRowView*> rows = page->table()->rows();
    ASSERT_EQ(rows.size(), 25);
    const QList<Separator*> separators = page->table()->separators();
    ASSERT_EQ(separators.size(), 24);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->content().rank.text, QString::number(i + 1));
        // The last row has no rule below it and no row after it, so the index must stay below the
        // number of rules.
        if (i < separators.size()) {
            EXPECT_EQ(separators[i]->insetLeading(), 36);
            // bottom() is the last pixel row inside the row, so the rule starts one further down.
            // The next row follows at y + 1, because a rule is one pixel high: with a row ending
            // at 29, the rule is at 30 and the next row at 31.
            EXPECT_EQ(separators[i]->y(), rows[i]->geometry().bottom() + 1);
            EXPECT_EQ(rows[i + 1]->y(), separators[i]->y() + 1);
        }
    }
    // The last row ends exactly at the table's lower edge, so nothing is added under it.
    EXPECT_EQ(rows.last()->geometry().bottom(), page->table()->height() - 1);

    // The first: 29 goals, 18 assists, Liverpool by its Chinese name, shirt number from its document.
    const PlayerLeaderRowContent& first = rows[0]->content();
    EXPECT_EQ(first.name.text, u"Player 1"_s);
    ASSERT_TRUE(first.avatar.jersey.has_value());
    EXPECT_EQ(first.avatar.jersey->text, u"1"_s);
    // The board gives only a club id; name and logo come from the standings, which is why they are
    // loaded as well.
    EXPECT_EQ(first.club.text, u"利物浦"_s);
    ASSERT_TRUE(first.clubLogo.has_value());
    EXPECT_TRUE(first.clubLogo->url->startsWith(sandbox.server.baseUrl().toString()));
    EXPECT_EQ(first.matches.text, u"38"_s);
    ASSERT_EQ(first.stats.size(), 2);
    // The first number comes from this board. The second, 18, is looked up on the assists board
    // under the same athlete id.
    EXPECT_EQ(first.stats[0].text, u"29"_s);
    EXPECT_EQ(first.stats[0].color, Theme::accent());
    EXPECT_EQ(first.stats[1].text, u"18"_s);
    EXPECT_EQ(first.stats[1].color, Theme::textSecondary());
    // Not on the assists board: no assists.
    EXPECT_EQ(rows[2]->content().stats[1].text, u"0"_s);
    // The leader's rank is in the accent colour, while rank 4 in the next line is already in the
    // faint one.
    EXPECT_EQ(first.rank.color, Theme::accent());
    EXPECT_EQ(rows[3]->content().rank.color, Theme::textTertiary());

    // The recorded goalkeeper: his document's name and number, Manchester City.
    const PlayerLeaderRowContent& kepa = rows[2]->content();
    EXPECT_EQ(rows[2]->entry().id, kKepa);
    EXPECT_EQ(kepa.name.text, u"Kepa Arrizabalaga"_s);
    EXPECT_EQ(kepa.avatar.jersey->text, u"13"_s);
    // Position 2 has the third club of kClubs, so the club comes from the board's link and not
    // from the athlete's document.
    EXPECT_EQ(kepa.club.text, u"曼城"_s);

    // No document: the fallback name and the person symbol.
    const PlayerLeaderRowContent& unknown = rows[4]->content();
    EXPECT_EQ(rows[4]->entry().id, kNoProfile);
    // Made from the id alone, since the server answered 404 for this document.
    EXPECT_EQ(unknown.name.text, u"球员 1005"_s);
    EXPECT_TRUE(unknown.avatar.symbol.has_value());
    // No club at all, and a club that the table does not hold: a dash without a logo.
    for (const QString& id : {kNoClub, kAbroad}) {
        // The rows are searched by id, not by position, and each id is on the board once.
        const PlayerLeaderRowView* row = nullptr;
        for (const PlayerLeaderRowView* r : rows)
            row = r->entry().id == id ? r : row;
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->content().club.text, u"—"_s);
        EXPECT_FALSE(row->content().clubLogo.has_value());
        // A missing club leaves the profile alone: 1007 is still "Player 7".
        EXPECT_EQ(row->content().name.text, u"Player %1"_s.arg(id.toInt() - 1000));
    }
}

// Goes through the five boards that have entries. For each it compares the header's labels with
// the spans that the row class computes, so header and numbers cannot drift apart unnoticed.
TEST_F(PlayersPageTest, ColumnsFollowTheBoardAndLineUpWithTheRows)
{
    makePage();
    loadAll();
    const struct {
        const char16_t* item;
        PlayerStatCategory category;
        const char16_t* title;
        QStringList columns;
        int rows;
    } cases[] = {
        {u"进球", PlayerStatCategory::goals, u"射手榜", {"#", "球员", "场", "球", "助"}, 25},
        {u"助攻", PlayerStatCategory::assists, u"助攻榜", {"#", "球员", "场", "助", "球"}, 6},
        {u"射门", PlayerStatCategory::shots, u"球员数据 · 射门", {"#", "球员", "场", "射门"}, 2},
        {u"射正", PlayerStatCategory::shotsOnTarget, u"球员数据 · 射正", {"#", "球员", "场", "射正"}, 1},
        {u"传球", PlayerStatCategory::passes, u"球员数据 · 传球", {"#", "球员", "场", "传球"}, 1},
    };
    for (const auto& c : cases) {
        // Adds the menu title to each failure message, because the same checks run for five
        // boards.
        SCOPED_TRACE(QString::fromUtf16(c.item).toStdString());
        choose(QString::fromUtf16(c.item));
        EXPECT_EQ(board.category(), c.category);
        EXPECT_EQ(page->boardMenu()->title(), QString::fromUtf16(c.title));
        TableHeader* header = page->table()->header();
        const QList<PlacedText>& labels = header->content().labels;
        EXPECT_EQ(texts(labels), c.columns);
        const QList<PlayerLeaderRowView*> rows = page->table()->rows();
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(page->table()->separators().size(), c.rows - 1);

        // Each label sits at the leading ("#", "球员") or trailing end of its column in the rows
        // below, whose numbers end at the same edge.
        ASSERT_EQ(header->width(), rows.first()->width());
        const PlayerLeaderRowView::Columns spans =
            PlayerLeaderRowView::columns(c.category, rows.first()->width());
        // Listed in the order of the header: rank, player and matches, then one or two value
        // columns. Goals gives 3 + 2 = 5 labels, shots 3 + 1 = 4.
        QList<PlayerLeaderRowView::Span> expected{spans.rank, spans.player, spans.matches};
        expected << spans.stats;
        ASSERT_EQ(labels.size(), expected.size());
        for (qsizetype i = 0; i < labels.size(); ++i) {
            // The first two labels start at the left edge of their column, the others end at the
            // right edge, where the numbers end too.
            if (i < 2)
                EXPECT_NEAR(labels[i].rect.left(), expected[i].left, 1e-9) << i;
            else
                EXPECT_NEAR(labels[i].rect.right(), expected[i].right, 1e-9) << i;
            EXPECT_EQ(labels[i].color, Theme::textTertiary());
        }
        // Four labels mean a single value column, which is 40 wide; with two value columns each is
        // 26.
        EXPECT_EQ(expected.last().right - expected.last().left, c.columns.size() == 4 ? 40 : 26);
        // The last column stops 2 pixels short of the row's edge, at 301 in a row 303 wide.
        EXPECT_NEAR(expected.last().right, rows.first()->width() - 2, 1e-9);
        EXPECT_NEAR(rows.first()->content().stats.last().rect.right(), expected.last().right, 1e-9);
        EXPECT_NEAR(rows.first()->content().matches.rect.right(), expected[2].right, 1e-9);
        for (const PlayerLeaderRowView* row : rows)
            EXPECT_EQ(row->category(), c.category);
    }

    // Single-column boards: one wide column in the accent colour; 2.46 shots show as 2.5.
    choose(u"射门"_s);
    const QList<PlayerLeaderRowView*> shots = page->table()->rows();
    EXPECT_EQ(shots[0]->content().stats.size(), 1);
    EXPECT_EQ(shots[0]->content().stats[0].text, u"141"_s);
    EXPECT_EQ(shots[1]->content().stats[0].text, u"2.5"_s);

    // On the assists board the assists come first.
    choose(u"助攻"_s);
    // Athlete 1001 leads both boards, so his 18 assists and 29 goals simply change places compared
    // with the goals board.
    const PlayerLeaderRowContent& top = page->table()->rows().first()->content();
    EXPECT_EQ(top.stats[0].text, u"18"_s);
    EXPECT_EQ(top.stats[0].color, Theme::accent());
    EXPECT_EQ(top.stats[1].text, u"29"_s);
}

// Switching boards is a matter of display only: the store already holds them, so no request and no
// loading state may follow.
TEST_F(PlayersPageTest, ChoosingABoardLoadsNothing)
{
    makePage();
    loadAll();
    const int leaders = requestsTo(kLeadersPath);
    const int athletes = requestsTo(kAthletesPath);
    const int standingsRequests = requestsTo(kStandingsPath);
    // Kept for a comparison of pointers at the end. Rows that are not on the next board may be
    // gone by then, so these must not be read through.
    const QList<PlayerLeaderRowView*> goals = page->table()->rows();

    // The menu lists the six boards by their short titles, none marked.
    QStringList items;
    for (const QAction* action : page->boardMenu()->menu()->actions()) {
        items << action->text();
        EXPECT_FALSE(action->isCheckable());
    }
    EXPECT_EQ(items, (QStringList{"进球", "助攻", "射门", "射正", "传球", "扑救"}));
    // Dark like the card it opens over.
    page->boardMenu()->menu()->ensurePolished();
    EXPECT_LT(DarkLook::backgroundLightness(*page->boardMenu()->menu()), 50);

    bool loadingSeen = false;
    // Listens for the signal instead of reading the flag afterwards, so even a load that began and
    // ended in between would be noticed.
    QObject::connect(&players, &DetailStore::isLoadingChanged, [&] { loadingSeen = true; });
    choose(u"助攻"_s);
    EXPECT_EQ(page->state(), PlayersPage::State::board);
    EXPECT_EQ(page->boardMenu()->title(), u"助攻榜"_s);
    EXPECT_EQ(page->table()->rows().size(), 6);
    EXPECT_FALSE(page->loadingBlock()->isVisible());
    EXPECT_FALSE(loadingSeen);
    // Gives a late request time to reach the server before the counts are compared.
    settle();
    EXPECT_EQ(requestsTo(kLeadersPath), leaders);
    EXPECT_EQ(requestsTo(kAthletesPath), athletes);
    EXPECT_EQ(requestsTo(kStandingsPath), standingsRequests);

    // Back to goals: players who were on both boards kept their rows.
    choose(u"进球"_s);
    const QList<PlayerLeaderRowView*> again = page->table()->rows();
    ASSERT_EQ(again.size(), 25);
    // Athlete 1001 is on the goals and the assists board, so his row widget must have lived
    // through both changes.
    EXPECT_EQ(again[0], goals[0]);
}

// The click may repeat the player load and nothing else; the standings store shares the page but
// must stay idle.
TEST_F(PlayersPageTest, ReloadButtonReloadsThePlayersAlone)
{
    makePage();
    // Before any load there is nothing to repeat.
    players.reload();
    settle();
    EXPECT_EQ(requestsTo(kLeadersPath), 0);

    loadAll();
    const int leaders = requestsTo(kLeadersPath);
    const int standingsRequests = requestsTo(kStandingsPath);
    page->reloadButton()->click();
    // Loading begins within the click, so the wait in the next line cannot end before the reload
    // has started.
    EXPECT_TRUE(players.isLoading());
    ASSERT_TRUE(waitUntil([&] { return !players.isLoading(); }));
    // One more request than before: the boards come together in a single document.
    EXPECT_EQ(requestsTo(kLeadersPath), leaders + 1);
    EXPECT_EQ(requestsTo(kStandingsPath), standingsRequests);
    EXPECT_FALSE(standings.isLoading());
}

TEST_F(PlayersPageTest, WithoutASelectionTheHeaderHasNoCompetitionText)
{
    makePage();
    loadAll();
    // Only the selection goes; the boards stay loaded, so the page keeps its board and loses just
    // the competition's name.
    store->setSelectedID(std::nullopt);
    settle();
    EXPECT_EQ(page->state(), PlayersPage::State::board);
    EXPECT_FALSE(page->competitionLabel()->isVisible());
    EXPECT_TRUE(page->boardMenu()->isVisible());
    EXPECT_TRUE(page->reloadButton()->isVisible());
}

// Uses the whole view, because the return to goals is tied to the selection and is seen through
// the view's own category.
TEST_F(PlayersPageTest, InTheViewANewCompetitionPutsTheBoardBackToGoals)
{
    RecordedLoads recorded;
    // The view brings its own stores, page and board. Apart from the match store and the server,
    // the fixture's members play no part here.
    auto view = std::make_unique<ContentView>(*store);
    view->setDetailLoads(recorded.loads());
    view->installModePages();
    view->show();
    settle();
    // The view's own stores, filled from the fake server.
    ASSERT_TRUE(finish(view->standingsStore().load(u"eng.1"_s, 2025)));
    ASSERT_TRUE(finish(view->playerStore().load(u"eng.1"_s, 2025)));
    view->setSelectedMode(DetailMode::players);
    settle();
    // This local name hides the fixture's player store until the end of the test.
    auto* players = qobject_cast<PlayersPage*>(view->modePage(DetailMode::players));
    ASSERT_NE(players, nullptr);
    ASSERT_EQ(view->contentArea()->current(), players);
    EXPECT_EQ(players->objectName(), u"mode:players"_s);
    ASSERT_EQ(players->state(), PlayersPage::State::board);

    // Walks through the menu by hand, since choose() works on the fixture's page, which was not
    // made here.
    for (QAction* action : players->boardMenu()->menu()->actions()) {
        if (action->text() == u"助攻"_s)
            action->trigger();
    }
    settle();
    // Confirms that the category really left goals; without this the reset below would prove
    // nothing.
    EXPECT_EQ(view->playerCategory(), PlayerStatCategory::assists);
    EXPECT_EQ(players->boardMenu()->title(), u"助攻榜"_s);

    store->setSelectedID(u"esp.1"_s);
    settle();
    EXPECT_EQ(view->playerCategory(), PlayerStatCategory::goals);
    EXPECT_EQ(players->boardMenu()->title(), u"射手榜"_s);
    // These 25 rows still come from the boards loaded for eng.1. The category and the header
    // follow the selection at once, without waiting for new boards.
    EXPECT_EQ(players->table()->rows().size(), 25);
    EXPECT_EQ(players->competitionLabel()->text(), u"西甲 · 2025-26"_s);
    // Removes the view while the store and the recorded loads it was given still exist.
    view.reset();
}
