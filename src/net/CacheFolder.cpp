/*
 * Keeps JSON documents as files in a cache folder that is created on each path request. Writing
 * goes through a temporary file that replaces the target only on commit, so a reader finds the old
 * content or the new, not a part.
 */
#include "CacheFolder.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace CacheFolder {

QString path()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = base + QStringLiteral("/Scorelark/Cache");
    QDir().mkpath(folder);
    return folder;
}

QString subfolder(const QString& name)
{
    const QString folder = path() + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    return folder;
}

bool write(const QString& file, const QJsonDocument& document)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = document.toJson(QJsonDocument::Compact);
    // A short write, as on a full disk, discards the temporary file and leaves the target alone.
    if (out.write(bytes) != bytes.size()) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

std::optional<QByteArray> readBytes(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    // An empty file gives an empty array here, not nullopt; read() then rejects it as invalid
    // JSON.
    return in.readAll();
}

std::optional<QJsonDocument> read(const QString& file)
{
    const std::optional<QByteArray> bytes = readBytes(file);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

} // namespace CacheFolder
