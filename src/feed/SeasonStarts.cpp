#include "SeasonStarts.h"

#include "ESPNClient.h"
#include "model/ISO8601.h"
#include "model/YearMonth.h"
#include "net/CacheFolder.h"
#include "net/Concurrency.h"
#include "net/Http.h"
#include "net/ServiceAddress.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QScopeGuard>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kBatchSize = 4;
constexpr std::chrono::milliseconds kProbeTimeout{20000};

// A JSON number with an integral value that fits; "2025" as text is no integer.
std::optional<qint64> integerValue(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return value.toInteger();
}

} // namespace

QString SeasonStartRequest::key() const
{
    return SeasonStartRecord::key(leagueID, seasonYear);
}

QString SeasonStartRecord::key(const QString& leagueID, qint64 seasonYear)
{
    return leagueID + QLatin1Char('-') + QString::number(seasonYear);
}

QJsonObject toJson(const SeasonStartRecord& record)
{
    return QJsonObject{
        {QStringLiteral("leagueID"), record.leagueID},
        {QStringLiteral("seasonYear"), record.seasonYear},
        {QStringLiteral("startDate"), record.startDate},
        {QStringLiteral("fetchedAt"), record.fetchedAt},
    };
}

std::optional<SeasonStartRecord> seasonStartRecordFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const QJsonValue leagueID = object.value(QLatin1String("leagueID"));
    const std::optional<qint64> seasonYear = integerValue(object.value(QLatin1String("seasonYear")));
    const QJsonValue startDate = object.value(QLatin1String("startDate"));
    const QJsonValue fetchedAt = object.value(QLatin1String("fetchedAt"));
    if (!leagueID.isString() || !seasonYear || !startDate.isDouble() || !fetchedAt.isDouble())
        return std::nullopt;
    return SeasonStartRecord{leagueID.toString(), *seasonYear, startDate.toDouble(), fetchedAt.toDouble()};
}

SeasonStartCache::SeasonStartCache() : SeasonStartCache(CacheFolder::path()) {}

SeasonStartCache::SeasonStartCache(const QString& directory)
    : m_url(directory + QStringLiteral("/SeasonStarts.json"))
{
    QDir().mkpath(directory);
}

std::optional<QMap<QString, SeasonStartRecord>> SeasonStartCache::load() const
{
    const std::optional<QJsonDocument> document = CacheFolder::read(m_url);
    if (!document || !document->isObject())
        return std::nullopt;
    const QJsonObject object = document->object();
    QMap<QString, SeasonStartRecord> records;
    for (auto it = object.begin(); it != object.end(); ++it) {
        std::optional<SeasonStartRecord> record = seasonStartRecordFromJson(it.value());
        if (!record)
            return std::nullopt;
        records.insert(it.key(), std::move(*record));
    }
    return records;
}

bool SeasonStartCache::save(const QMap<QString, SeasonStartRecord>& records) const
{
    QJsonObject object;
    for (auto it = records.begin(); it != records.end(); ++it)
        object.insert(it.key(), toJson(it.value()));
    return CacheFolder::write(m_url, QJsonDocument(object));
}

SeasonStartClient SeasonStartClient::standard()
{
    return SeasonStartClient{ServiceAddress::siteApi()};
}

QUrl SeasonStartClient::probeUrl(const QString& leagueID, int year, int month) const
{
    const QString monthKey = YearMonth{year, month}.key();
    return Http::strictUrl(siteApi + QStringLiteral("/apis/site/v2/sports/soccer/") + leagueID +
                           QStringLiteral("/scoreboard?dates=") + monthKey + QStringLiteral("&limit=1"));
}

