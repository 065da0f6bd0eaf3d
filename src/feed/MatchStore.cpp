#include "MatchStore.h"

#include "ESPNClient.h"
#include "model/Catalog.h"
#include "model/Format.h"
#include "model/LocalCalendar.h"
#include "model/TeamNames.h"
#include "model/Text.h"
#include "net/Concurrency.h"
#include "net/Freshness.h"
#include "net/SettingsFile.h"
#include "net/Sleeper.h"

#include <QDateTime>
#include <QMetaObject>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const QString kPinnedKey = u"widgetPinned"_s;
const QString kHiddenKey = u"hiddenCompetitionIDs"_s;
const QString kDefaultKey = u"defaultCompetitionID"_s;
const QString kFallbackDefault = u"eng.1"_s;

const QString kFinalRound = u"决赛"_s;

const QString kNothingText = u"无法获取赛事数据，请检查网络连接"_s;
const QString kPartialText = u"网络不稳定，部分数据来自缓存"_s;

constexpr int kFetchWindow = 3;
constexpr double kWindowBack = 34'560'000;  // 400 days
constexpr double kWindowAhead = 21'600'000; // 250 days
constexpr double kCurrentMonthMaxAge = 900;
constexpr double kLaterMonthMaxAge = 43'200;
constexpr double kEarlierMonthMaxAge = 604'800;
constexpr double kFullRefreshAge = 1800;
constexpr double kLivePreWindow = 10'800; // a "pre" match this long after kick-off no longer counts
constexpr std::chrono::milliseconds kTimerInterval{30'000};

double systemClock()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

QString slotKey(const QString& leagueID, const YearMonth& month)
{
    return leagueID + QLatin1Char('|') + month.key();
}

// Settings read with their types. On Linux QSettings keeps texts only: a boolean reads back as
// "true"/"false", and a one-element list as a plain text, so those forms count too.
bool readPinned(const QSettings& settings)
{
    const QVariant value = settings.value(kPinnedKey);
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    if (value.metaType().id() == QMetaType::QString)
        return value.toString() == QLatin1String("true");
    return false;
}

QSet<QString> readHidden(const QSettings& settings)
{
    const QVariant value = settings.value(kHiddenKey);
    switch (value.metaType().id()) {
    case QMetaType::QStringList: {
        const QStringList list = value.toStringList();
        return QSet<QString>(list.begin(), list.end());
    }
    case QMetaType::QString:
        return {value.toString()};
    case QMetaType::QVariantList: {
        QSet<QString> ids;
        for (const QVariant& element : value.toList()) {
            if (element.metaType().id() != QMetaType::QString)
                return {};
            ids.insert(element.toString());
        }
        return ids;
    }
    default:
        return {};
    }
}

} // namespace

MatchStore::MatchStore(Environment environment, QObject* parent)
    : QObject(parent),
      m_clock(environment.clock ? std::move(environment.clock) : std::function<double()>(systemClock)),
      m_sleep(std::move(environment.sleep)),
      m_settings(environment.settings ? std::move(environment.settings) : SettingsFile::open()),
      m_cache(environment.cacheDirectory ? MatchCache(*environment.cacheDirectory) : MatchCache())
{
    if (!m_sleep) {
        m_sleep = [stop = m_sleepStop](std::chrono::milliseconds interval) {
            return Sleep::stoppedAtOnce()(interval, stop);
        };
    }
    m_now = m_clock();
    m_seasonStartStore = new SeasonStartStore(SeasonStartCache(m_cache.directory()),
                                              SeasonStartClient::standard(), m_clock, this);
    // Direct member writes: the pin observer does not run while constructing.
    m_isPinned = readPinned(*m_settings);
    m_hiddenCompetitionIDs = readHidden(*m_settings);
    m_refreshYear = yearOf(m_clock());
    m_cache.prune(m_clock());
    if (environment.seedPath)
        SeedInstaller::installIfNeeded(m_cache, m_refreshYear, *environment.seedPath);
    else
        SeedInstaller::installIfNeeded(m_cache, m_refreshYear);
    assignSeasonStartDates(m_seasonStartStore->allDates());
    loadCachedData();
}

MatchStore::~MatchStore()
{
    if (m_timerToken)
        *m_timerToken = false;
    // The loop wakes now and sees that it is over; left asleep, it would never end.
    m_sleepStop.cancel();
}

// ---- assignments: every one announces itself ----

