#include "MatchCache.h"

#include "MonthFileReader.h"
#include "ParallelWork.h"
#include "model/Catalog.h"
#include "model/YearMonth.h"
#include "net/CacheFolder.h"
#include "net/ServiceAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <utility>
#include <vector>

namespace {

// A seed holds many months; still far from what would strain memory.
constexpr qint64 kMaxSeedBytes = 64 * 1024 * 1024;

// A present, non-null value of the wanted JSON type, or nothing.
std::optional<QString> requiredText(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue v = object.value(key);
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

std::optional<double> requiredNumber(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return std::nullopt;
    return v.toDouble();
}

// A whole number that fits qint64 (2026.0 is 2026); 2026.5 and "2026" fail.
std::optional<qint64> requiredInteger(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue v = object.value(key);
    if (!v.isDouble())
        return std::nullopt;
    // toInteger falls back to its default for anything else, so two defaults agree only on a real value.
    const qint64 a = v.toInteger(0);
    if (a != v.toInteger(1))
        return std::nullopt;
    return a;
}

// Six ASCII digits that read as a month: the only month text that goes into a file name.
bool isMonthKey(const QString& text)
{
    if (text.size() != 6)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return YearMonth::fromKey(text).has_value();
}

std::optional<CachedMonth> decodeFile(const QString& path, TextPool& pool)
{
    const std::optional<QByteArray> bytes = CacheFolder::readRegularFile(path, CacheFolder::maxFileBytes);
    if (!bytes)
        return std::nullopt;
    return MatchCache::decode(*bytes, pool);
}

std::optional<CachedMonth> decodeFile(const QString& path)
{
    TextPool pool;
    return decodeFile(path, pool);
}

// Regular files (hidden ones too) directly in the folder whose extension is exactly "json".
// Devices and pipes are left out: reading one could block.
QList<QFileInfo> jsonFiles(const QString& directory)
{
    QList<QFileInfo> files;
    const QFileInfoList entries =
        QDir(directory).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.suffix() == QLatin1String("json"))
            files.append(entry);
    }
    return files;
}

} // namespace

QJsonObject toJson(const CachedMonth& month)
{
    QJsonObject object;
    object.insert(QLatin1String("leagueID"), month.leagueID);
    object.insert(QLatin1String("yearMonth"), month.yearMonth);
    object.insert(QLatin1String("fetchedAt"), month.fetchedAt);
    object.insert(QLatin1String("matches"), toJson(month.matches));
    return object;
}

std::optional<CachedMonth> cachedMonthFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QString> leagueID = requiredText(object, QLatin1String("leagueID"));
    const std::optional<QString> yearMonth = requiredText(object, QLatin1String("yearMonth"));
    const std::optional<double> fetchedAt = requiredNumber(object, QLatin1String("fetchedAt"));
    if (!leagueID || !yearMonth || !fetchedAt)
        return std::nullopt;
    std::optional<QList<Match>> matches = matchesFromJson(object.value(QLatin1String("matches")));
    if (!matches)
        return std::nullopt;
    return CachedMonth{*leagueID, *yearMonth, *fetchedAt, std::move(*matches)};
}

std::optional<SeedFile> seedFileFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<qint64> version = requiredInteger(object, QLatin1String("version"));
    const std::optional<double> generatedAt = requiredNumber(object, QLatin1String("generatedAt"));
    const std::optional<qint64> seasonYear = requiredInteger(object, QLatin1String("seasonYear"));
    const QJsonValue months = object.value(QLatin1String("months"));
    if (!version || !generatedAt || !seasonYear || !months.isArray())
        return std::nullopt;
    SeedFile seed{*version, *generatedAt, *seasonYear, {}};
    const QJsonArray array = months.toArray();
    seed.months.reserve(array.size());
    for (const QJsonValue& element : array) {
        std::optional<CachedMonth> month = cachedMonthFromJson(element);
        if (!month)
            return std::nullopt;
        seed.months.append(std::move(*month));
    }
    return seed;
}

MatchCache::MatchCache() : m_directory(CacheFolder::path()) {}

MatchCache::MatchCache(QString directory) : m_directory(std::move(directory))
{
    QDir().mkpath(m_directory);
}

QString MatchCache::filePath(const QString& leagueID, const QString& monthKey) const
{
    // Names come from records and responses: only a plain segment and a digit key may form one,
    // so no name can reach outside the folder.
    if (!ServiceAddress::isPathSegment(leagueID) || !isMonthKey(monthKey))
        return {};
    return m_directory + QLatin1Char('/') + leagueID + QLatin1Char('_') + monthKey + QLatin1String(".json");
}

