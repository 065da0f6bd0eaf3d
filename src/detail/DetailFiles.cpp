#include "DetailFiles.h"

#include "StrictJson.h"
#include "net/CacheFolder.h"
#include "net/ServiceAddress.h"

#include <QJsonDocument>

namespace DetailFiles {

QString folder(const QString& name)
{
    return CacheFolder::subfolder(name);
}

QString seasonFile(const QString& folder, const QString& leagueID, qint64 seasonYear)
{
    if (!ServiceAddress::isPathSegment(leagueID))
        return {};
    return folder + QLatin1Char('/') + leagueID + QLatin1Char('_') + QString::number(seasonYear) +
           QStringLiteral(".json");
}

QString leagueFile(const QString& folder, const QString& leagueID)
{
    if (!ServiceAddress::isPathSegment(leagueID))
        return {};
    return folder + QLatin1Char('/') + leagueID + QStringLiteral(".json");
}

std::optional<QJsonValue> read(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const std::optional<QJsonDocument> document = CacheFolder::read(path);
    if (!document || !document->isObject())
        return std::nullopt;
    return QJsonValue(document->object());
}

void write(const QString& path, const QJsonObject& record)
{
    if (path.isEmpty() || !StrictJson::isEncodable(record))
        return;
    CacheFolder::write(path, QJsonDocument(record));
}

} // namespace DetailFiles
