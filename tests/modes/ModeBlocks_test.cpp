// The blocks the modes are built from: the section texts, the rows kept by key, the match
// section with its header, rows and hairlines, the header's reload button, the empty state and
// the loading block.
#include "mainview/MainViewTesting.h"
#include "model/Catalog.h"
#include "modes/KeyedRows.h"
#include "modes/LoadingBlock.h"
#include "modes/MatchSection.h"
#include "modes/ModeEmpty.h"
#include "modes/ModeTexts.h"
#include "modes/ReloadButton.h"
#include "modes/SectionHeader.h"
#include "support/PaintTesting.h"
#include "ui/LiveDot.h"
#include "ui/MatchRow.h"
#include "ui/Separator.h"
#include "ui/Spinner.h"
#include "ui/SymbolView.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace MainViewTesting;
using namespace Qt::Literals::StringLiterals;

namespace {

// The lookup result is dereferenced without a check, so the id has to be one the catalogue holds.
// The tests use this competition as their tournament.
const Competition& worldCup()
{
    return *Catalog::byID(QStringLiteral("fifa.world"));
}

// The club counterpart of worldCup(), with the same precondition on its id.
const Competition& premierLeague()
{
    return *Catalog::byID(QStringLiteral("eng.1"));
}

// Builds one match per entry, with ids "1", "2" and so on and start times 3600 apart. An entry of
// nullopt clears the round, which is how the tables express a match without one.
QList<Match> withRounds(std::initializer_list<std::optional<QString>> rounds)
{
    QList<Match> out;
    int i = 0;
    for (const std::optional<QString>& round : rounds) {
        ++i;
        Match m = match(QString::number(i), QStringLiteral("fifa.world"), kNow + i * 3600);
        m.round = round;
        out << m;
    }
    return out;
}

// Ids count from 1 while list indexes count from 0, so numbered(4)[2] is the match with id "3".
// The tests that follow single rows rely on this offset.
QList<Match> numbered(int count)
{
    QList<Match> out;
    for (int i = 1; i <= count; ++i)
        out << match(QString::number(i), QStringLiteral("eng.1"), kNow + i * 3600);
    return out;
}

// Reads the ids out of the rows themselves instead of the list handed to the section, so a reused
// row that still held its old match would show up here.
QStringList rowIDs(const MatchSection& section)
{
    QStringList ids;
    for (const MatchRow* row : section.rows())
        ids << row->match().id;
    return ids;
}

} // namespace

// Year and season are passed in as fixed texts, which keeps the table independent of any clock.
// The rows pin down one rule: exactly one distinct round is named after the competition; with none
// or several, a tournament shows the year and a club competition the season.
TEST(ModeBlocks, SectionSubtitleTable)
{
    const std::optional<QString> none;
    struct Case {
        const char* name;
        const Competition& competition;
        QList<Match> matches;
        QString expected;
    };
    const Case cases[] = {
        {"one round", worldCup(), withRounds({u"决赛"_s, u"决赛"_s}), u"世界杯 · 决赛"_s},
        {"two rounds of a tournament", worldCup(), withRounds({u"半决赛"_s, u"决赛"_s}), u"世界杯 · 2026"_s},
        {"tournament without rounds", worldCup(), withRounds({none, none}), u"世界杯 · 2026"_s},
        {"club without rounds", premierLeague(), withRounds({none}), u"英超 · 2025-26 赛季"_s},
        {"club with two rounds", premierLeague(), withRounds({u"A"_s, u"B"_s}), u"英超 · 2025-26 赛季"_s},
        // The one round wins over the kind, and matches without a round do not count.
        {"club, one round among unnamed", premierLeague(), withRounds({u"决赛"_s, none, none}),
         u"英超 · 决赛"_s},
        {"no matches", worldCup(), {}, u"世界杯 · 2026"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModeTexts::sectionSubtitle(c.competition, c.matches, u"2026"_s, u"2025-26 赛季"_s),
                  c.expected)
            << c.name;
    }
}

