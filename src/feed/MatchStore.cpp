#include "MatchStore.h"

#include "ESPNClient.h"
#include "MonthFileReader.h"
#include "ParallelWork.h"
#include "model/Catalog.h"
#include "model/Format.h"
#include "model/LocalCalendar.h"
#include "model/TeamNames.h"
#include "model/Text.h"
#include "net/CacheFolder.h"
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
#include <bit>
#include <cmath>
#include <limits>
#include <malloc.h>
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
// Room around a month named by a file for the time zone in which the service cut it.
constexpr double kMonthMargin = 3 * 86'400;

double systemClock()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

QString slotKey(const QString& leagueID, const YearMonth& month)
{
    return leagueID + QLatin1Char('|') + month.key();
}

bool insideWindow(double kickOff, double lower, double upper)
{
    return kickOff >= lower && kickOff <= upper; // NaN fails both
}

// The calendar months that may hold a match inside the window, with a few days' room on each
// side for the time zone in which the service cut its months.
struct MonthRange {
    YearMonth first;
    YearMonth last;
};

MonthRange monthsAround(double lower, double upper)
{
    return {YearMonth::of(lower - kMonthMargin), YearMonth::of(upper + kMonthMargin)};
}

// True when the file's name names a month outside the range: its matches, fetched for that
// month, can only lie outside the window as well.
bool namesMonthOutside(const QString& path, const MonthRange& range)
{
    const std::optional<YearMonth> month = MatchCache::monthOfFileName(path);
    return month && (*month < range.first || *month > range.last);
}