void MatchStore::assignMatches(QList<Match> matches)
{
    m_matches = std::move(matches);
    emit matchesChanged();
}

void MatchStore::assignSeasonStartDates(QMap<QString, double> dates)
{
    m_seasonStartDates = std::move(dates);
    emit seasonStartDatesChanged();
}

void MatchStore::assignHiddenCompetitionIDs(QSet<QString> ids)
{
    m_hiddenCompetitionIDs = std::move(ids);
    emit hiddenCompetitionIDsChanged();
}

void MatchStore::assignIsLoading(bool loading)
{
    m_isLoading = loading;
    emit isLoadingChanged();
}

void MatchStore::assignLastUpdated(std::optional<double> time)
{
    m_lastUpdated = time;
    emit lastUpdatedChanged();
}

void MatchStore::assignErrorMessage(std::optional<QString> text)
{
    m_errorMessage = std::move(text);
    emit errorMessageChanged();
}

void MatchStore::assignSelectedID(std::optional<QString> id)
{
    m_selectedID = std::move(id);
    emit selectedIDChanged();
}

void MatchStore::assignNow(double time)
{
    m_now = time;
    emit nowChanged();
}

void MatchStore::assignHasLoadedOnce(bool loaded)
{
    m_hasLoadedOnce = loaded;
    emit hasLoadedOnceChanged();
}

void MatchStore::setSelectedID(std::optional<QString> id)
{
    assignSelectedID(std::move(id));
}

void MatchStore::setPinned(bool pinned)
{
    m_isPinned = pinned;
    emit isPinnedChanged();
    writeSetting(kPinnedKey, pinned);
    if (m_onPinChanged)
        m_onPinChanged(pinned);
}

// ---- settings ----

void MatchStore::writeSetting(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    m_settings->sync();
}

QString MatchStore::defaultCompetitionID() const
{
    const QVariant value = m_settings->value(kDefaultKey);
    if (value.metaType().id() == QMetaType::QString)
        return value.toString();
    return kFallbackDefault;
}

void MatchStore::writeHiddenIDs()
{
    QStringList sorted(m_hiddenCompetitionIDs.begin(), m_hiddenCompetitionIDs.end());
    std::sort(sorted.begin(), sorted.end());
    writeSetting(kHiddenKey, sorted);
}

int MatchStore::yearOf(double time) const
{
    return LocalCalendar::date(time).year();
}

QList<Competition> MatchStore::visibleCompetitions() const
{
    QList<Competition> visible;
    for (const Competition& competition : Catalog::active(yearOf(m_now))) {
        if (!m_hiddenCompetitionIDs.contains(competition.id))
            visible.append(competition);
    }
    QList<std::pair<double, Competition>> keyed;
    keyed.reserve(visible.size());
    for (const Competition& competition : visible)
        keyed.append({seasonStartDate(competition), competition});
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first > b.first;
        return a.second.priority < b.second.priority;
    });
    visible.clear();
    for (auto& entry : keyed)
        visible.append(std::move(entry.second));
    return visible;
}

double MatchStore::seasonStartDate(const Competition& competition) const
{
    const int seasonYear = Catalog::seasonStartYear(competition, m_now);
    const auto found = m_seasonStartDates.constFind(SeasonStartRecord::key(competition.id, seasonYear));
    if (found != m_seasonStartDates.constEnd())
        return found.value();
    return Catalog::estimatedSeasonStart(competition, m_now);
}

std::optional<Competition> MatchStore::selectedCompetition() const
{
    if (!m_selectedID)
        return std::nullopt;
    if (const Competition* competition = Catalog::byID(*m_selectedID))
        return *competition;
    return std::nullopt;
}

void MatchStore::ensureSelection()
{
    const QList<Competition> visible = visibleCompetitions();
    if (m_selectedID) {
        for (const Competition& competition : visible) {
            if (competition.id == *m_selectedID)
                return;
        }
    }
    const QString defaultID = defaultCompetitionID();
    if (!visible.isEmpty()) {
        for (const Competition& competition : visible) {
            if (competition.id == defaultID) {
                assignSelectedID(competition.id);
                return;
            }
        }
        assignSelectedID(visible.first().id);
        return;
    }
    // Everything hidden: a hidden competition is still better than none.
    const QList<Competition> active = Catalog::active(yearOf(m_now));
    for (const QString& wanted : {defaultID, kFallbackDefault}) {
        for (const Competition& competition : active) {
            if (competition.id == wanted) {
                assignSelectedID(competition.id);
                return;
            }
        }
    }
    assignSelectedID(active.isEmpty() ? std::nullopt : std::optional<QString>(active.first().id));
}

