#pragma once
#include "TextPool.h"
#include "model/Match.h"
#include "model/YearMonth.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One fetched month of one competition, as stored in its month file.
struct CachedMonth {
    QString leagueID;
    QString yearMonth; // "yyyyMM"
    double fetchedAt = 0;
    QList<Match> matches;
};

QJsonObject toJson(const CachedMonth& month);
// Every key required; any bad match fails the whole month.
std::optional<CachedMonth> cachedMonthFromJson(const QJsonValue& value);

// The content of seed.json.
struct SeedFile {
    qint64 version = 0;
    double generatedAt = 0;
    qint64 seasonYear = 0;
    QList<CachedMonth> months;
};

std::optional<SeedFile> seedFileFromJson(const QJsonValue& value);

// The month files: <league>_<yyyyMM>.json directly in the cache folder.
class MatchCache {
public:
    MatchCache();                           // the shared cache folder
    explicit MatchCache(QString directory); // another folder (tests, tools)

    const QString& directory() const { return m_directory; }
    QString filePath(const QString& leagueID, const QString& monthKey) const;

    void save(const CachedMonth& month) const;
    // The month file of one competition month, when it reads and decodes.
    std::optional<CachedMonth> load(const QString& leagueID, const QString& monthKey) const;
    QList<CachedMonth> loadAll() const;
    // The paths of the files loadAll() reads (regular *.json files directly in the folder), in
    // listing order.
    QStringList jsonFiles() const;
    // Decodes the files on several threads at once, the calling one among them, and hands each
    // month (nothing for a file that does not decode) to `use` on the thread that decoded it,
    // with the file's position in `paths`. Returns once every file is done.
    static void decodeAll(const QStringList& paths,
                          const std::function<void(qsizetype, std::optional<CachedMonth>)>& use);
    // A month file's content by the read rule: nothing when it does not decode. Texts come from
    // the pool (one per thread).
    static std::optional<CachedMonth> decode(const QByteArray& bytes, TextPool& pool);
    // The month a month file's name (or path) ends in: "<anything>_<yyyyMM>.json"; nothing for
    // another name. Only the name decides, the file is never read.
    static std::optional<YearMonth> monthOfFileName(const QString& name);
    // Deletes month files whose month (from the name) is more than 24 months before now's.
    void prune(double now) const;

private:
    QString m_directory;
};

namespace SeedInstaller {

// Installed application data only: share/scorelark/seed.json beside the install prefix
// or the executable's folder; never a file below the working folder.
std::optional<QString> seedURL();
// Copies the seed's months into the cache when the seed is for currentYear; a
// month whose file already decodes is left alone.
void installIfNeeded(const MatchCache& cache, int currentYear);
void installIfNeeded(const MatchCache& cache, int currentYear, const QString& seedPath); // tests

} // namespace SeedInstaller