// Kick-off order; std::stable_sort and std::merge keep equal kick-offs in their order.
template <class T> bool earlier(const T& a, const T& b)
{
    return a.at < b.at;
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
      m_texts(std::make_shared<TextPool>()),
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

void MatchStore::invalidate()
{
    m_derived.reset();
    m_champions.reset();
}

void MatchStore::assignEntries(std::vector<Entry> entries)
{
    m_entries = std::move(entries);
    m_matchesList.reset();
    m_finals.reset();
    invalidate();
    emit matchesChanged();
}

const QList<Match>& MatchStore::matches() const
{
    if (!m_matchesList) {
        QList<Match> list;
        list.reserve(qsizetype(m_entries.size()));
        for (const Entry& entry : m_entries)
            list.append(entry.ref->unpack());
        m_matchesList = std::move(list);
    }
    return *m_matchesList;
}

MatchStore::Entry MatchStore::entry(Ref ref, const QString& key)
{
    const PackedMatch& match = *ref;
    const QString& state = *match.state;
    Entry e;
    e.at = match.timestamp;
    e.keyHash = qHash(key);
    e.leagueHash = qHash(*match.leagueID);
    e.kind = state == QLatin1String("in")     ? Entry::Kind::live
             : state == QLatin1String("pre")  ? Entry::Kind::upcoming
             : state == QLatin1String("post") ? Entry::Kind::finished
                                              : Entry::Kind::other;
    e.odds = match.odds.has_value();
    e.final = e.kind == Entry::Kind::finished && match.round && *match.round == kFinalRound;
    e.ref = std::move(ref);
    return e;
}

MatchStore::Entry MatchStore::entry(const Match& match, const QString& key)
{
    struct One {
        std::shared_ptr<const void> texts;
        PackedMatch match;
    };
    auto one = std::make_shared<One>(One{m_texts->texts(), PackedMatch::pack(match, *m_texts)});
    return entry(Ref(one, &one->match), key);
}

bool MatchStore::allowed(const Derived& derived, const Entry& entry)
{
    return derived.allowedHashes.contains(entry.leagueHash) && derived.allowed.contains(*entry.ref->leagueID);
}

void MatchStore::assignSeasonStartDates(QMap<QString, double> dates)
{
    m_seasonStartDates = std::move(dates);
    emit seasonStartDatesChanged();
}

void MatchStore::assignHiddenCompetitionIDs(QSet<QString> ids)
{
    m_hiddenCompetitionIDs = std::move(ids);
    invalidate();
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
    invalidate();
    emit selectedIDChanged();
}

void MatchStore::assignNow(double time)
{
    // Only the year decides which competitions are visible; champions keep their own clock.
    if (yearOf(time) != yearOf(m_now))
        invalidate();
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
    const double now = m_clock();
    const double lower = now - kWindowBack;
    const double upper = now + kWindowAhead;
    const QStringList paths = m_cache.jsonFiles();
    const MonthRange range = monthsAround(lower, upper);

    // Read on several threads. The matches of a file stay in the array they were read into, which
    // the store then holds (no match is copied or moved again); of a match outside the window only
    // the id is kept (the first copy of an id claims it, inside the window or not). A file whose
    // name puts its month wholly outside the window is only skimmed for whether it decodes, its
    // fetch time, ids and kick-offs; it is read in full only in the odd case that it holds a match
    // inside the window after all.
    struct Item {
        QString key;
        size_t hash = 0; // of the key
        Entry entry;     // without a match: outside the window
    };
    struct Month {
        bool decoded = false;
        double fetchedAt = 0;
        std::vector<Item> items;
    };
    std::vector<Month> months(size_t(paths.size()));
    // The packed matches of one file, with the texts they point to.
    struct Packed {
        std::shared_ptr<const void> texts;
        std::vector<PackedMatch> matches;
    };
    auto take = [&months, lower, upper](qsizetype index, const CachedMonth& file,
                                        const std::shared_ptr<TextPool>& texts) {
        Month& month = months[size_t(index)];
        month.decoded = true;
        month.fetchedAt = file.fetchedAt;
        month.items.reserve(size_t(file.matches.size()));
        std::shared_ptr<Packed> packed;
        for (const Match& match : file.matches) {
            QString key = Text::canonical(match.id);
            Entry in;
            if (insideWindow(match.timestamp, lower, upper)) {
                if (!packed) {
                    packed = std::make_shared<Packed>(Packed{texts->texts(), {}});
                    packed->matches.reserve(size_t(file.matches.size()));
                }
                packed->matches.push_back(PackedMatch::pack(match, *texts));
                // A pointer into the array that shares its ownership (the array never grows
                // past what was reserved, so it stays in place).
                in = entry(Ref(packed, &packed->matches.back()), key);
            }
            const size_t hash = in.ref ? in.keyHash : qHash(key);
            month.items.push_back({std::move(key), hash, std::move(in)});
        }
    };
    ParallelWork::run(paths.size(), 8, [&] {
        auto pool = std::make_shared<TextPool>();
        return [&, pool](qsizetype index) {
            const std::optional<QByteArray> bytes =
                CacheFolder::readRegularFile(paths[index], CacheFolder::maxFileBytes);
            if (!bytes)
                return;
            if (namesMonthOutside(paths[index], range)) {
                std::optional<CachedMonth> skimmed =
                    MonthFileReader::read(*bytes, *pool, MonthFileReader::Depth::idsAndKickOffs);
                const auto inside = [lower, upper](const Match& m) {
                    return insideWindow(m.timestamp, lower, upper);
                };
                if (skimmed && std::none_of(skimmed->matches.begin(), skimmed->matches.end(), inside)) {
                    take(index, *skimmed, pool);
                    return;
                }
            }
            if (std::optional<CachedMonth> file = MatchCache::decode(*bytes, *pool))
                take(index, *file, pool);
        };
    });

    // Earliest fetch first (stable: equal times keep the listing order).
    std::vector<size_t> order;
    size_t total = 0;
    for (size_t i = 0; i < months.size(); ++i) {
        if (months[i].decoded) {
            order.push_back(i);
            total += months[i].items.size();
        }
    }
    std::stable_sort(order.begin(), order.end(),
                     [&months](size_t a, size_t b) { return months[a].fetchedAt < months[b].fetchedAt; });
    std::vector<Entry> kept;
    kept.reserve(total);
    // The ids seen so far, by hash (open addressing); texts are compared only when hashes meet.
    struct Seen {
        size_t hash = 0;
        const QString* key = nullptr;
    };
    std::vector<Seen> seen(std::bit_ceil(std::max<size_t>(total * 2, 16)));
    const size_t mask = seen.size() - 1;
    const auto firstSight = [&seen, mask](const Item& item) {
        for (size_t i = item.hash & mask;; i = (i + 1) & mask) {
            if (!seen[i].key) {
                seen[i] = {item.hash, &item.key};
                return true;
            }
            if (seen[i].hash == item.hash && *seen[i].key == item.key)
                return false;
        }
    };
    std::optional<double> newest;
    for (const size_t i : order) {
        Month& month = months[i];
        if (!newest || month.fetchedAt > *newest)
            newest = month.fetchedAt;
        for (Item& item : month.items) {
            if (firstSight(item) && item.entry.ref)
                kept.push_back(std::move(item.entry));
        }
    }
    std::stable_sort(kept.begin(), kept.end(), earlier<Entry>);
    assignEntries(std::move(kept));
    assignLastUpdated(newest);
    assignHasLoadedOnce(!m_entries.empty());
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
    if (!m_hasLoadedOnce && m_entries.empty())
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
    std::vector<CachedMonth> saves;
    for (const FetchOutcome& outcome : outcomes) {
        const QString slot = slotKey(outcome.job.leagueID, outcome.job.month);
        covered.insert(slot);
        if (outcome.matches) {
            success = true;
            saves.push_back(
                CachedMonth{outcome.job.leagueID, outcome.job.month.key(), m_clock(), *outcome.matches});
            monthLists.insert(slot, *outcome.matches);
        } else {
            ++failures;
            if (std::optional<CachedMonth> file = m_cache.load(outcome.job.leagueID, outcome.job.month.key()))
                monthLists.insert(slot, std::move(file->matches));
        }
    }
    // Each month has a file of its own, so the files are written side by side (encoding is most of
    // the work); the merge goes on once all are written.
    ParallelWork::run(qsizetype(saves.size()), 1, [this, &saves] {
        return [this, &saves](qsizetype i) { m_cache.save(saves[size_t(i)]); };
    });

    // The merge: in-memory matches of months this refresh did not cover, then the covered months'
    // lists (in slot order), inside the window, the first copy of each id, by kick-off (stable).
    // The kept matches are already unique and in order, so only the new ones are sorted, and the
    // two runs are merged with the kept ones first among equal kick-offs.
    const double lower = now - kWindowBack;
    const double upper = now + kWindowAhead;
    QSet<QString> coveredLeagues;
    QSet<size_t> coveredHashes;
    for (const QString& slot : std::as_const(covered)) {
        const QString league = slot.section(QLatin1Char('|'), 0, -2);
        coveredLeagues.insert(league);
        coveredHashes.insert(qHash(league));
    }
    std::vector<Entry> kept;
    kept.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        if (!insideWindow(entry.at, lower, upper))
            continue;
        // Only the refreshed competition needs its calendar month worked out.
        if (coveredHashes.contains(entry.leagueHash)) {
            const QString& league = *entry.ref->leagueID;
            if (coveredLeagues.contains(league) && covered.contains(slotKey(league, YearMonth::of(entry.at))))
                continue;
        }
        kept.push_back(entry);
    }
    std::vector<Entry> fresh;
    QSet<QString> freshKeys;
    QSet<size_t> freshHashes;
    for (const QList<Match>& list : std::as_const(monthLists)) {
        for (const Match& match : list) {
            if (!insideWindow(match.timestamp, lower, upper))
                continue;
            QString key = Text::canonical(match.id);
            if (freshKeys.contains(key))
                continue;
            freshKeys.insert(key);
            fresh.push_back(entry(match, key));
            freshHashes.insert(fresh.back().keyHash);
        }
    }
    if (!fresh.empty()) {
        // An id already in memory (and kept) wins over a delivered copy.
        QSet<QString> held;
        for (const Entry& entry : kept) {
            if (!freshHashes.contains(entry.keyHash))
                continue;
            const QString key = Text::canonical(entry.ref->id);
            if (freshKeys.contains(key))
                held.insert(key);
        }
        if (!held.isEmpty()) {
            std::erase_if(
                fresh, [&held](const Entry& entry) { return held.contains(Text::canonical(entry.ref->id)); });
        }
        std::stable_sort(fresh.begin(), fresh.end(), earlier<Entry>);
    }
    std::vector<Entry> joined;
    joined.reserve(kept.size() + fresh.size());
    std::merge(std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()),
               std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()),
               std::back_inserter(joined), earlier<Entry>);
    assignEntries(std::move(joined));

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
        assignErrorMessage(m_entries.empty() ? kNothingText : kPartialText);

    ensureSelection();
    QMetaObject::invokeMethod(
        this, [this] { refreshSeasonStarts(); }, Qt::QueuedConnection);
}