void MatchStore::setCompetitionVisible(const Competition& competition, bool visible)
{
    QSet<QString> hidden = m_hiddenCompetitionIDs;
    if (visible) {
        hidden.remove(competition.id);
    } else {
        bool anotherVisible = false;
        for (const Competition& other : Catalog::active(yearOf(m_now))) {
            if (other.id != competition.id && !hidden.contains(other.id)) {
                anotherVisible = true;
                break;
            }
        }
        if (!anotherVisible)
            return;
        hidden.insert(competition.id);
    }
    assignHiddenCompetitionIDs(std::move(hidden));
    writeHiddenIDs();
    if (visible)
        return;
    const QList<Competition> now = visibleCompetitions();
    if (now.isEmpty())
        return;
    if (m_selectedID == competition.id)
        assignSelectedID(now.first().id);
    if (defaultCompetitionID() == competition.id)
        writeSetting(kDefaultKey, now.first().id);
}

void MatchStore::showAllCompetitions()
{
    assignHiddenCompetitionIDs({});
    writeSetting(kHiddenKey, QStringList());
}

void MatchStore::setDefaultCompetition(const Competition& competition)
{
    writeSetting(kDefaultKey, competition.id);
    assignSelectedID(competition.id);
}

// ---- cached data ----

QList<Match> MatchStore::relevant(QList<Match> matches, double now)
{
    const double lower = now - kWindowBack;
    const double upper = now + kWindowAhead;
    QList<Match> kept;
    kept.reserve(matches.size());
    QSet<QString> seen;
    seen.reserve(matches.size());
    for (Match& match : matches) {
        // NaN fails both comparisons.
        if (!(match.timestamp >= lower && match.timestamp <= upper))
            continue;
        const QString id = Text::canonical(match.id);
        if (seen.contains(id))
            continue;
        seen.insert(id);
        kept.append(std::move(match));
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Match& a, const Match& b) { return a.timestamp < b.timestamp; });
    return kept;
}

void MatchStore::loadCachedData()
{
    QList<CachedMonth> months = m_cache.loadAll();
    std::stable_sort(months.begin(), months.end(),
                     [](const CachedMonth& a, const CachedMonth& b) { return a.fetchedAt < b.fetchedAt; });
    qsizetype total = 0;
    for (const CachedMonth& month : std::as_const(months))
        total += month.matches.size();
    QList<Match> kept;
    kept.reserve(total);
    QSet<QString> seen;
    seen.reserve(total);
    std::optional<double> newest;
    for (CachedMonth& month : months) {
        if (!newest || month.fetchedAt > *newest)
            newest = month.fetchedAt;
        for (Match& match : month.matches) {
            QString id = Text::canonical(match.id);
            if (seen.contains(id))
                continue;
            seen.insert(std::move(id));
            kept.append(std::move(match));
        }
    }
    assignMatches(relevant(std::move(kept), m_clock()));
    assignLastUpdated(newest);
    assignHasLoadedOnce(!m_matches.isEmpty());
    ensureSelection();
}

// ---- refresh ----

void MatchStore::spawnRefresh(bool force)
{
    // Queued: the refresh starts after the caller has returned, never inside it.
    QMetaObject::invokeMethod(
        this, [this, force] { refresh(force); }, Qt::QueuedConnection);
}

void MatchStore::manualRefresh()
{
    spawnRefresh(true);
}

void MatchStore::selectionDidChange()
{
    spawnRefresh(false);
}

void MatchStore::start()
{
    startTimer();
    spawnRefresh(false);
}

