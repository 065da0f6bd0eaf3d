#pragma once
// Matches with betting lines for the prediction and odds card tests, and the paint helpers
// they use.
#include "model/Match.h"
#include "support/PaintTesting.h"

namespace CardTesting {

using PaintTesting::PaintCounter;
using PaintTesting::render;
using PaintTesting::showAndSettle;

// 2026-07-19 12:00 UTC.
constexpr double kNow = 1784462400;
constexpr double kHour = 3600;
// The content column's width in the widget.
constexpr double kWidth = 303;

// Spain against Argentina at 19:00 UTC today, with lines +150 / +220 / +180, a home
// handicap of -0.5 against +0.5 at -110 each, a total of 2.5 at -120 / +100, and opening
// lines.
inline Match oddsMatch()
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
    m.state = QStringLiteral("pre");
    m.detail = QStringLiteral("未开始");
    m.timestamp = kNow + 7 * kHour;
    MatchOdds o;
    o.provider = QStringLiteral("DraftKings");
    o.details = QStringLiteral("ESP -0.5");
    o.homeML = QStringLiteral("+150");
    o.drawML = QStringLiteral("+220");
    o.awayML = QStringLiteral("+180");
    o.openHomeML = QStringLiteral("+140");
    o.openDrawML = QStringLiteral("+230");
    o.openAwayML = QStringLiteral("+190");
    o.homeSpread = QStringLiteral("-0.5");
    o.homeSpreadOdds = QStringLiteral("-110");
    o.awaySpread = QStringLiteral("+0.5");
    o.awaySpreadOdds = QStringLiteral("-110");
    o.openHomeSpread = QStringLiteral("-0.5");
    o.openAwaySpread = QStringLiteral("+0.5");
    o.totalLine = QStringLiteral("2.5");
    o.overOdds = QStringLiteral("-120");
    o.underOdds = QStringLiteral("+100");
    o.openTotalLine = QStringLiteral("2.5");
    o.openOverOdds = QStringLiteral("-115");
    o.openUnderOdds = QStringLiteral("-105");
    m.odds = o;
    return m;
}

// The same match between two clubs whose names fit no card.
inline Match longNamedMatch()
{
    Match m = oddsMatch();
    m.home = QStringLiteral("The Extraordinarily Long Named Football Club of Somewhere");
    m.homeShort = m.home;
    m.away = QStringLiteral("Another Remarkably Long Named Athletic Club");
    m.awayShort = m.away;
    return m;
}

} // namespace CardTesting