void MatchStore::finishRefresh()
{
    // Loading the cache peaks well above what the matches keep; once the first frame is up and
    // the first refresh over, hand the rest back to the system.
    if (!m_trimmed) {
        m_trimmed = true;
        malloc_trim(0);
    }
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
            // A last refresh well ahead of the clock means the clock was set back since: it is due
            // now, not once that time comes round again (the skew rule of the caches).
            if (elapsed > kFullRefreshAge || elapsed < -Freshness::allowedSkew)
                co_await store->refresh(false);
        }
    };
    loop(QPointer<MatchStore>(this), m_timerToken, m_sleep);
}

// ---- live polling ----

std::vector<qsizetype> MatchStore::liveRelevant(double time) const
{
    // In play: kept with the derived lists. Still "pre" less than 3 hours after kick-off: a run of
    // kick-offs found by binary search.
    const Derived& lists = derived();
    const auto from = std::upper_bound(m_entries.begin(), m_entries.end(), time - kLivePreWindow,
                                       [](double t, const Entry& entry) { return t < entry.at; });
    std::vector<qsizetype> late;
    for (auto it = from; it != m_entries.end() && it->at <= time; ++it) {
        if (it->kind == Entry::Kind::upcoming && time - it->at < kLivePreWindow && allowed(lists, *it))
            late.push_back(it - m_entries.begin());
    }
    std::vector<qsizetype> all;
    all.reserve(lists.live.size() + late.size());
    std::merge(lists.live.begin(), lists.live.end(), late.begin(), late.end(), std::back_inserter(all));
    return all;
}