QCoro::Task<> MatchStore::refresh(bool force)
{
    if (m_isRefreshing) {
        m_refreshAgain = true;
        co_return;
    }
    m_isRefreshing = true;
    QPointer<MatchStore> self(this);
    auto endSteps = qScopeGuard([self] {
        if (self)
            self->finishRefresh();
    });

    assignIsLoading(true);
    if (!m_hasLoadedOnce && m_matches.isEmpty())
        assignErrorMessage(std::nullopt);
    const double now = m_clock();
    assignNow(now);
    m_refreshYear = yearOf(now);
    const YearMonth current = YearMonth::of(now);

    QMap<QString, QList<Match>> monthLists;
    QSet<QString> covered;
    QList<FetchJob> jobs;
    if (const std::optional<Competition> competition = selectedCompetition()) {
        for (const YearMonth& month : Catalog::months(*competition, m_refreshYear, now)) {
            const QString slot = slotKey(competition->id, month);
            const std::optional<CachedMonth> file = m_cache.load(competition->id, month.key());
            const std::optional<YearMonth> fileMonth =
                file ? YearMonth::fromKey(file->yearMonth) : std::nullopt;
            if (!file || !fileMonth) {
                jobs.append({competition->id, month});
                continue;
            }
            const double maxAge = *fileMonth == current  ? kCurrentMonthMaxAge
                                  : *fileMonth > current ? kLaterMonthMaxAge
                                                         : kEarlierMonthMaxAge;
            const bool fresh = Freshness::isFresh(now, file->fetchedAt, maxAge);
            if (fresh && !(force && month == current)) {
                monthLists.insert(slot, file->matches);
                covered.insert(slot);
            } else {
                jobs.append({competition->id, month});
            }
        }
    }

    // Tasks are named (coroutine rule 1, net/Concurrency.h).
    QCoro::Task<QList<FetchOutcome>> fetching = run(std::move(jobs));
    const QList<FetchOutcome> outcomes = co_await fetching;
    if (!self)
        co_return;

    bool success = false;
    int failures = 0;
    for (const FetchOutcome& outcome : outcomes) {
        const QString slot = slotKey(outcome.job.leagueID, outcome.job.month);
        covered.insert(slot);
        if (outcome.matches) {
            success = true;
            m_cache.save(
                CachedMonth{outcome.job.leagueID, outcome.job.month.key(), m_clock(), *outcome.matches});
            monthLists.insert(slot, *outcome.matches);
        } else {
            ++failures;
            if (std::optional<CachedMonth> file = m_cache.load(outcome.job.leagueID, outcome.job.month.key()))
                monthLists.insert(slot, std::move(file->matches));
        }
    }

    QList<Match> joined;
    for (const Match& match : std::as_const(m_matches)) {
        // Every match in memory passed the window, so its kick-off is a finite time.
        if (!covered.contains(slotKey(match.leagueID, YearMonth::of(match.timestamp))))
            joined.append(match);
    }
    for (const QList<Match>& list : std::as_const(monthLists))
        joined.append(list);
    assignMatches(relevant(std::move(joined), now));

    if (success) {
        assignLastUpdated(m_clock());
    } else if (!m_lastUpdated) {
        std::optional<double> newest;
        for (const CachedMonth& month : m_cache.loadAll()) {
            if (!newest || month.fetchedAt > *newest)
                newest = month.fetchedAt;
        }
        assignLastUpdated(newest);
    }

    if (failures == 0)
        assignErrorMessage(std::nullopt);
    else
        assignErrorMessage(m_matches.isEmpty() ? kNothingText : kPartialText);

    ensureSelection();
    QMetaObject::invokeMethod(
        this, [this] { refreshSeasonStarts(); }, Qt::QueuedConnection);
}

void MatchStore::finishRefresh()
{
    m_isRefreshing = false;
    assignIsLoading(false);
    assignHasLoadedOnce(true);
    m_lastFullRefresh = m_clock();
    if (m_refreshAgain) {
        m_refreshAgain = false;
        spawnRefresh(false);
    }
    emit refreshFinished();
}

QCoro::Task<QList<MatchStore::FetchOutcome>> MatchStore::run(QList<FetchJob> jobs)
{
    if (jobs.isEmpty())
        co_return {};
    auto outcomes = std::make_shared<QList<FetchOutcome>>();
    auto child = [outcomes](FetchJob job) -> QCoro::Task<> {
        QCoro::Task<FetchOutcome> fetching = fetch(std::move(job));
        FetchOutcome outcome = co_await fetching;
        outcomes->append(std::move(outcome));
    };
    // Named arguments only (coroutine rule 1, net/Concurrency.h).
    std::vector<FetchJob> items(jobs.begin(), jobs.end());
    QCoro::Task<> window = Concurrency::slidingWindow(std::move(items), kFetchWindow, std::move(child));
    co_await window;
    QList<FetchOutcome> result = std::move(*outcomes);
    co_return result;
}