void MatchCache::save(const CachedMonth& month) const
{
    const QString path = filePath(month.leagueID, month.yearMonth);
    if (path.isEmpty())
        return;
    CacheFolder::write(path, QJsonDocument(toJson(month)));
}

std::optional<CachedMonth> MatchCache::load(const QString& leagueID, const QString& monthKey) const
{
    const QString path = filePath(leagueID, monthKey);
    if (path.isEmpty())
        return std::nullopt;
    return decodeFile(path);
}

QList<CachedMonth> MatchCache::loadAll() const
{
    const QStringList paths = jsonFiles();
    std::vector<std::optional<CachedMonth>> decoded(size_t(paths.size()));
    decodeAll(paths, [&decoded](qsizetype index, std::optional<CachedMonth> month) {
        decoded[size_t(index)] = std::move(month);
    });
    QList<CachedMonth> months;
    for (std::optional<CachedMonth>& month : decoded) {
        if (month)
            months.append(std::move(*month));
    }
    return months;
}

QStringList MatchCache::jsonFiles() const
{
    QStringList paths;
    for (const QFileInfo& file : ::jsonFiles(m_directory))
        paths.append(file.filePath());
    return paths;
}

std::optional<CachedMonth> MatchCache::decode(const QByteArray& bytes, TextPool& pool)
{
    // The quick reader first; what it does not take is decoded the ordinary way.
    if (std::optional<CachedMonth> month = MonthFileReader::read(bytes, pool))
        return month;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return cachedMonthFromJson(document.object());
}

void MatchCache::decodeAll(const QStringList& paths,
                           const std::function<void(qsizetype, std::optional<CachedMonth>)>& use)
{
    // A thread pays for itself only with a few files to read.
    ParallelWork::run(paths.size(), 8, [&paths, &use] {
        auto pool = std::make_shared<TextPool>();
        return [&paths, &use, pool](qsizetype i) { use(i, decodeFile(paths[i], *pool)); };
    });
}

std::optional<YearMonth> MatchCache::monthOfFileName(const QString& name)
{
    const QStringList pieces = QFileInfo(name).completeBaseName().split(QLatin1Char('_'), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || pieces.last().size() != 6)
        return std::nullopt;
    return YearMonth::fromKey(pieces.last());
}

void MatchCache::prune(double now) const
{
    const YearMonth limit = YearMonth::of(now).adding(-24);
    for (const QFileInfo& file : ::jsonFiles(m_directory)) {
        const std::optional<YearMonth> month = monthOfFileName(file.fileName());
        if (month && *month < limit)
            QFile::remove(file.filePath());
    }
}

namespace SeedInstaller {

std::optional<QString> seedURL()
{
    // Only where the program is installed: a seed in whatever folder the widget was started
    // from would go into the cache and be shown as real data.
    QStringList candidates;
    if (QCoreApplication::instance()) {
        const QString bin = QCoreApplication::applicationDirPath();
        candidates << bin + QLatin1String("/../share/scorelark/seed.json")
                   << bin + QLatin1String("/share/scorelark/seed.json");
    }
    for (const QString& candidate : std::as_const(candidates)) {
        const QFileInfo info(candidate);
        if (info.isFile())
            return QDir::cleanPath(info.absoluteFilePath());
    }
    return std::nullopt;
}

void installIfNeeded(const MatchCache& cache, int currentYear)
{
    if (const std::optional<QString> path = seedURL())
        installIfNeeded(cache, currentYear, *path);
}

void installIfNeeded(const MatchCache& cache, int currentYear, const QString& seedPath)
{
    const std::optional<QJsonDocument> document = CacheFolder::read(seedPath, kMaxSeedBytes);
    if (!document || !document->isObject())
        return;
    const std::optional<SeedFile> seed = seedFileFromJson(document->object());
    if (!seed || seed->seasonYear != currentYear)
        return;
    for (const CachedMonth& month : seed->months) {
        // Only known competitions and real month keys become file names.
        if (!Catalog::byID(month.leagueID))
            continue;
        const QString path = cache.filePath(month.leagueID, month.yearMonth);
        if (path.isEmpty())
            continue;
        if (decodeFile(path))
            continue; // a decodable file is never overwritten, whatever its age
        CacheFolder::write(path, QJsonDocument(toJson(month)));
    }
}

} // namespace SeedInstaller