bool MatchStore::needsLivePolling() const
{
    if (!derived().live.empty())
        return true;
    return !liveRelevant(m_now).empty();
}

QCoro::Task<> MatchStore::refreshLiveIfNeeded()
{
    if (m_isPollingLive)
        co_return;
    QStringList leagues;
    for (const qsizetype position : liveRelevant(m_now)) {
        const QString& league = *m_entries[size_t(position)].ref->leagueID;
        if (!leagues.contains(league))
            leagues.append(league);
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
    QSet<size_t> polledHashes;
    QStringList order;
    for (const DayOutcome& outcome : outcomes) {
        if (!outcome.matches)
            continue;
        for (const Match& match : *outcome.matches) {
            const QString id = Text::canonical(match.id);
            if (!byID.contains(id)) {
                order.append(id);
                polledHashes.insert(qHash(id));
            }
            byID.insert(id, match);
        }
    }
    if (byID.isEmpty())
        co_return;

    // The matches in memory with the polled ones in their places, then the new ones, inside the
    // window, by kick-off (stable). Those whose kick-off stayed are still in order; only the
    // others are sorted, by kick-off and then position, and merged back in.
    struct Placed {
        qsizetype position;
        Entry entry;
    };
    const double now = m_clock();
    const double lower = now - kWindowBack;
    const double upper = now + kWindowAhead;
    std::vector<Placed> staying;
    std::vector<Placed> moving;
    staying.reserve(m_entries.size());
    QSet<QString> known;
    qsizetype position = 0;
    for (const Entry& old : m_entries) {
        Placed placed{position++, old};
        if (polledHashes.contains(old.keyHash)) {
            const QString key = Text::canonical(old.ref->id);
            const auto found = byID.constFind(key);
            if (found != byID.constEnd()) {
                known.insert(key);
                placed.entry = entry(*found, key);
            }
        }
        if (!insideWindow(placed.entry.at, lower, upper))
            continue;
        (placed.entry.at == old.at ? staying : moving).push_back(std::move(placed));
    }
    for (const QString& id : std::as_const(order)) {
        if (known.contains(id))
            continue;
        const Match& match = byID[id];
        if (insideWindow(match.timestamp, lower, upper))
            moving.push_back({position, entry(match, id)});
        ++position;
    }
    const auto before = [](const Placed& a, const Placed& b) {
        return a.entry.at < b.entry.at || (a.entry.at == b.entry.at && a.position < b.position);
    };
    std::sort(moving.begin(), moving.end(), before);
    std::vector<Entry> updated;
    updated.reserve(staying.size() + moving.size());
    auto s = staying.begin();
    auto m = moving.begin();
    while (s != staying.end() || m != moving.end()) {
        const bool takeMoving = s == staying.end() || (m != moving.end() && before(*m, *s));
        Placed& next = takeMoving ? *m++ : *s++;
        updated.push_back(std::move(next.entry));
    }
    assignEntries(std::move(updated));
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
    // The visible competitions; their order does not matter here.
    QSet<QString> ids;
    for (const Competition& competition : Catalog::active(yearOf(m_now))) {
        if (!m_hiddenCompetitionIDs.contains(competition.id))
            ids.insert(competition.id);
    }
    return ids;
}

const MatchStore::Derived& MatchStore::derived() const
{
    if (m_derived)
        return *m_derived;
    constexpr qsizetype kUpcomingCap = 12;
    constexpr qsizetype kResultCap = 12;
    constexpr qsizetype kOddsCap = 14;
    constexpr qsizetype kOtherOddsCap = 6;
    Derived d;
    d.allowed = allowedLeagueIDs();
    for (const QString& id : std::as_const(d.allowed))
        d.allowedHashes.insert(qHash(id));
    // One pass in kick-off order: the ascending lists fill up from the front, and the finished
    // matches are counted so the latest ones can be taken from the back.
    qsizetype finished = 0;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry& entry = m_entries[i];
        if (!allowed(d, entry)) {
            if (d.otherOdds.size() < kOtherOddsCap && entry.odds && entry.kind == Entry::Kind::upcoming)
                d.otherOdds.append(entry.ref->unpack());
            continue;
        }
        d.selectedHasMatches = true;
        switch (entry.kind) {
        case Entry::Kind::live:
            d.live.push_back(qsizetype(i));
            d.liveMatches.append(entry.ref->unpack());
            break;
        case Entry::Kind::upcoming:
            if (d.upcoming.size() < kUpcomingCap)
                d.upcoming.append(entry.ref->unpack());
            if (d.odds.size() < kOddsCap && entry.odds)
                d.odds.append(entry.ref->unpack());
            break;
        case Entry::Kind::finished:
            ++finished;
            break;
        case Entry::Kind::other:
            break;
        }
    }
    // Latest first; equal kick-offs keep their order from the matches (a stable sort's result).
    std::vector<size_t> latest;
    for (size_t i = m_entries.size(); i-- > 0 && finished > 0;) {
        const Entry& entry = m_entries[i];
        if (entry.kind != Entry::Kind::finished || !allowed(d, entry))
            continue;
        --finished;
        if (qsizetype(latest.size()) >= kResultCap && m_entries[latest.back()].at != entry.at)
            break;
        latest.push_back(i);
    }
    std::reverse(latest.begin(), latest.end());
    std::stable_sort(latest.begin(), latest.end(),
                     [this](size_t a, size_t b) { return m_entries[a].at > m_entries[b].at; });
    for (size_t i = 0; i < latest.size() && d.results.size() < kResultCap; ++i)
        d.results.append(m_entries[latest[i]].ref->unpack());
    m_derived = std::move(d);
    return *m_derived;
}

