#pragma once
#include "MatchCache.h"
#include "PackedMatch.h"
#include "SeasonStarts.h"
#include "model/Competition.h"
#include "model/Match.h"
#include "model/YearMonth.h"
#include "net/CancelToken.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QSettings;

// A tournament whose final has been played this calendar year.
struct Champion {
    Competition competition;
    Match final;
    QString winner; // display names
    QString loser;

    const QString& id() const { return competition.id; }
    // "2 - 1" in home-away order; empty when a score is missing.
    QString scoreLine() const;
    // "点球 4-3" when both shoot-out scores are known and one is above 0.
    std::optional<QString> penaltyLine() const;
    // "决赛 2 - 1 · 点球 4-3 · loser", leaving out the parts that are missing.
    QString detailText() const;
};

// The widget's one state object: every known match, the selection, the user's settings and the
// status of the last refresh. Lives on the main thread; every assignment to a published value
// announces itself through its change signal, also when the value stays the same.
class MatchStore : public QObject {
    Q_OBJECT
public:
    // The outside world the store depends on; each empty member takes the real one.
    struct Environment {
        // Seconds since 1970; the system clock when empty.
        std::function<double()> clock;
        // The timer loop's wait; a Qt timer when empty.
        std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep;
        // The user settings; SettingsFile::open() when empty.
        std::shared_ptr<QSettings> settings;
        // The cache folder; the shared one (XDG data home) when empty.
        std::optional<QString> cacheDirectory;
        // The seed file to install; the installed one when empty.
        std::optional<QString> seedPath;
    };

    // Reads the settings and the cache; touches no network.
    explicit MatchStore(Environment environment = {}, QObject* parent = nullptr);
    ~MatchStore() override;