QCoro::Task<MatchStore::FetchOutcome> MatchStore::fetch(FetchJob job)
{
    const ESPNClient client = ESPNClient::standard();
    const QString dates = job.month.key();
    QCoro::Task<Result<QList<Match>>> fetching = client.fetch(job.leagueID, dates);
    Result<QList<Match>> result = co_await fetching;
    if (result.ok())
        co_return FetchOutcome{std::move(job), std::move(result).value(), std::nullopt};
    co_return FetchOutcome{std::move(job), std::nullopt, result.error().description()};
}

QCoro::Task<> MatchStore::refreshSeasonStarts()
{
    QPointer<MatchStore> self(this);
    QList<SeasonStartRequest> requests;
    for (const Competition& competition : Catalog::active(yearOf(m_now))) {
        requests.append(SeasonStartRequest{competition.id, Catalog::seasonStartYear(competition, m_now),
                                           Catalog::seasonStartMonths(competition)});
    }
    QPointer<SeasonStartStore> seasonStarts(m_seasonStartStore);
    QCoro::Task<QMap<QString, double>> probing = seasonStarts->ensure(std::move(requests));
    QMap<QString, double> dates = co_await probing;
    if (!self)
        co_return;
    assignSeasonStartDates(std::move(dates));
}

// ---- timer ----

void MatchStore::startTimer()
{
    if (m_timerToken)
        *m_timerToken = false;
    m_timerToken = std::make_shared<bool>(true);
    // A free coroutine: between cycles it holds the store only weakly.
    auto loop = [](QPointer<MatchStore> store, std::shared_ptr<bool> token,
                   std::function<QCoro::Task<>(std::chrono::milliseconds)> sleep) -> QCoro::Task<> {
        while (*token) {
            co_await sleep(kTimerInterval);
            if (!store || !*token)
                co_return;
            const double t = store->m_clock();
            store->assignNow(t);
            if (store->yearOf(t) != store->m_refreshYear) {
                co_await store->refresh(false);
                continue;
            }
            if (store->needsLivePolling()) {
                co_await store->refreshLiveIfNeeded();
                if (!store || !*token)
                    co_return;
            }
            const double elapsed = store->m_lastFullRefresh ? t - *store->m_lastFullRefresh
                                                            : std::numeric_limits<double>::infinity();
            if (elapsed > kFullRefreshAge)
                co_await store->refresh(false);
        }
    };
    loop(QPointer<MatchStore>(this), m_timerToken, m_sleep);
}

// ---- live polling ----

bool MatchStore::isLiveRelevant(const Match& match, const QSet<QString>& allowed, double time) const
{
    // The cheap tests first: an idle cycle runs this for every match.
    const bool live = match.isLive() || (match.timestamp <= time && time - match.timestamp < kLivePreWindow &&
                                         match.isUpcoming());
    return live && allowed.contains(match.leagueID);
}

bool MatchStore::needsLivePolling() const
{
    const QSet<QString> allowed = allowedLeagueIDs();
    if (allowed.isEmpty())
        return false;
    return std::any_of(m_matches.begin(), m_matches.end(),
                       [&](const Match& match) { return isLiveRelevant(match, allowed, m_now); });
}

QCoro::Task<> MatchStore::refreshLiveIfNeeded()
{
    if (m_isPollingLive)
        co_return;
    const QSet<QString> allowed = allowedLeagueIDs();
    QStringList leagues;
    for (const Match& match : std::as_const(m_matches)) {
        if (isLiveRelevant(match, allowed, m_now) && !leagues.contains(match.leagueID))
            leagues.append(match.leagueID);
    }
    if (leagues.isEmpty())
        co_return;
    m_isPollingLive = true;
    QPointer<MatchStore> self(this);
    auto clearFlag = qScopeGuard([self] {
        if (self)
            self->m_isPollingLive = false;
    });

    const double day = m_clock();
    QList<DayJob> jobs;
    for (const QString& league : std::as_const(leagues))
        jobs.append(DayJob{league, day});
    QCoro::Task<QList<DayOutcome>> polling = runDay(std::move(jobs));
    const QList<DayOutcome> outcomes = co_await polling;
    if (!self)
        co_return;

    // A later copy of an id replaces an earlier one; new ids keep the order they came in.
    QHash<QString, Match> byID;
    QStringList order;
    for (const DayOutcome& outcome : outcomes) {
        if (!outcome.matches)
            continue;
        for (const Match& match : *outcome.matches) {
            const QString id = Text::canonical(match.id);
            if (!byID.contains(id))
                order.append(id);
            byID.insert(id, match);
        }
    }
    if (byID.isEmpty())
        co_return;

    QList<Match> updated = m_matches;
    QSet<QString> known;
    for (Match& match : updated) {
        const QString id = Text::canonical(match.id);
        known.insert(id);
        const auto found = byID.constFind(id);
        if (found != byID.constEnd())
            match = found.value();
    }
    for (const QString& id : std::as_const(order)) {
        if (!known.contains(id))
            updated.append(byID.value(id));
    }
    assignMatches(relevant(std::move(updated), m_clock()));
    assignLastUpdated(m_clock());
    assignErrorMessage(std::nullopt);
}

