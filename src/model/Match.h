#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

// The betting lines of one match, every value as delivered (prices such as "-150", lines such as "2.5").
struct MatchOdds {
    std::optional<QString> provider;
    std::optional<QString> details;
    std::optional<QString> homeML;
    std::optional<QString> drawML;
    std::optional<QString> awayML;
    std::optional<QString> openHomeML;
    std::optional<QString> openDrawML;
    std::optional<QString> openAwayML;
    std::optional<QString> homeSpread;
    std::optional<QString> homeSpreadOdds;
    std::optional<QString> awaySpread;
    std::optional<QString> awaySpreadOdds;
    std::optional<QString> openHomeSpread;
    std::optional<QString> openAwaySpread;
    std::optional<QString> totalLine;
    std::optional<QString> overOdds;
    std::optional<QString> underOdds;
    std::optional<QString> openTotalLine;
    std::optional<QString> openOverOdds;
    std::optional<QString> openUnderOdds;

    // Texts compare canonically (NFC); see Text.h.
    friend bool operator==(const MatchOdds& a, const MatchOdds& b);
};

// Each field of MatchOdds with its key in the stored form, in declaration order. Equality, hashing,
// both JSON directions and the quick month reader walk this one table, so a new field is known to
// all of them at once.
struct MatchOddsField {
    std::string_view key; // ASCII
    std::optional<QString> MatchOdds::*member;
};

inline constexpr std::array<MatchOddsField, 20> matchOddsFields{{
    {"provider", &MatchOdds::provider},
    {"details", &MatchOdds::details},
    {"homeML", &MatchOdds::homeML},
    {"drawML", &MatchOdds::drawML},
    {"awayML", &MatchOdds::awayML},
    {"openHomeML", &MatchOdds::openHomeML},
    {"openDrawML", &MatchOdds::openDrawML},
    {"openAwayML", &MatchOdds::openAwayML},
    {"homeSpread", &MatchOdds::homeSpread},
    {"homeSpreadOdds", &MatchOdds::homeSpreadOdds},
    {"awaySpread", &MatchOdds::awaySpread},
    {"awaySpreadOdds", &MatchOdds::awaySpreadOdds},
    {"openHomeSpread", &MatchOdds::openHomeSpread},
    {"openAwaySpread", &MatchOdds::openAwaySpread},
    {"totalLine", &MatchOdds::totalLine},
    {"overOdds", &MatchOdds::overOdds},
    {"underOdds", &MatchOdds::underOdds},
    {"openTotalLine", &MatchOdds::openTotalLine},
    {"openOverOdds", &MatchOdds::openOverOdds},
    {"openUnderOdds", &MatchOdds::openUnderOdds},
}};

// A field left out of the table would be lost on every save; all fields are of one type, so the
// size tells.
static_assert(sizeof(MatchOdds) == matchOddsFields.size() * sizeof(std::optional<QString>),
              "every field of MatchOdds belongs in matchOddsFields");

// An optional MatchOdds that reads like std::optional<MatchOdds> but lives out of line and is
// shared by copies: few matches carry odds, and copying a match copies one pointer for them.
// Writing through a shared copy first makes it its own.
class SharedOdds {
public:
    SharedOdds() = default;
    SharedOdds(std::nullopt_t) {}
    SharedOdds(const MatchOdds& odds) : m_odds(std::make_shared<MatchOdds>(odds)) {}
    SharedOdds(MatchOdds&& odds) : m_odds(std::make_shared<MatchOdds>(std::move(odds))) {}
    SharedOdds(const std::optional<MatchOdds>& odds) : SharedOdds() { *this = odds; }
    SharedOdds(std::optional<MatchOdds>&& odds) : SharedOdds() { *this = std::move(odds); }