    // Published state. The list is put together on the first read after a change.
    const QList<Match>& matches() const;
    // Record key ("eng.1-2025") → start date in seconds since 1970.
    const QMap<QString, double>& seasonStartDates() const { return m_seasonStartDates; }
    const QSet<QString>& hiddenCompetitionIDs() const { return m_hiddenCompetitionIDs; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<double>& lastUpdated() const { return m_lastUpdated; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    const std::optional<QString>& selectedID() const { return m_selectedID; }
    double now() const { return m_now; }
    bool isPinned() const { return m_isPinned; }
    bool hasLoadedOnce() const { return m_hasLoadedOnce; }

    // Assignments by the views.
    void setSelectedID(std::optional<QString> id);
    // Persists the value and calls the pin callback, also when it does not change.
    void setPinned(bool pinned);
    void setOnPinChanged(std::function<void(bool)> callback) { m_onPinChanged = std::move(callback); }

    // Competitions offered as chips: active this year, not hidden, latest season start first.
    QList<Competition> visibleCompetitions() const;
    // The catalogue entry of the selection, whether visible or not.
    std::optional<Competition> selectedCompetition() const;

    // Settings. A hide that would leave no active competition visible is refused silently.
    void setCompetitionVisible(const Competition& competition, bool visible);
    void showAllCompetitions();
    void setDefaultCompetition(const Competition& competition);

    // The window (400 days back, 250 ahead, both ends included), first copy of each id, kick-off
    // order (stable): the rule matches() keeps, stated plainly. The store's own writers keep it
    // their faster ways on packed matches; tests hold them to this.
    static QList<Match> relevant(QList<Match> matches, double now);

    // Derived lists and labels from the store's state and its clock. The lists cover the selected
    // competition, or every visible one when none is selected; they are worked out once after a
    // change of the matches, the selection, the hidden competitions or the year, and read from
    // there until the next one.
    bool selectedHasMatches() const;
    qint64 liveCount() const;
    bool hasLive() const;
    QList<Match> liveMatches() const;
    QList<Match> upcomingMatches() const;  // at most 12, earliest first
    QList<Match> resultMatches() const;    // at most 12, latest first
    QList<Match> oddsMatches() const;      // at most 14
    QList<Match> otherOddsMatches() const; // at most 6, from the competitions not covered
    QString footerText() const;
    QString yearText() const;
    QString seasonText() const;
    QString seasonLabel(const std::optional<Competition>& competition) const;
    QString standingsSeasonLabel(const Competition& competition) const;

    // Tournaments whose final was played this year, newest final first; hidden ones included.
    QList<Champion> champions() const;
    // All champions with nothing selected, else the selected competition's (at most one).
    QList<Champion> displayedChampions() const;

    // The full refresh of the selected competition. A call while one runs returns at once and
    // is folded into one unforced follow-up.
    QCoro::Task<> refresh(bool force);
    // Start a refresh after the caller returns: forced, and unforced.
    void manualRefresh();
    void selectionDidChange();
    // Starts the 30-second timer loop and a first unforced refresh.
    void start();

signals:
    void matchesChanged();
    void seasonStartDatesChanged();
    void hiddenCompetitionIDsChanged();
    void isLoadingChanged();
    void lastUpdatedChanged();
    void errorMessageChanged();
    void selectedIDChanged();
    void nowChanged();
    void isPinnedChanged();
    void hasLoadedOnceChanged();
    // After the end steps of every refresh that ran (not after a call that was folded).
    void refreshFinished();

private:
    struct FetchJob {
        QString leagueID;
        YearMonth month;
    };
    struct FetchOutcome {
        FetchJob job;
        std::optional<QList<Match>> matches; // absent when the fetch failed
        std::optional<QString> error;
    };

    struct DayJob {
        QString leagueID;
        double day = 0;
    };
    struct DayOutcome {
        QString leagueID;
        std::optional<QList<Match>> matches; // absent when the fetch failed
    };

    // One match in memory, packed, shared by the lists that hold it. The matches of a month file
    // lie in one array, which lives (with the texts they point to) as long as any of them is held.
    using Ref = std::shared_ptr<const PackedMatch>;
    // The matches are kept as pointers, so merging, filtering and sorting never copy one. Beside
    // each pointer lie the facts that the merges and lists ask about, so a pass over every match
    // stays in one array and looks at a match itself only when those facts say it may matter.
    struct Entry {
        enum class Kind : quint8 { other, upcoming, live, finished };
        double at = 0;         // kick-off
        size_t keyHash = 0;    // of the canonical id
        size_t leagueHash = 0; // of the league id
        Kind kind = Kind::other;
        bool odds = false;
        bool final = false; // finished, in the round of a final
        Ref ref;
    };
    // What the views read, worked out once per change (see invalidate()).
    struct Derived {
        QSet<QString> allowed;
        QSet<size_t> allowedHashes;
        std::vector<qsizetype> live; // positions of the allowed matches in play
        QList<Match> liveMatches;
        QList<Match> upcoming;
        QList<Match> results;
        QList<Match> odds;
        QList<Match> otherOdds;
        bool selectedHasMatches = false;
    };

    static QCoro::Task<QList<FetchOutcome>> run(QList<FetchJob> jobs);
    static QCoro::Task<QList<DayOutcome>> runDay(QList<DayJob> jobs);
    QCoro::Task<> refreshLiveIfNeeded();
    bool needsLivePolling() const;
    // Positions of the live-relevant matches at the time, in order.
    std::vector<qsizetype> liveRelevant(double time) const;
    QSet<QString> allowedLeagueIDs() const;
    const Derived& derived() const;
    // The latest finished final of each competition (the first of equal kick-offs), by league id.
    const QHash<QString, Ref>& finals() const;
    static QCoro::Task<FetchOutcome> fetch(FetchJob job);
    QCoro::Task<> refreshSeasonStarts();
    void finishRefresh();
    void spawnRefresh(bool force);
    void startTimer();

    void loadCachedData();
    void ensureSelection();
    double seasonStartDate(const Competition& competition) const;
    QString defaultCompetitionID() const;
    void writeHiddenIDs();
    void writeSetting(const QString& key, const QVariant& value);
    int yearOf(double time) const;

    void assignEntries(std::vector<Entry> entries);
    // Forgets the derived values; every assignment they depend on calls it before announcing.
    void invalidate();
    static Entry entry(Ref ref, const QString& key);
    // A match that arrived from the service, packed with the store's own texts.
    Entry entry(const Match& match, const QString& key);
    static bool allowed(const Derived& derived, const Entry& entry);
    void assignSeasonStartDates(QMap<QString, double> dates);
    void assignHiddenCompetitionIDs(QSet<QString> ids);
    void assignIsLoading(bool loading);
    void assignLastUpdated(std::optional<double> time);
    void assignErrorMessage(std::optional<QString> text);
    void assignSelectedID(std::optional<QString> id);
    void assignNow(double time);
    void assignHasLoadedOnce(bool loaded);

    // Published: the matches (unique ids, kick-off order, inside the window).
    std::vector<Entry> m_entries;
    QMap<QString, double> m_seasonStartDates;
    QSet<QString> m_hiddenCompetitionIDs;
    bool m_isLoading = false;
    std::optional<double> m_lastUpdated;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_selectedID;
    double m_now = 0;
    bool m_isPinned = false;
    bool m_hasLoadedOnce = false;

    // Not published.
    std::function<void(bool)> m_onPinChanged;
    std::function<double()> m_clock;
    std::function<QCoro::Task<>(std::chrono::milliseconds)> m_sleep;
    std::shared_ptr<QSettings> m_settings;
    std::shared_ptr<TextPool> m_texts; // of the matches packed here (the loaded ones have their own)
    MatchCache m_cache;
    SeasonStartStore* m_seasonStartStore = nullptr; // child
    bool m_isRefreshing = false;
    bool m_refreshAgain = false;
    bool m_isPollingLive = false;
    int m_refreshYear = 0;
    std::optional<double> m_lastFullRefresh;
    bool m_trimmed = false; // memory handed back after the first refresh
    // The running timer loop checks this token; a new loop or the destructor replaces it.
    std::shared_ptr<bool> m_timerToken;
    // Ends the built-in sleep of the timer loop when the store goes, so the loop ends too.
    CancelToken m_sleepStop = CancelToken::create();

    // Worked out on demand from the published state; forgotten when what they come from changes
    // (assignEntries(), invalidate()).
    mutable std::optional<QList<Match>> m_matchesList;
    mutable std::optional<Derived> m_derived;
    mutable std::optional<QHash<QString, Ref>> m_finals;
    // The champions hold while from < now <= until: no final that counts kicks off in between,
    // so a clock tick inside that span finds them as they are.
    struct ChampionsCache {
        QList<Champion> list;
        double from = 0;
        double until = 0;
    };
    mutable std::optional<ChampionsCache> m_champions;
};