QCoro::Task<QList<MatchStore::DayOutcome>> MatchStore::runDay(QList<DayJob> jobs)
{
    if (jobs.isEmpty())
        co_return {};
    auto outcomes = std::make_shared<QList<DayOutcome>>();
    auto child = [outcomes](DayJob job) -> QCoro::Task<> {
        const ESPNClient client = ESPNClient::standard();
        QCoro::Task<Result<QList<Match>>> fetching = client.fetchDay(job.leagueID, job.day);
        Result<QList<Match>> result = co_await fetching;
        DayOutcome outcome{job.leagueID, std::nullopt};
        if (result.ok())
            outcome.matches = std::move(result).value();
        outcomes->append(std::move(outcome));
    };
    // Named arguments only (coroutine rule 1, net/Concurrency.h).
    std::vector<DayJob> items(jobs.begin(), jobs.end());
    QCoro::Task<> window = Concurrency::slidingWindow(std::move(items), kFetchWindow, std::move(child));
    co_await window;
    QList<DayOutcome> result = std::move(*outcomes);
    co_return result;
}

// ---- derived lists and labels ----

QSet<QString> MatchStore::allowedLeagueIDs() const
{
    if (m_selectedID)
        return {*m_selectedID};
    QSet<QString> ids;
    for (const Competition& competition : visibleCompetitions())
        ids.insert(competition.id);
    return ids;
}

QList<Match> MatchStore::pick(bool allowed, bool (Match::*state)() const, bool withOdds, bool latestFirst,
                              qsizetype cap) const
{
    const QSet<QString> leagues = allowedLeagueIDs();
    QList<Match> picked;
    for (const Match& match : m_matches) {
        if (leagues.contains(match.leagueID) != allowed || !(match.*state)())
            continue;
        if (withOdds && !match.odds)
            continue;
        picked.append(match);
    }
    // Stable both ways: equal kick-offs keep their order from matches().
    if (latestFirst) {
        std::stable_sort(picked.begin(), picked.end(),
                         [](const Match& a, const Match& b) { return a.timestamp > b.timestamp; });
    } else {
        std::stable_sort(picked.begin(), picked.end(),
                         [](const Match& a, const Match& b) { return a.timestamp < b.timestamp; });
    }
    if (cap >= 0 && picked.size() > cap)
        picked.resize(cap);
    return picked;
}

bool MatchStore::selectedHasMatches() const
{
    const QSet<QString> leagues = allowedLeagueIDs();
    return std::any_of(m_matches.begin(), m_matches.end(),
                       [&](const Match& match) { return leagues.contains(match.leagueID); });
}

qint64 MatchStore::liveCount() const
{
    const QSet<QString> leagues = allowedLeagueIDs();
    return std::count_if(m_matches.begin(), m_matches.end(), [&](const Match& match) {
        return leagues.contains(match.leagueID) && match.isLive();
    });
}

bool MatchStore::hasLive() const
{
    return liveCount() > 0;
}

QList<Match> MatchStore::liveMatches() const
{
    return pick(true, &Match::isLive, false, false, -1);
}

QList<Match> MatchStore::upcomingMatches() const
{
    return pick(true, &Match::isUpcoming, false, false, 12);
}

QList<Match> MatchStore::resultMatches() const
{
    return pick(true, &Match::isFinished, false, true, 12);
}

QList<Match> MatchStore::oddsMatches() const
{
    return pick(true, &Match::isUpcoming, true, false, 14);
}

QList<Match> MatchStore::otherOddsMatches() const
{
    return pick(false, &Match::isUpcoming, true, false, 6);
}