QCoro::Task<std::optional<double>> SeasonStartClient::fetchMonth(QString leagueID, int year, int month) const
{
    const QUrl url = probeUrl(leagueID, year, month);
    if (url.isEmpty())
        co_return std::nullopt;
    Http::Options options;
    options.timeout = kProbeTimeout;
    options.acceptLanguage = false;
    options.maxBytes = ESPNClient::maxBytes; // the same scoreboard document
    // Tasks are named (coroutine rule 1, net/Concurrency.h).
    QCoro::Task<Result<QByteArray>> getting = Http::get(url, options);
    Result<QByteArray> body = co_await getting;
    if (!body.ok())
        co_return std::nullopt;
    // Named values only (coroutine rule 1, net/Concurrency.h).
    auto decode = [data = std::move(body).value()] { return parse(data); };
    QCoro::Task<std::optional<double>> decoding = Concurrency::offMain(std::move(decode));
    const std::optional<double> date = co_await decoding;
    co_return date;
}

std::optional<double> SeasonStartClient::parse(const QByteArray& body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue events = document.object().value(QLatin1String("events"));
    if (events.isUndefined() || events.isNull())
        return std::nullopt;
    if (!events.isArray())
        return std::nullopt;
    // The whole document must decode, so every event is checked, not only the first.
    std::optional<QString> first;
    bool isFirst = true;
    for (const QJsonValue& event : events.toArray()) {
        if (!event.isObject())
            return std::nullopt;
        const QJsonValue date = event.toObject().value(QLatin1String("date"));
        if (!date.isUndefined() && !date.isNull() && !date.isString())
            return std::nullopt;
        if (isFirst && date.isString())
            first = date.toString();
        isFirst = false;
    }
    if (!first)
        return std::nullopt;
    return ISO8601::parse(*first);
}

SeasonStartStore::SeasonStartStore(SeasonStartCache cache, SeasonStartClient client,
                                   std::function<double()> clock, QObject* parent)
    : QObject(parent), m_cache(std::move(cache)), m_client(std::move(client)), m_clock(std::move(clock))
{
    m_records = m_cache.load().value_or(QMap<QString, SeasonStartRecord>{});
}

QMap<QString, double> SeasonStartStore::allDates() const
{
    QMap<QString, double> dates;
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
        dates.insert(it.key(), it.value().startDate);
    return dates;
}

QCoro::Task<QMap<QString, double>> SeasonStartStore::ensure(QList<SeasonStartRequest> requests)
{
    if (m_isFetching)
        co_return allDates();
    m_isFetching = true;
    QPointer<SeasonStartStore> self(this);
    auto clearFlag = qScopeGuard([self] {
        if (self)
            self->m_isFetching = false;
    });

    QList<SeasonStartRequest> pending;
    for (const SeasonStartRequest& request : requests) {
        if (!m_records.contains(request.key()))
            pending.append(request);
    }

    struct Found {
        SeasonStartRequest request;
        std::optional<double> date;
    };
    const SeasonStartClient client = m_client;
    bool changed = false;
    for (qsizetype start = 0; start < pending.size(); start += kBatchSize) {
        const qsizetype end = std::min<qsizetype>(pending.size(), start + kBatchSize);
        std::vector<SeasonStartRequest> batch(pending.begin() + start, pending.begin() + end);
        auto finished = std::make_shared<QList<Found>>();
        auto probe = [client, finished](SeasonStartRequest request) -> QCoro::Task<> {
            std::optional<double> date;
            for (const int month : request.months) {
                QCoro::Task<std::optional<double>> asking =
                    client.fetchMonth(request.leagueID, request.seasonYear, month);
                date = co_await asking;
                if (date)
                    break;
            }
            finished->append(Found{std::move(request), date});
        };
        // One wave: the next batch starts only after every probe of this one ended. Named
        // arguments only (coroutine rule 1, net/Concurrency.h).
        QCoro::Task<> wave = Concurrency::inBatches(std::move(batch), kBatchSize, std::move(probe));
        co_await wave;
        if (!self)
            co_return {};
        for (const Found& found : *finished) {
            if (!found.date)
                continue;
            m_records.insert(
                found.request.key(),
                SeasonStartRecord{found.request.leagueID, found.request.seasonYear, *found.date, m_clock()});
            changed = true;
        }
    }
    if (changed)
        m_cache.save(m_records);
    co_return allDates();
}