// The overload taking a store has to work out both texts itself. With the clock in October 2025, a
// club competition falls in the season 2025-26 and a tournament in the year 2025. The matches
// carry no round or two different ones, so that neither subtitle can end in a round name.
TEST(ModeBlocks, SectionSubtitleTakesYearAndSeasonFromTheStoreClock)
{
    Sandbox sandbox; // clock 2025-10-15
    auto store = sandbox.makeStore();
    EXPECT_EQ(ModeTexts::sectionSubtitle(*store, premierLeague(), withRounds({std::nullopt})),
              QStringLiteral("英超 · 2025-26 赛季"));
    EXPECT_EQ(ModeTexts::sectionSubtitle(*store, worldCup(), withRounds({u"A"_s, u"B"_s})),
              QStringLiteral("世界杯 · 2025"));

    // This text follows the store's selected id and uses the bare season, without the suffix the
    // section subtitle has. A selected id that the catalogue does not know gives no text at all.
    store->setSelectedID(QStringLiteral("eng.1"));
    EXPECT_EQ(ModeTexts::competitionSeasonText(*store), QStringLiteral("英超 · 2025-26"));
    store->setSelectedID(QStringLiteral("not.in.catalogue"));
    EXPECT_FALSE(ModeTexts::competitionSeasonText(*store).has_value());
}

