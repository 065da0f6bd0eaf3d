#pragma once
#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// One competition season whose first match day is wanted, and the months to probe for it.
struct SeasonStartRequest {
    QString leagueID;
    int seasonYear = 0;
    QList<int> months; // 1...12, in probe order

    QString key() const;
};

// A found first match day; kept for good.
struct SeasonStartRecord {
    QString leagueID;
    qint64 seasonYear = 0;
    double startDate = 0; // seconds since 1970
    double fetchedAt = 0; // seconds since 1970; written, never read

    // "eng.1-2025": the league id, "-", the season year without leading zeros.
    static QString key(const QString& leagueID, qint64 seasonYear);
};

QJsonObject toJson(const SeasonStartRecord& record);
// Every key required, each of its own JSON type.
std::optional<SeasonStartRecord> seasonStartRecordFromJson(const QJsonValue& value);

// "SeasonStarts.json" in the cache folder: one object keyed by record key.
class SeasonStartCache {
public:
    SeasonStartCache(); // the shared cache folder
    explicit SeasonStartCache(const QString& directory);

    const QString& url() const { return m_url; }
    // nullopt when the file is missing or any record does not decode.
    std::optional<QMap<QString, SeasonStartRecord>> load() const;
    bool save(const QMap<QString, SeasonStartRecord>& records) const;

private:
    QString m_url;
};

// Asks the scoreboard for the first event of one month. Every failure is no date.
struct SeasonStartClient {
    QString siteApi; // scheme and host, no trailing "/"

    // The configured site API.
    static SeasonStartClient standard();

    // The probe address as one text; an empty QUrl when the text is no valid address.
    QUrl probeUrl(const QString& leagueID, int year, int month) const;
    // Main thread; the body is decoded off it.
    QCoro::Task<std::optional<double>> fetchMonth(QString leagueID, int year, int month) const;
    // The date of the body's first event; any thread.
    static std::optional<double> parse(const QByteArray& body);
};

// Known season starts and the probe that finds missing ones. Main thread only.
class SeasonStartStore : public QObject {
    Q_OBJECT
public:
    // Reads the records file once.
    SeasonStartStore(SeasonStartCache cache, SeasonStartClient client, std::function<double()> clock,
                     QObject* parent = nullptr);

    const SeasonStartCache& cache() const { return m_cache; }
    const QMap<QString, SeasonStartRecord>& records() const { return m_records; }
    bool isFetching() const { return m_isFetching; }

    // Record key → start date (seconds since 1970).
    QMap<QString, double> allDates() const;

    // Probes the requests without a record, 4 at a time, and returns allDates().
    // While another call runs it returns allDates() at once without probing.
    QCoro::Task<QMap<QString, double>> ensure(QList<SeasonStartRequest> requests);

private:
    SeasonStartCache m_cache;
    SeasonStartClient m_client;
    std::function<double()> m_clock;
    QMap<QString, SeasonStartRecord> m_records;
    bool m_isFetching = false;
};