    SharedOdds& operator=(std::nullopt_t)
    {
        m_odds.reset();
        return *this;
    }
    SharedOdds& operator=(const MatchOdds& odds)
    {
        m_odds = std::make_shared<MatchOdds>(odds);
        return *this;
    }
    SharedOdds& operator=(MatchOdds&& odds)
    {
        m_odds = std::make_shared<MatchOdds>(std::move(odds));
        return *this;
    }
    SharedOdds& operator=(const std::optional<MatchOdds>& odds)
    {
        return odds ? *this = *odds : *this = std::nullopt;
    }
    SharedOdds& operator=(std::optional<MatchOdds>&& odds)
    {
        return odds ? *this = std::move(*odds) : *this = std::nullopt;
    }

    bool has_value() const { return bool(m_odds); }
    explicit operator bool() const { return bool(m_odds); }
    const MatchOdds& operator*() const { return *m_odds; }
    const MatchOdds* operator->() const { return m_odds.get(); }
    MatchOdds& operator*() { return *own(); }
    MatchOdds* operator->() { return own(); }
    // Throws std::bad_optional_access when absent, as std::optional does.
    const MatchOdds& value() const;
    MatchOdds value_or(MatchOdds fallback) const { return m_odds ? *m_odds : std::move(fallback); }
    std::optional<MatchOdds> toOptional() const;
    operator std::optional<MatchOdds>() const { return toOptional(); }
    void reset() { m_odds.reset(); }
    MatchOdds& emplace(MatchOdds odds = {})
    {
        m_odds = std::make_shared<MatchOdds>(std::move(odds));
        return *m_odds;
    }

    // Absent equals absent; present values compare as MatchOdds.
    friend bool operator==(const SharedOdds& a, const SharedOdds& b);
    friend bool operator==(const SharedOdds& a, const std::optional<MatchOdds>& b);
    friend bool operator==(const SharedOdds& a, const MatchOdds& b) { return a.m_odds && *a.m_odds == b; }
    friend bool operator==(const SharedOdds& a, std::nullopt_t) { return !a.m_odds; }

private:
    MatchOdds* own();

    std::shared_ptr<MatchOdds> m_odds;
};

// One scheduled, running or finished match; `id` is its identity.
struct Match {
    QString id;
    QString leagueID;
    QString home;
    QString away;
    QString homeShort;
    QString awayShort;
    std::optional<QString> homeLogo;
    std::optional<QString> awayLogo;
    std::optional<QString> homeColor;
    std::optional<QString> awayColor;
    std::optional<qint64> homeScore;
    std::optional<qint64> awayScore;
    std::optional<qint64> homeShootout;
    std::optional<qint64> awayShootout;
    bool homeWinner = false;
    bool awayWinner = false;
    QString state; // "pre", "in", "post" or another text as delivered
    QString detail;
    QString date;         // the kick-off text exactly as delivered
    double timestamp = 0; // kick-off, seconds since 1970; 0 when `date` did not parse
    std::optional<QString> venue;
    std::optional<QString> round;
    SharedOdds odds;

    // The three states the service names; any other text is none of them.
    bool isLive() const { return state == QLatin1String("in"); }
    bool isUpcoming() const { return state == QLatin1String("pre"); }
    bool isFinished() const { return state == QLatin1String("post"); }

    // Every field; texts compare canonically (NFC).
    friend bool operator==(const Match& a, const Match& b);
};

size_t qHash(const MatchOdds& odds, size_t seed = 0);
size_t qHash(const Match& match, size_t seed = 0);

// The stored form: keys are the field names, absent optionals are left out.
QJsonObject toJson(const MatchOdds& odds);
QJsonObject toJson(const Match& match);
QJsonArray toJson(const QList<Match>& matches);

// Strict reading: a missing or null optional is absent; a missing or null required key, or any value of
// the wrong JSON type, fails the record. Unknown keys are ignored.
std::optional<MatchOdds> matchOddsFromJson(const QJsonValue& value);
std::optional<Match> matchFromJson(const QJsonValue& value);
// One bad record fails the whole list.
std::optional<QList<Match>> matchesFromJson(const QJsonValue& value);