bool MatchStore::selectedHasMatches() const
{
    return derived().selectedHasMatches;
}

qint64 MatchStore::liveCount() const
{
    return qint64(derived().live.size());
}

bool MatchStore::hasLive() const
{
    return liveCount() > 0;
}

QList<Match> MatchStore::liveMatches() const
{
    return derived().liveMatches;
}

QList<Match> MatchStore::upcomingMatches() const
{
    return derived().upcoming;
}

QList<Match> MatchStore::resultMatches() const
{
    return derived().results;
}

QList<Match> MatchStore::oddsMatches() const
{
    return derived().odds;
}

QList<Match> MatchStore::otherOddsMatches() const
{
    return derived().otherOdds;
}

QString MatchStore::footerText() const
{
    const QString updated = Format::updatedText(m_lastUpdated, m_now);
    if (m_errorMessage && !m_entries.empty())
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

const QHash<QString, MatchStore::Ref>& MatchStore::finals() const
{
    if (!m_finals) {
        QHash<QString, Ref> latest;
        for (const Entry& entry : m_entries) {
            if (!entry.final)
                continue;
            // The latest kick-off; the first of equal ones.
            Ref& final = latest[*entry.ref->leagueID];
            if (!final || entry.at > final->timestamp)
                final = entry.ref;
        }
        m_finals = std::move(latest);
    }
    return *m_finals;
}

QList<Champion> MatchStore::champions() const
{
    if (m_champions && m_champions->from < m_now && m_now <= m_champions->until)
        return m_champions->list;
    const int year = yearOf(m_now);
    const QHash<QString, Ref>& latest = finals();
    QList<Champion> found;
    // The nearest kick-offs of counting finals on either side of now: until the clock passes one,
    // only a new year or new matches change the answer, and those forget it.
    double from = -std::numeric_limits<double>::infinity();
    double until = std::numeric_limits<double>::infinity();
    for (const Competition& competition : Catalog::active(year)) {
        if (competition.kind != Competition::Kind::tournament)
            continue;
        const auto it = latest.constFind(competition.id);
        if (it == latest.constEnd())
            continue;
        const Match unpacked = it.value()->unpack();
        const Match* final = &unpacked;
        // Matches in memory passed the window, so the kick-off is a finite time.
        if (yearOf(final->timestamp) != year || (!final->homeWinner && !final->awayWinner))
            continue;
        if (!(final->timestamp < m_now)) {
            until = std::min(until, final->timestamp);
            continue;
        }
        from = std::max(from, final->timestamp);
        Champion champion{competition, *final, {}, {}};
        if (final->homeWinner) {
            champion.winner = TeamNames::localized(final->home, final->homeShort);
            champion.loser = TeamNames::localized(final->away, final->awayShort);
        } else {
            champion.winner = TeamNames::localized(final->away, final->awayShort);
            champion.loser = TeamNames::localized(final->home, final->homeShort);
        }
        found.append(std::move(champion));
    }
    std::stable_sort(found.begin(), found.end(), [](const Champion& a, const Champion& b) {
        return a.final.timestamp > b.final.timestamp;
    });
    m_champions = ChampionsCache{found, from, until};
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
