// The match row: what it shows for each state of a match (content tables), where it places
// things, when it repaints, what it paints, and the match page its menu opens.
#include "model/LocalCalendar.h"
#include "platform/UrlOpener.h"
#include "support/DarkLook.h"
#include "support/PaintTesting.h"
#include "support/QStringPrinter.h"
#include "support/RecordingOpener.h"
#include "ui/Color.h"
#include "ui/MatchRow.h"
#include "ui/Paint.h"
#include "ui/Theme.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QPainter>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <ostream>

using PaintTesting::PaintCounter;
using PaintTesting::render;

namespace {

// 2026-07-19 12:00 UTC.
constexpr double kNow = 1784462400;
// Times in this file are in seconds, and widths are in the widget's own logical units.
constexpr double kHour = 3600;
constexpr double kWidth = 303;

// Gives a match without scores, winner flags or logos; a test adds what it needs. The kick-off
// lies 7 hours after kNow whatever the state says, so tests that depend on the time set their own
// timestamp.
Match worldCupMatch(const QString& state, const QString& detail)
{
    Match m;
    m.id = QStringLiteral("760517");
    m.leagueID = QStringLiteral("fifa.world");
    m.home = QStringLiteral("Spain");
    m.away = QStringLiteral("Argentina");
    m.homeShort = QStringLiteral("Spain");
    m.awayShort = QStringLiteral("Argentina");
    m.homeColor = QStringLiteral("c60b1e");
    m.awayColor = QStringLiteral("74acdf");
    m.state = state;
    m.detail = detail;
    m.timestamp = kNow + 7 * kHour; // 19:00 UTC
    m.round = QStringLiteral("决赛");
    return m;
}

// The opacity multiplies the alpha the colour already has. For the primary text, whose alpha is
// 0.96, an opacity of 0.95 gives 0.912, not 0.95.
QColor at(const QColor& color, double opacity)
{
    return Paint::withOpacity(color, opacity);
}

// Weights above bold count as bold too, so the tests do not depend on the exact weight the row
// chooses.
bool isBold(const QFont& font)
{
    return font.weight() >= QFont::Bold;
}

// Shown offscreen, painted, and without the pointer over it (a new window may open under it).
void showAndSettle(QWidget& widget)
{
    widget.show();
    QCoreApplication::processEvents();
    // Sent after a first round of events, because that round may deliver an enter event. A row
    // left hovered would be painted with its tint and spoil the pixel checks.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&widget, &leave);
    // Handling one event may post another, so several rounds run. A paint still pending here would
    // be counted by a PaintCounter created after this call.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

// ---- texts and states ----

struct StateCase {
    // Also used as the test's name in the table below, so it must be unique and hold only letters,
    // digits and underscores, as GoogleTest demands.
    const char* name;
    QString state;
    QString detail;
    // An empty score means that the service sent none, which differs from 0: a 0 is drawn once the
    // match has started.
    std::optional<qint64> homeScore;
    std::optional<qint64> awayScore;
    bool homeWinner;
    bool awayWinner;
    // Seconds from kNow to the kick-off; negative once the kick-off has passed.
    double kickoffFromNow;
    // Expected:
    QString status;
    QColor statusColor;
    // Says only that the state allows scores. A score that is missing stays missing even when this
    // is true, as in the case OneScoreMissing.
    bool scoresShown;
    // Empty when no capsule is expected; the text below is then not compared.
    std::optional<MatchRowContent::Capsule::Kind> capsule;
    QString capsuleText;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of StateCase. Without it, failures would show the struct as raw bytes.
void PrintTo(const StateCase& c, std::ostream* out)
{
    *out << c.name;
}

class MatchRowStates : public ::testing::TestWithParam<StateCase> {};

TEST_P(MatchRowStates, StatusScoresNamesAndCapsule)
{
    const StateCase& c = GetParam();
    Match m = worldCupMatch(c.state, c.detail);
    m.homeScore = c.homeScore;
    m.awayScore = c.awayScore;
    m.homeShootout = 4; // never shown
    m.awayShootout = 2;
    m.homeWinner = c.homeWinner;
    m.awayWinner = c.awayWinner;
    m.timestamp = kNow + c.kickoffFromNow;
    // layout() is called without a row object, so the whole content can be checked with no widget,
    // window or painting.
    const MatchRowContent row = MatchRow::layout(m, true, kNow, kWidth);

    EXPECT_EQ(row.status.text, c.status);
    EXPECT_EQ(row.status.color, c.statusColor);

    // Scores: only once started, only when present, never the shoot-out; the colour follows
    // the winner flag alone.
    for (const auto& [team, score, winner] :
         {std::tuple{row.home, c.homeScore, c.homeWinner}, std::tuple{row.away, c.awayScore, c.awayWinner}}) {
        if (c.scoresShown && score) {
            ASSERT_TRUE(team.score.has_value());
            EXPECT_EQ(team.score->text, QString::number(*score));
            // The flag is enough, even before the end. In the case InPlayWinnerAlreadyFlagged the
            // home score already has the accent colour while the home name below is still plain.
            EXPECT_EQ(team.score->color, winner ? Theme::accent() : Theme::textSecondary());
        } else {
            EXPECT_FALSE(team.score.has_value());
        }
        // The name is emphasised only for the winner of a finished match.
        const bool finished = c.state == QLatin1String("post");
        EXPECT_EQ(isBold(team.name.font), finished && winner);
        // In the case FullTime the home name is bold at 0.95 and the away name is plain at 0.78.
        // In the case Draw neither flag is set, so both names are plain and both are dimmed to
        // 0.78.
        EXPECT_EQ(team.name.color, at(Theme::textPrimary(), finished && !winner ? 0.78 : 0.95));
    }

    // This has to be an ASSERT: the lines below read the capsule through the optional, which must
    // not happen when it is empty.
    ASSERT_EQ(row.trailing.has_value(), c.capsule.has_value());
    if (c.capsule) {
        EXPECT_EQ(row.trailing->kind, *c.capsule);
        EXPECT_EQ(row.trailing->label.text, c.capsuleText);
        if (*c.capsule == MatchRowContent::Capsule::Kind::live) {
            EXPECT_EQ(row.trailing->label.color, Theme::live());
            EXPECT_EQ(row.trailing->fill, at(Theme::live(), 0.14));
        } else {
            EXPECT_EQ(row.trailing->label.color, Theme::accent());
            EXPECT_EQ(row.trailing->fill, at(Theme::accent(), 0.1));
        }
    }
}

using Kind = MatchRowContent::Capsule::Kind;
// The accent colour is opaque, so the opacity of 0.75 becomes the alpha itself.
const QColor kVS = Paint::withOpacity(Theme::accent(), 0.75);

// Countdowns are cut down to whole units: three days and five seconds read as three days. A
// kick-off already passed gets its own wording instead of a negative number. In OnPenalties the
// scores are level and the test sets a shoot-out of 4 to 2 for the home side, yet the away side is
// flagged; the flag alone decides who is emphasised. The function at the end turns each case's
// name into the name of its test.
INSTANTIATE_TEST_SUITE_P(
    Table, MatchRowStates,
    ::testing::Values(
        // Before kick-off: no scores even though the service sends 0-0, the countdown capsule.
        StateCase{"PreInTwoHours", "pre", "未开始", 0, 0, false, false, 2 * kHour, "VS", kVS, false,
                  Kind::countdown, "2小时后"},
        StateCase{"PreInFortySeconds", "pre", "未开始", 0, 0, false, false, 40, "VS", kVS, false,
                  Kind::countdown, "40秒后"},
        StateCase{"PreInThreeDays", "pre", "未开始", std::nullopt, std::nullopt, false, false, 3 * 86400 + 5,
                  "VS", kVS, false, Kind::countdown, "3天后"},
        // The kick-off has passed but the service still says "pre".
        StateCase{"PreAfterKickoff", "pre", "未开始", 0, 0, false, false, -600, "VS", kVS, false,
                  Kind::countdown, "刚刚"},
        // In play: the service's clock as delivered, scores, the live capsule.
        StateCase{"InPlay", "in", "67'", 1, 0, false, false, -67 * 60, "67'", Theme::live(), true, Kind::live,
                  "LIVE"},
        StateCase{"ExtraTimeStoppage", "in", "120'+1'", 0, 0, false, false, -2 * kHour, "120'+1'",
                  Theme::live(), true, Kind::live, "LIVE"},
        StateCase{"HalfTime", "in", "HT", 0, 0, false, false, -kHour, "HT", Theme::live(), true, Kind::live,
                  "LIVE"},
        StateCase{"InPlayWinnerAlreadyFlagged", "in", "88'", 2, 0, true, false, -90 * 60, "88'",
                  Theme::live(), true, Kind::live, "LIVE"},
        // Finished.
        StateCase{"FullTime", "post", "FT", 2, 1, true, false, -3 * kHour, "完场", Theme::textTertiary(),
                  true, std::nullopt, ""},
        StateCase{"AfterExtraTime", "post", "AET", 1, 2, false, true, -3 * kHour, "加时",
                  Theme::textTertiary(), true, std::nullopt, ""},
        StateCase{"OnPenalties", "post", "FT-Pens", 1, 1, false, true, -3 * kHour, "点球",
                  Theme::textTertiary(), true, std::nullopt, ""},
        StateCase{"Draw", "post", "FT", 1, 1, false, false, -3 * kHour, "完场", Theme::textTertiary(), true,
                  std::nullopt, ""},
        StateCase{"PostponedWithoutScores", "post", "Postponed", std::nullopt, std::nullopt, false, false,
                  -3 * kHour, "Postponed", Theme::textTertiary(), false, std::nullopt, ""},
        // Exact text comparison: another spelling is shown as delivered.
        StateCase{"LowerCaseDetail", "post", "ft", 3, 0, true, false, -3 * kHour, "ft", Theme::textTertiary(),
                  true, std::nullopt, ""},
        StateCase{"OneScoreMissing", "post", "FT", 2, std::nullopt, true, false, -3 * kHour, "完场",
                  Theme::textTertiary(), true, std::nullopt, ""},
        // Another state: "VS" like before kick-off, but scores shown and no capsule.
        StateCase{"UnknownState", "", "Suspended", 1, 1, false, false, -kHour, "VS", kVS, true, std::nullopt,
                  ""},
        StateCase{"OtherStateText", "delayed", "Delayed", std::nullopt, std::nullopt, false, false, kHour,
                  "VS", kVS, true, std::nullopt, ""}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

TEST(MatchRow, DayLabelAndClockFollowTheUsersZone)
{
    struct Case {
        const char* zone;
        double kickoff;
        QString day;
        QString clock;
    };
    // Kick-off 2026-07-19 23:30 UTC, seen at 12:00 UTC on the 19th.
    const double lateKickoff = kNow + 11.5 * kHour;
    // 23:30 UTC is 07:30 on the 20th in Shanghai, eight hours ahead, hence tomorrow. In New York,
    // four hours behind in July, it is 19:30 on the same day. The day words cover yesterday to
    // tomorrow. Two days ahead gives month and day, and 200 days ahead falls on 4 February 2027,
    // another year, so the short year comes first.
    const Case cases[] = {
        {"UTC", lateKickoff, "今天", "23:30"},
        {"Asia/Shanghai", lateKickoff, "明天", "07:30"},
        {"America/New_York", lateKickoff, "今天", "19:30"},
        {"UTC", kNow + 2 * 86400, "7/21", "12:00"},
        {"UTC", kNow - 86400, "昨天", "12:00"},
        {"UTC", kNow + 200 * 86400, "27/2/4", "12:00"},
    };
    for (const Case& c : cases) {
        // The zone is set for the whole process rather than passed to layout(), so it must be in
        // place before the layout is made.
        LocalCalendar::setTimeZone(QTimeZone(c.zone));
        Match m = worldCupMatch(QStringLiteral("pre"), QStringLiteral("未开始"));
        m.timestamp = c.kickoff;
        const MatchRowContent row = MatchRow::layout(m, false, kNow, kWidth);
        EXPECT_EQ(row.day.text, c.day) << c.zone;
        EXPECT_EQ(row.clock.text, c.clock) << c.zone;
        EXPECT_EQ(row.day.color, Theme::textTertiary());
        EXPECT_EQ(row.clock.color, Theme::textPrimary());
    }
    // Takes the chosen zone back, or later tests would inherit it. The loop uses only EXPECT,
    // which carries on after a failure, so this line is still reached when a case fails.
    LocalCalendar::setTimeZone(std::nullopt);
}

TEST(MatchRow, TeamNamesLogosAndTheColouredInitial)
{
    Match m = worldCupMatch(QStringLiteral("post"), QStringLiteral("FT"));
    m.homeLogo = QStringLiteral("https://a.espncdn.com/i/teamlogos/countries/500/esp.png");
    m.awayLogo.reset();
    // A club the name table does not know is shown under its short name.
    m.away = QStringLiteral("Nowhere Athletic Football Club");
    // The full name must be one the name table lacks, because a table entry goes before the short
    // name. The home side shows that order: its short name is "Spain", yet the table's name is
    // drawn.
    m.awayShort = QStringLiteral("Nowhere");
    const MatchRowContent row = MatchRow::layout(m, false, kNow, kWidth);

    EXPECT_EQ(row.home.name.text, QStringLiteral("西班牙"));
    EXPECT_EQ(row.home.logo.url, m.homeLogo);
    // The fallback text is filled in even when there is an address, so the circle can be drawn
    // while no image is there.
    EXPECT_EQ(row.home.logo.fallback, QStringLiteral("西班牙"));
    EXPECT_EQ(row.away.name.text, QStringLiteral("Nowhere"));
    // No logo: the fallback circle in the team colour with the display name's initial.
    EXPECT_FALSE(row.away.logo.url.has_value());
    // The colour travels as the text the service sent, without a "#", and is not turned into a
    // colour at this stage.
    EXPECT_EQ(row.away.logo.colorHex, QStringLiteral("74acdf"));
    EXPECT_EQ(row.away.logo.fallback, QStringLiteral("Nowhere"));
    EXPECT_EQ(row.away.logo.rect.size(), QSizeF(15, 15));

    // Both names missing from the table and an empty short name: the name itself.
    m.home = QStringLiteral("Atlantis");
    // With the table and the short name both giving nothing, the third and last choice is the full
    // name. An empty short name counts as missing, so the row is not left without a name.
    m.homeShort.clear();
    EXPECT_EQ(MatchRow::layout(m, false, kNow, kWidth).home.name.text, QStringLiteral("Atlantis"));
}

TEST(MatchRow, LeagueLineNamesTheCompetitionAndRound)
{
    struct Case {
        const char* name;
        QString leagueID;
        std::optional<QString> round;
        QString shownName;
        QColor dot;
        std::optional<QString> shownRound;
    };
    // A league the catalogue does not know is shown under its raw id with a fixed grey dot. Its
    // round is still shown, since that comes with the match and not from the catalogue.
    const Case cases[] = {
        {"catalogue tournament", "fifa.world", QStringLiteral("决赛"), "世界杯", colorFromHex("F2C14E"),
         QStringLiteral("决赛")},
        {"catalogue club without round", "eng.1", std::nullopt, "英超", colorFromHex("8B5CF6"), std::nullopt},
        {"unknown id", "xyz.9", QStringLiteral("1/8 决赛"), "xyz.9", colorFromHex("888888"),
         QStringLiteral("1/8 决赛")},
    };
    for (const Case& c : cases) {
        Match m = worldCupMatch(QStringLiteral("pre"), QStringLiteral("未开始"));
        m.leagueID = c.leagueID;
        m.round = c.round;
        const MatchRowContent row = MatchRow::layout(m, true, kNow, kWidth);
        // An ASSERT ends the whole test, not just this round of the loop. That is wanted here, as
        // the lines below read the league through the optional.
        ASSERT_TRUE(row.league.has_value()) << c.name;
        EXPECT_EQ(row.league->name.text, c.shownName) << c.name;
        EXPECT_EQ(row.league->dotColor, c.dot) << c.name;
        EXPECT_EQ(row.league->dot.size(), QSizeF(4, 4));
        EXPECT_EQ(row.league->name.color, Theme::textTertiary());
        ASSERT_EQ(row.league->round.has_value(), c.shownRound.has_value()) << c.name;
        if (c.shownRound) {
            EXPECT_EQ(row.league->round->text, *c.shownRound);
            // The tertiary colour has an alpha of 0.34, so the round ends up at 0.34 × 0.72, about
            // 0.245, fainter than the league's name beside it.
            EXPECT_EQ(row.league->round->color, at(Theme::textTertiary(), 0.72));
            // Two texts 4 apart, not joined into one.
            EXPECT_DOUBLE_EQ(row.league->round->rect.left(), row.league->name.rect.right() + 4);
        }
    }
}

TEST(MatchRow, LeagueLineAddsItsHeightAndTheTallerPadding)
{
    const Match m = worldCupMatch(QStringLiteral("post"), QStringLiteral("FT"));
    const MatchRowContent plain = MatchRow::layout(m, false, kNow, kWidth);
    const MatchRowContent withLeague = MatchRow::layout(m, true, kNow, kWidth);
    EXPECT_FALSE(plain.league.has_value());
    EXPECT_EQ(plain.padding, 6);
    EXPECT_EQ(withLeague.padding, 7);
    ASSERT_TRUE(withLeague.league.has_value());
    // The league line sits on top of the team column, 3 above the home line, and makes the
    // team column the tallest part of the row.
    const double leagueBottom =
        std::max(withLeague.league->dot.bottom(), withLeague.league->name.rect.bottom());
    // The home line begins at whichever is higher, its logo or its name, just as the league line
    // above ends at the lower of its dot and its name.
    const double homeTop = std::min(withLeague.home.logo.rect.top(), withLeague.home.name.rect.top());
    EXPECT_NEAR(homeTop - leagueBottom, 3, 1.5);
    EXPECT_NEAR(withLeague.league->name.rect.top(), withLeague.padding, 0.01);
    // The padding alone grows from 6 to 7 at top and bottom, which makes 2. Anything beyond that
    // has to come from the league line itself.
    EXPECT_GT(withLeague.size.height(), plain.size.height() + 2);
}

TEST(MatchRow, PartsSitInTheirColumns)
{
    Match m = worldCupMatch(QStringLiteral("in"), QStringLiteral("67'"));
    // One score has two digits and the other has one, so the check for equal right edges below
    // would fail if the scores were aligned on the left.
    m.homeScore = 10;
    m.awayScore = 0;
    const MatchRowContent live = MatchRow::layout(m, true, kNow, kWidth);

    // Time column 46 wide at the leading edge, the rule 10 after it, the teams 10 after that.
    for (const MatchRowContent::Text* t : {&live.day, &live.clock, &live.status}) {
        EXPECT_DOUBLE_EQ(t->rect.left(), 0);
        EXPECT_DOUBLE_EQ(t->rect.width(), 46);
    }
    // The three texts of the time column follow one another downwards with a gap between them:
    // day, clock, status.
    EXPECT_LT(live.day.rect.bottom(), live.clock.rect.top());
    EXPECT_LT(live.clock.rect.bottom(), live.status.rect.top());
    // The rule begins at 46 + 10 = 56 and is 1 wide, so the teams begin at 57 + 10 = 67. Its top
    // is compared with itself here, so this line checks only its left edge, width and height.
    EXPECT_EQ(live.rule, QRectF(56, live.rule.top(), 1, 34));
    EXPECT_DOUBLE_EQ(live.home.logo.rect.left(), 67);
    // The name follows the 15 wide logo after a spacing of 6, so it begins at 88.
    EXPECT_DOUBLE_EQ(live.home.name.rect.left(), 67 + 15 + 6);
    // The capsule ends at the trailing edge; the scores end 20 before it (spacer of 0 between
    // two spacings), right-aligned whatever their width.
    ASSERT_TRUE(live.trailing.has_value());
    EXPECT_DOUBLE_EQ(live.trailing->rect.right(), kWidth);
    EXPECT_DOUBLE_EQ(live.home.score->rect.right(), live.trailing->rect.left() - 20);
    EXPECT_DOUBLE_EQ(live.away.score->rect.right(), live.home.score->rect.right());
    // Everything within the padded height, vertically centred as blocks.
    EXPECT_DOUBLE_EQ(live.rule.center().y(), live.size.height() / 2);
    // The small allowance of 0.01 here and below absorbs rounding in the sums of fractional
    // heights.
    EXPECT_GE(live.day.rect.top(), live.padding - 0.01);
    EXPECT_LE(live.away.logo.rect.bottom(), live.size.height() - live.padding + 0.01);

    // Finished: no capsule, the scores end 10 before the trailing edge.
    m.state = QStringLiteral("post");
    m.detail = QStringLiteral("FT");
    const MatchRowContent done = MatchRow::layout(m, true, kNow, kWidth);
    // The scores now end at 293 of 303. With no capsule to place, one spacing of 10 is left
    // between them and the edge.
    EXPECT_DOUBLE_EQ(done.home.score->rect.right(), kWidth - 10);
}

TEST(MatchRow, LongNamesShrinkThenGetCutBeforeTheScore)
{
    Match m = worldCupMatch(QStringLiteral("post"), QStringLiteral("FT"));
    m.home = QStringLiteral("The Extraordinarily Long Named Football Club of Somewhere");
    // The name is not in the table, so the short name would be drawn. Left at "Spain", it would
    // fit easily and nothing would shrink.
    m.homeShort = m.home;
    m.homeScore = 3;
    m.awayScore = 1;
    m.homeWinner = true;
    const double width = 200;
    const MatchRowContent row = MatchRow::layout(m, false, kNow, width);
    // The normal size is taken from a wide row whose names fit. That match has no winner, so its
    // font is not bold, but only the point sizes are compared.
    const QFont full =
        MatchRow::layout(worldCupMatch(QStringLiteral("post"), QStringLiteral("FT")), false, kNow, kWidth)
            .home.name.font;
    EXPECT_TRUE(row.home.name.text.endsWith(QChar(0x2026)));
    // The font goes down to 0.8 of its size and no further. The name is still too long at that
    // size, which is why it also ends in an ellipsis.
    EXPECT_NEAR(row.home.name.font.pointSizeF(), full.pointSizeF() * 0.8, 0.01);
    // Spacing 6, the spacer's 4 and spacing 6 stay between name and score.
    EXPECT_LE(row.home.name.rect.right(), row.home.score->rect.left() - 16 + 0.01);
    // A name that fits keeps its font.
    EXPECT_EQ(row.away.name.font.pointSizeF(), full.pointSizeF());
}

TEST(MatchRow, LongStatusWrapsInsideTheTimeColumn)
{
    // This detail is none of the texts the row translates, so it is shown as delivered and is far
    // too wide for the 46 of the time column.
    Match m = worldCupMatch(QStringLiteral("post"), QStringLiteral("Abandoned due to weather"));
    const MatchRowContent row = MatchRow::layout(m, false, kNow, kWidth);
    // The layout puts its line breaks into the text itself. With breaks and spaces taken out, the
    // comparison shows that no letter was lost and no ellipsis was added.
    EXPECT_EQ(QString(row.status.text).remove(QLatin1Char('\n')).remove(QLatin1Char(' ')),
              QStringLiteral("Abandonedduetoweather"));
    EXPECT_TRUE(row.status.text.contains(QLatin1Char('\n')));
    EXPECT_GT(row.status.rect.height(),
              MatchRow::layout(worldCupMatch("post", "FT"), false, kNow, kWidth).status.rect.height());
    // The wrapped status stays above the bottom padding, so the row must be as high as the time
    // column when that is the taller one.
    EXPECT_LE(row.status.rect.bottom(), row.size.height() - row.padding + 0.01);
}

// ---- the widget ----

TEST(MatchRow, RepaintsOnlyWhenTheDrawingChanges)
{
    Match m = worldCupMatch(QStringLiteral("pre"), QStringLiteral("未开始"));
    // The kick-off is five and a half hours away. After 30 seconds, 5:29:30 remain and the text
    // still says five hours; after an hour, 4:30 remain and it says four. The half hour keeps both
    // moments well away from a change of the number.
    m.timestamp = kNow + 5 * kHour + 1800;
    MatchRow row(m, false, kNow);
    row.resize(int(kWidth), row.sizeHint().height());
    showAndSettle(row);
    // Installed after the row has settled, so its first painting is not counted. The counts below
    // then add up over the whole test.
    PaintCounter paints(&row);

    // 30 seconds later the countdown still reads "5小时后".
    row.setNow(kNow + 30);
    // An equal match handed over again must not repaint either, so the row has to compare what
    // would be drawn and not merely notice the call.
    row.setMatch(m, false, kNow + 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 0);

    // An hour later it reads "4小时后".
    row.setNow(kNow + kHour);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 1);
    EXPECT_EQ(row.content().trailing->label.text, QStringLiteral("4小时后"));

    // The match starts.
    m.state = QStringLiteral("in");
    m.detail = QStringLiteral("1'");
    m.homeScore = 0;
    m.awayScore = 0;
    // State, status, scores and capsule all change at once, yet the total rises only from 1 to 2:
    // one call leads to one repaint.
    row.setMatch(m, false, kNow + kHour);
    QCoreApplication::processEvents();
    EXPECT_EQ(paints.count, 2);
    EXPECT_EQ(row.content().status.text, QStringLiteral("1'"));
}

TEST(MatchRow, HeightFollowsTheLeagueLine)
{
    const Match m = worldCupMatch(QStringLiteral("post"), QStringLiteral("FT"));
    MatchRow row(m, false, kNow);
    const int plain = row.sizeHint().height();
    row.setMatch(m, true, kNow);
    EXPECT_GT(row.sizeHint().height(), plain);
    // A size hint is in whole units, so the fractional layout height is rounded up; rounding down
    // would cut off the last line. The layout here is made 100 wide, a width the row was never
    // given, so the height must not depend on the width.
    EXPECT_EQ(row.sizeHint().height(), int(std::ceil(MatchRow::layout(m, true, kNow, 100).size.height())));
}

TEST(MatchRow, PaintsTheFallbackCircleCapsuleAndHoverTint)
{
    Match m = worldCupMatch(QStringLiteral("in"), QStringLiteral("67'"));
    // A pure red with no logo set: the fallback circle is drawn, and its red and green parts can
    // be told apart in the pixels.
    m.homeColor = QStringLiteral("FF0000");
    MatchRow row(m, false, kNow);
    row.resize(int(kWidth), row.sizeHint().height());
    showAndSettle(row);
    const MatchRowContent& c = row.content();
    // The rectangles in the content are used as pixel positions below, which is right only if they
    // were laid out for the width the row has now.
    ASSERT_EQ(c.size.width(), kWidth);

    QImage image = render(row);
    // The home fallback circle is red at half opacity (over black), left of its initial.
    const QPoint edge(int(c.home.logo.rect.left() + 2), int(c.home.logo.rect.center().y()));
    // Half of 255 is about 128; the allowance of 12 covers smoothing at the edge of the circle.
    EXPECT_NEAR(image.pixelColor(edge).red(), 128, 12);
    EXPECT_LT(image.pixelColor(edge).green(), 10);
    // The live capsule's fill at its left end, inside the rounding.
    const QPoint capsule(int(c.trailing->rect.left() + c.trailing->rect.height() / 2),
                         int(c.trailing->rect.top() + 1));
    // The fill has an opacity of 0.14, which over black gives at most about 36 of red. The point
    // lies one below the top edge, where the label does not reach.
    EXPECT_GT(image.pixelColor(capsule).red(), 20);
    // The empty stretch between the teams and the capsule stays dark until hovered.
    const QPoint empty(int(c.trailing->rect.left() - 5), 2);
    // No scores are set on this match, so nothing is drawn just left of the capsule, and the plain
    // background shows.
    EXPECT_EQ(image.pixelColor(empty), QColor(Qt::black));

    const QPointF point(empty);
    // The event is made by hand and sent straight to the row, so the result does not depend on
    // where the real pointer is.
    QEnterEvent enter(point, point, point);
    QCoreApplication::sendEvent(&row, &enter);
    EXPECT_TRUE(row.hovering());
    // The image is a copy of the pixels, so the row has to be rendered again after each change of
    // hovering.
    image = render(row);
    EXPECT_NEAR(image.pixelColor(empty).red(), 9, 2); // white at 0.035
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&row, &leave);
    EXPECT_FALSE(row.hovering());
    EXPECT_EQ(render(row).pixelColor(empty), QColor(Qt::black));
}

// ---- the match page ----

TEST(MatchRow, MenuOpensTheMatchPageThroughTheOpener)
{
    // The recorder is never passed to the row; it takes effect by existing, so it must be created
    // before the item is triggered. It notes the addresses instead of starting a browser.
    RecordingOpener opener;
    Match m = worldCupMatch(QStringLiteral("post"), QStringLiteral("FT"));
    // An id other than the one worldCupMatch() gives, so the address expected below can only have
    // come from this match.
    m.id = QStringLiteral("401234567");
    MatchRow row(m, false, kNow);
    QMenu menu;
    ASSERT_TRUE(row.fillContextMenu(menu));
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions().first()->text(), QStringLiteral("在浏览器中查看比赛"));
    // Triggering the action does what a click on the item would do, without the menu being shown.
    menu.actions().first()->trigger();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first(),
              QUrl(QStringLiteral("https://www.espn.com/soccer/match/_/gameId/401234567")));
}

TEST(MatchRow, UnsafeIdsOpenNothing)
{
    RecordingOpener opener;
    // Each of these would spoil or bend the address if it were put into the path: "?" begins a
    // query, "#" a fragment, and ".." climbs to another directory, also when written as "%2e%2e".
    // Blanks, line ends and the invisible U+200B are refused as well, and not trimmed away.
    const QString ids[] = {"",        "12 34",  "../401", "..",    "401/../../x", "401?x=1",
                           "401#top", "%2e%2e", "401\\x", "401\n", "<script>",    "401\u200B"};
    for (const QString& id : ids) {
        Match m = worldCupMatch(QStringLiteral("post"), QStringLiteral("FT"));
        m.id = id;
        MatchRow row(m, false, kNow);
        QMenu menu;
        // The three ways to the page have to agree on each id: the menu gets no item, openPage()
        // reports false, and pageUrl() gives no address.
        EXPECT_FALSE(row.fillContextMenu(menu)) << id.toStdString();
        EXPECT_TRUE(menu.actions().isEmpty()) << id.toStdString();
        EXPECT_FALSE(row.openPage()) << id.toStdString();
        EXPECT_FALSE(MatchRow::pageUrl(id).has_value()) << id.toStdString();
    }
    // Checked once after the loop, so it also covers the direct calls of openPage(), which need no
    // menu.
    EXPECT_TRUE(opener.opened.isEmpty());
}

TEST(MatchRow, MenuStillOpensThePageAfterTheRowIsGone)
{
    // The list may drop the row while its menu is open; the item keeps the match id.
    RecordingOpener opener;
    Match m = worldCupMatch(QStringLiteral("post"), QStringLiteral("FT"));
    QMenu menu;
    {
        // The row lives only in this inner block, while the menu outside it lives on. An item that
        // reached back to the row would use a destroyed object when it is triggered below.
        MatchRow row(m, false, kNow);
        ASSERT_TRUE(row.fillContextMenu(menu));
    }
    menu.actions().first()->trigger();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_TRUE(opener.opened.first().path().endsWith(QStringLiteral("/gameId/760517")));
}

TEST(MatchRow, SecondaryClickPopsUpTheMenuOnlyForASafeId)
{
    RecordingOpener opener;
    // Returns a menu that is still open, or null. The row is destroyed on return, so the menu must
    // not be its child, or the pointer would already be dangling.
    const auto openMenu = [](const QString& id) -> QMenu* {
        Match m = worldCupMatch(QStringLiteral("post"), QStringLiteral("FT"));
        m.id = id;
        MatchRow row(m, false, kNow);
        showAndSettle(row);
        // The event carries the position twice, within the row and on the screen. The row is shown
        // first so that mapToGlobal() has a real window to work from.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(150, 10), row.mapToGlobal(QPoint(150, 10)));
        QCoreApplication::sendEvent(&row, &click);
        QCoreApplication::processEvents();
        // The menu is not handed out by the row, so it is looked for among the top-level widgets.
        // These include hidden ones, hence the check that the menu is visible.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
                return menu;
        }
        return nullptr;
    };

    // The refused id has to come first. Once a menu is open, the search would find that one and
    // this check would fail for the wrong reason.
    EXPECT_EQ(openMenu(QStringLiteral("12 34")), nullptr);
    // The row is gone by now; its menu still works.
    QMenu* menu = openMenu(QStringLiteral("760517"));
    // Both ASSERT lines guard what follows: the menu pointer is used straight away, and first()
    // needs an action to be there.
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    // Dark over the dark card.
    EXPECT_LT(DarkLook::backgroundLightness(*menu), 50);
    // The item is triggered while the menu is still open, and the menu is not touched again after
    // close(), so it does not matter here whether closing also deletes it.
    menu->actions().first()->trigger();
    menu->close();
    ASSERT_EQ(opener.opened.size(), 1);
    EXPECT_EQ(opener.opened.first(),
              QUrl(QStringLiteral("https://www.espn.com/soccer/match/_/gameId/760517")));
}
