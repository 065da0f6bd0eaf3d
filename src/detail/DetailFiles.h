#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

// The detail feeds' cache files: one subfolder of the cache folder per feed, one file per
// competition (and season). Names come only from a league id that is one plain path
// segment and a season number, so no outside text can point a file elsewhere.
namespace DetailFiles {

// The feed's subfolder, created when missing (a failure is ignored).
QString folder(const QString& name);
// <folder>/<league>_<season>.json, or empty when the league id cannot name a file.
QString seasonFile(const QString& folder, const QString& leagueID, qint64 seasonYear);
// <folder>/<league>.json, or empty likewise.
QString leagueFile(const QString& folder, const QString& leagueID);

// The whole file as JSON, or nullopt when it is missing, unreadable or not JSON.
std::optional<QJsonValue> read(const QString& path);
// Writes the whole record compactly, replacing the file atomically. Nothing is written
// when the path is empty or the record holds a number that JSON cannot carry; every
// failure is ignored and leaves the older file as it was.
void write(const QString& path, const QJsonObject& record);

} // namespace DetailFiles