QString MatchStore::footerText() const
{
    const QString updated = Format::updatedText(m_lastUpdated, m_now);
    if (m_errorMessage && !m_matches.isEmpty())
        return u"离线数据 · "_s + updated;
    return updated;
}

QString MatchStore::yearText() const
{
    return QString::number(yearOf(m_now));
}

QString MatchStore::seasonText() const
{
    const QDate date = LocalCalendar::date(m_now);
    const int y = date.year();
    if (date.month() < 7)
        return QString::asprintf("%d-%02d 赛季", y - 1, y % 100);
    return QString::asprintf("%d-%02d 赛季", y, (y + 1) % 100);
}

namespace {

// A club season inside one calendar year starts in the first half of it.
bool seasonWithinOneYear(const Competition& club)
{
    const std::optional<QList<int>>& months = club.seasonStartMonths;
    if (!months || months->isEmpty())
        return false;
    const int first = months->first();
    return first >= 1 && first <= 6;
}

} // namespace

QString MatchStore::seasonLabel(const std::optional<Competition>& competition) const
{
    if (!competition)
        return seasonText();
    if (competition->kind == Competition::Kind::tournament)
        return yearText() + u" 年度"_s;
    const int s = Catalog::seasonStartYear(*competition, m_now);
    if (seasonWithinOneYear(*competition))
        return QString::number(s) + u" 赛季"_s;
    return QString::asprintf("%d-%02d 赛季", s, (s + 1) % 100);
}

QString MatchStore::standingsSeasonLabel(const Competition& competition) const
{
    if (competition.kind == Competition::Kind::tournament)
        return yearText();
    const int s = Catalog::seasonStartYear(competition, m_now);
    if (seasonWithinOneYear(competition))
        return QString::number(s);
    return QString::asprintf("%d-%02d", s, (s + 1) % 100);
}

// ---- champions ----

QString Champion::scoreLine() const
{
    if (!final.homeScore || !final.awayScore)
        return {};
    return QString::number(*final.homeScore) + u" - "_s + QString::number(*final.awayScore);
}

std::optional<QString> Champion::penaltyLine() const
{
    if (!final.homeShootout || !final.awayShootout)
        return std::nullopt;
    if (*final.homeShootout <= 0 && *final.awayShootout <= 0)
        return std::nullopt;
    return u"点球 "_s + QString::number(*final.homeShootout) + u"-"_s + QString::number(*final.awayShootout);
}

QString Champion::detailText() const
{
    QString text = u"决赛 "_s + scoreLine();
    if (const std::optional<QString> penalties = penaltyLine())
        text += u" · "_s + *penalties;
    if (!loser.isEmpty())
        text += u" · "_s + loser;
    return text;
}

QList<Champion> MatchStore::champions() const
{
    const int year = yearOf(m_now);
    QList<Champion> found;
    for (const Competition& competition : Catalog::active(year)) {
        if (competition.kind != Competition::Kind::tournament)
            continue;
        const Match* final = nullptr;
        for (const Match& match : m_matches) {
            if (match.leagueID != competition.id || !match.isFinished() || match.round != kFinalRound)
                continue;
            // The latest kick-off; the first of equal ones.
            if (!final || match.timestamp > final->timestamp)
                final = &match;
        }
        if (!final)
            continue;
        // Matches in memory passed the window, so the kick-off is a finite time.
        if (yearOf(final->timestamp) != year || !(final->timestamp < m_now))
            continue;
        Champion champion{competition, *final, {}, {}};
        if (final->homeWinner) {
            champion.winner = TeamNames::localized(final->home, final->homeShort);
            champion.loser = TeamNames::localized(final->away, final->awayShort);
        } else if (final->awayWinner) {
            champion.winner = TeamNames::localized(final->away, final->awayShort);
            champion.loser = TeamNames::localized(final->home, final->homeShort);
        } else {
            continue;
        }
        found.append(std::move(champion));
    }
    std::stable_sort(found.begin(), found.end(), [](const Champion& a, const Champion& b) {
        return a.final.timestamp > b.final.timestamp;
    });
    return found;
}

QList<Champion> MatchStore::displayedChampions() const
{
    QList<Champion> all = champions();
    if (!m_selectedID)
        return all;
    QList<Champion> shown;
    for (Champion& champion : all) {
        if (champion.competition.id == *m_selectedID)
            shown.append(std::move(champion));
    }
    return shown;
}
