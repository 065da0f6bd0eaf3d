#pragma once
#include "model/Match.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The scoreboard document as the site API sends it, only the parts the feed reads,
// and its mapping onto matches. Used by ESPNClient; nothing else reads these types.
//
// Decoding is strict: a present value of the wrong JSON type anywhere in the named
// tree fails the whole document, and so does a null event, competition or
// competitor. Missing or null optional keys are simply absent; unnamed keys are
// ignored. Flexible values (prices, shoot-out scores) never fail: whatever they
// hold that does not fit reads as absent.
namespace ScoreboardPayload {

struct Line {
    std::optional<QString> line;
    std::optional<QString> odds; // flexible text
};

struct Side {
    std::optional<Line> open;
    std::optional<Line> close;
};

struct ThreeWayMarket {
    std::optional<Side> home, draw, away;
};

struct TwoWayMarket {
    std::optional<Side> home, away;
};

struct TotalMarket {
    std::optional<Side> over, under;
};

struct TeamOdds {
    std::optional<QString> moneyLine;  // flexible text
    std::optional<QString> spreadOdds; // flexible text
};

struct DrawOdds {
    std::optional<QString> moneyLine; // flexible text
};

struct Odds {
    std::optional<QString> providerName; // provider.name (the provider object itself is checked)
    std::optional<QString> details;
    std::optional<double> overUnder;
    std::optional<QString> overOdds;  // flexible text
    std::optional<QString> underOdds; // flexible text
    std::optional<TeamOdds> homeTeamOdds;
    std::optional<TeamOdds> awayTeamOdds;
    std::optional<DrawOdds> drawOdds;
    std::optional<ThreeWayMarket> moneyline; // "moneyline", lower-case l
    std::optional<TwoWayMarket> pointSpread;
    std::optional<TotalMarket> total;
};

struct Team {
    std::optional<QString> displayName;
    std::optional<QString> shortDisplayName;
    std::optional<QString> logo;
    std::optional<QString> color;
};

struct Competitor {
    std::optional<QString> homeAway;
    std::optional<bool> winner;
    std::optional<QString> score;
    std::optional<qint64> shootoutScore; // flexible integer
    std::optional<Team> team;
};

struct TypeInfo {
    std::optional<QString> state;
    std::optional<QString> detail;
    std::optional<QString> shortDetail;
    std::optional<QString> description; // checked, never used
};

struct Status {
    std::optional<QString> displayClock;
    std::optional<TypeInfo> type;
};

struct Competition {
    std::optional<Status> status;
    std::optional<QList<Competitor>> competitors;
    std::optional<QString> venueName; // venue.fullName
    std::optional<QList<Odds>> odds;  // null entries left out
};

struct Event {
    QString id;
    QString date;
    std::optional<QString> seasonSlug; // season.slug
    std::optional<QList<Competition>> competitions;
};

struct Scoreboard {
    std::optional<QList<Event>> events;
};

// The document's root object read, or nothing when any value breaks the rules above.
std::optional<Scoreboard> decode(const QJsonObject& root);

// One event as a match of the requested league; nothing when the event lacks a first
// competition with two competitors or a team name.
std::optional<Match> makeMatch(const Event& event, const QString& leagueID);
// The betting lines of one odds entry; nothing when it has no money line, total or
// home spread.
std::optional<MatchOdds> makeOdds(const Odds& odds);
// A line value as text (NumberText::decimal).
std::optional<QString> numberText(std::optional<double> value);

} // namespace ScoreboardPayload