// The id and the competition are separate inputs because an id can be selected without a
// competition being found for it. That case must not be taken for "nothing selected": both have no
// competition, yet the first expects false and the second true.
TEST(ModeBlocks, ShowLeagueTable)
{
    struct Case {
        const char* name;
        std::optional<QString> selectedID;
        std::optional<Competition> selected;
        bool expected;
    };
    const Case cases[] = {
        {"nothing selected", std::nullopt, std::nullopt, true},
        {"tournament", u"fifa.world"_s, worldCup(), true},
        {"club", u"eng.1"_s, premierLeague(), false},
        {"id outside the catalogue", u"zzz.9"_s, std::nullopt, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModeTexts::showLeague(c.selectedID, c.selected), c.expected) << c.name;
}

TEST(ModeBlocks, KeyedRowsFollowTheKeysAfterWhatTheLayoutHolds)
{
    QWidget owner;
    auto* layout = new QVBoxLayout(&owner);
    auto* header = new QLabel(u"header"_s);
    header->setObjectName(u"header"_s);
    layout->addWidget(header);
    // The 12 is the leading inset that each hairline is checked for below. With underEach the last
    // row gets a hairline too, so n rows add 2n items to the layout after the header.
    auto* rows = new KeyedRows(layout, 12, KeyedRows::Rules::underEach);
    QStringList made;
    QStringList set;
    // Both logs are cleared first, so after each call they hold the keys of that call alone. Every
    // row carries its key as object name, which lets the second callback check that it was handed
    // the row belonging to that key and not just the one at that position.
    const auto apply = [&](const QList<QString>& keys) {
        made.clear();
        set.clear();
        rows->setRows(
            keys,
            [&](qsizetype i) {
                made << keys[i];
                auto* row = new QWidget(&owner);
                row->setObjectName(keys[i]);
                return row;
            },
            [&](QWidget* row, qsizetype i) {
                set << keys[i];
                EXPECT_EQ(row->objectName(), keys[i]);
            });
    };
    // The layout's widgets in order, "rule" for a hairline.
    const auto order = [&] {
        QStringList out;
        for (int i = 0; i < layout->count(); ++i) {
            QWidget* widget = layout->itemAt(i)->widget();
            out << (qobject_cast<Separator*>(widget) ? u"rule"_s : widget->objectName());
        }
        return out;
    };

    apply({u"a"_s, u"b"_s, u"c"_s});
    EXPECT_EQ(made, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(order(), (QStringList{u"header"_s, u"a"_s, u"rule"_s, u"b"_s, u"rule"_s, u"c"_s, u"rule"_s}));
    for (const Separator* rule : rows->separators())
        EXPECT_EQ(rule->insetLeading(), 12);

    // The same order: every row is set again, none made, the layout left as it is.
    QLayoutItem* firstRow = layout->itemAt(1);
    apply({u"a"_s, u"b"_s, u"c"_s});
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(set, (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    EXPECT_EQ(layout->itemAt(1), firstRow);

    // c moves first, b leaves, d arrives.
    QPointer<QWidget> leaving = rows->rows()[1];
    apply({u"c"_s, u"a"_s, u"d"_s});
    EXPECT_EQ(made, (QStringList{u"d"_s}));
    // The new key d is absent here: a row made in this call is not passed to the second callback
    // as well, so the first callback has to fill it completely.
    EXPECT_EQ(set, (QStringList{u"c"_s, u"a"_s}));
    EXPECT_TRUE(leaving.isNull());
    EXPECT_EQ(rows->keys(), (QList<QString>{u"c"_s, u"a"_s, u"d"_s}));
    EXPECT_EQ(order(), (QStringList{u"header"_s, u"c"_s, u"rule"_s, u"a"_s, u"rule"_s, u"d"_s, u"rule"_s}));

    // None left: the layout holds what it held before the rows.
    apply({});
    EXPECT_EQ(order(), (QStringList{u"header"_s}));
    EXPECT_TRUE(rows->rows().isEmpty());
    EXPECT_TRUE(rows->separators().isEmpty());
}

TEST(ModeBlocks, KeyedRowsKeepRowsOfEqualKeysInTheirOrder)
{
    // A leader board may list one player twice: the two rows keep their places.
    QWidget owner;
    auto* layout = new QVBoxLayout(&owner);
    auto* rows = new KeyedRows(layout, 0);
    const QList<QString> keys{u"a"_s, u"p"_s, u"p"_s};
    int made = 0;
    // The counter is never reset. It reaches 3 on the first call and has to stay there, since a
    // lookup that kept only one row per key would make a row for the second "p" again.
    const auto apply = [&] {
        rows->setRows(
            keys,
            [&](qsizetype) {
                ++made;
                return new QWidget(&owner);
            },
            [](QWidget*, qsizetype) {});
    };
    apply();
    const QList<QWidget*> first = rows->rows();
    QLayoutItem* secondItem = layout->itemAt(2);
    // Two further passes check that the state left behind by one reuse is also good for the next.
    for (int call = 0; call < 2; ++call) {
        apply();
        EXPECT_EQ(made, 3);
        EXPECT_EQ(rows->rows(), first) << call;
        // The layout was not rebuilt.
        EXPECT_EQ(layout->itemAt(2), secondItem) << call;
    }
}

TEST(ModeBlocks, LiveSectionHasDotCountRowsAndHairlinesBetweenRows)
{
    MatchSection section(QStringLiteral("正在进行"), true);
    section.setMatches(numbered(3), false, kNow, QStringLiteral("英超 · 2025-26 赛季"));
    // Taking exactly the hinted height lets the test expect the last row to end on the section's
    // bottom edge further down.
    section.resize(303, section.sizeHint().height());
    section.show();
    settle();

    SectionHeader* header = section.header();
    EXPECT_TRUE(header->liveDot()->isVisible());
    EXPECT_EQ(header->liveDot()->color(), Theme::live());
    EXPECT_EQ(header->liveDot()->dotSize(), 5);
    EXPECT_TRUE(header->liveDot()->pulsing());
    EXPECT_EQ(header->titleLabel()->color(), Theme::live());
    EXPECT_EQ(header->countLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(header->detailLabel()->text(), QStringLiteral("英超 · 2025-26 赛季"));
    EXPECT_FALSE(header->reloadButton()->isVisible());

    const QList<MatchRow*> rows = section.rows();
    // These two stop the test on a wrong size, because the loop below indexes rows up to 2 and
    // separators up to 1.
    ASSERT_EQ(rows.size(), 3);
    ASSERT_EQ(section.separators().size(), 2);
    // QRect::bottom() is the last pixel row inside the rectangle, top + height - 1. A row with top
    // 40 and height 50 has bottom 89, so a hairline touching it starts at 90, hence the + 1 in
    // both checks.
    for (int i = 0; i < 2; ++i) {
        const Separator* line = section.separators()[i];
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->insetLeading(), 57);
        // Each hairline lies between two rows, none after the last.
        EXPECT_EQ(line->geometry().top(), rows[i]->geometry().bottom() + 1);
        EXPECT_EQ(rows[i + 1]->geometry().top(), line->geometry().bottom() + 1);
    }
    EXPECT_EQ(rows.last()->geometry().bottom(), section.height() - 1);
    // The header's title row starts 12 below the section's top.
    EXPECT_GE(header->titleLabel()->mapTo(&section, QPoint()).y(), 12);
}

TEST(ModeBlocks, PlainSectionWithOneRowHasNoDotNoHairlineAndNoDetail)
{
    MatchSection section(QStringLiteral("即将开赛"), false);
    section.setMatches(numbered(1), true, kNow, std::nullopt);
    section.show();
    settle();
    EXPECT_FALSE(section.header()->liveDot()->isVisible());
    EXPECT_EQ(section.header()->titleLabel()->color(), Theme::textSecondary());
    EXPECT_FALSE(section.header()->detailLabel()->isVisible());
    EXPECT_EQ(section.rows().size(), 1);
    EXPECT_TRUE(section.separators().isEmpty());
    EXPECT_TRUE(section.rows().first()->showLeague());

    // The count is what the section was handed, also beyond 12.
    section.setMatches(numbered(15), true, kNow, std::nullopt);
    EXPECT_EQ(section.header()->countLabel()->text(), QStringLiteral("15"));
    EXPECT_EQ(section.rows().size(), 15);
    EXPECT_EQ(section.separators().size(), 14);
}

TEST(ModeBlocks, SectionKeepsRowsOfMatchesThatStay)
{
    MatchSection section(QStringLiteral("即将开赛"), false);
    const QList<Match> first = numbered(4);
    section.setMatches(first, false, kNow, std::nullopt);
    const QList<MatchRow*> before = section.rows();

    // 2 moves first, 3 leaves, 5 arrives, 1 changes state, 4 stays.
    Match started = first[0];
    started.state = QStringLiteral("in");
    started.detail = QStringLiteral("12'");
    const QList<Match> second{first[1], started, match(u"5"_s, u"eng.1"_s, kNow), first[3]};
    QPointer<MatchRow> leaving = before[2];
    // The time passed is 30 later than before. Match 4 is otherwise unchanged, so its row shows
    // that a kept row still receives the new time.
    section.setMatches(second, false, kNow + 30, std::nullopt);

    const QList<MatchRow*> after = section.rows();
    EXPECT_EQ(rowIDs(section), (QStringList{u"2"_s, u"1"_s, u"5"_s, u"4"_s}));
    EXPECT_EQ(after[0], before[1]);
    EXPECT_EQ(after[1], before[0]);
    EXPECT_EQ(after[3], before[3]);
    EXPECT_TRUE(leaving.isNull());
    EXPECT_EQ(after[1]->content().status.text, QStringLiteral("12'"));
    EXPECT_EQ(after[3]->now(), kNow + 30);
    // Laid out in the new order.
    section.show();
    settle();
    for (int i = 1; i < after.size(); ++i)
        EXPECT_GT(after[i]->y(), after[i - 1]->y());
    EXPECT_EQ(section.separators().size(), 3);
}

TEST(ModeBlocks, ReloadButtonRunsTheHeadersAction)
{
    SectionHeader header(QStringLiteral("积分榜"));
    int reloads = 0;
    header.setDetail(QStringLiteral("英超 · 2025-26"));
    header.setReloadAction([&reloads] { ++reloads; });
    header.show();
    settle();
    // An assertion that ends the test, since the click below means nothing on a hidden button.
    // Setting a non-empty action is what makes the button appear.
    ASSERT_TRUE(header.reloadButton()->isVisible());
    EXPECT_TRUE(header.reloadButton()->isEnabled());
    EXPECT_EQ(header.reloadButton()->property("symbol").toString(), QStringLiteral("arrow.clockwise"));
    QTest::mouseClick(header.reloadButton(), Qt::LeftButton);
    EXPECT_EQ(reloads, 1);
    // The reload button is the last child, after the competition text.
    EXPECT_GT(header.reloadButton()->x(), header.detailLabel()->x());

    // An empty function takes the action away, and the button has to hide with it.
    header.setReloadAction({});
    EXPECT_FALSE(header.reloadButton()->isVisible());
}

TEST(ModeBlocks, ModeEmptyWrapsALongSubtitleIntoCentredLines)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    // Without margins the empty state gets the full 303 of the column, which the width check below
    // depends on. The stretch added after it takes up the spare height.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* empty = new ModeEmpty(QStringLiteral("flag.checkered"), QStringLiteral("暂无赛果"),
                                QStringLiteral("比赛结束后会自动更新"));
    layout->addWidget(empty);
    layout->addStretch(1);
    column.resize(303, 600);
    column.show();
    settle();
    EXPECT_EQ(empty->icon(), QStringLiteral("flag.checkered"));
    EXPECT_EQ(empty->iconView()->property("symbol").toString(), QStringLiteral("flag.checkered"));
    // Measured while the subtitle is still short, as the unit for judging how many lines the long
    // one wraps into.
    const int oneLine = empty->subtitleLabel()->height();
    EXPECT_EQ(empty->iconView()->mapTo(empty, QPoint()).y(), 50);

    empty->setContent(QStringLiteral("calendar.badge.clock"), QStringLiteral("暂无近期赛程"),
                      QString(QStringLiteral("可切换到「赛果」查看已结束的比赛")).repeated(4));
    settle();
    const TextLabel* subtitle = empty->subtitleLabel();
    EXPECT_GE(subtitle->height(), 3 * oneLine);
    // Within the 20 of padding on each side.
    EXPECT_EQ(subtitle->mapTo(empty, QPoint()).x(), 20);
    EXPECT_LE(subtitle->width(), 303 - 40);
    EXPECT_TRUE(subtitle->alignment() & Qt::AlignHCenter);

    // Pages set the same content on every read: nothing is painted again for it.
    PaintTesting::PaintCounter iconPaints(empty->iconView());
    PaintTesting::PaintCounter titlePaints(empty->titleLabel());
    empty->setContent(empty->icon(), empty->title(), empty->subtitle());
    settle();
    EXPECT_EQ(iconPaints.count, 0);
    EXPECT_EQ(titlePaints.count, 0);
    // A real change of icon must raise the count. This also proves that the counter works, so that
    // the zero above means something.
    empty->setContent(QStringLiteral("flag.checkered"), empty->title(), empty->subtitle());
    settle();
    EXPECT_EQ(empty->icon(), QStringLiteral("flag.checkered"));
    EXPECT_GE(iconPaints.count, 1);
}

TEST(ModeBlocks, LoadingBlockShowsTheSubtitleOnlyWhenGiven)
{
    LoadingBlock block(QStringLiteral("正在获取资讯…"));
    block.show();
    settle();
    EXPECT_TRUE(block.spinner()->isVisible());
    EXPECT_EQ(block.spinner()->color(), Theme::accent());
    EXPECT_EQ(block.title(), QStringLiteral("正在获取资讯…"));
    EXPECT_FALSE(block.subtitleLabel()->isVisible());
    EXPECT_FALSE(block.subtitle().has_value());
    EXPECT_EQ(block.spinner()->mapTo(&block, QPoint()).y(), 54);

    // The block is already on screen, so showing the label takes effect at once and its visibility
    // can be checked without settling again.
    block.setContent(QStringLiteral("正在获取球员数据…"), QStringLiteral("首次加载需要获取球员资料，请稍候"));
    EXPECT_TRUE(block.subtitleLabel()->isVisible());
    EXPECT_EQ(block.subtitle(), QStringLiteral("首次加载需要获取球员资料，请稍候"));
}
