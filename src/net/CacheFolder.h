#pragma once
#include <QJsonDocument>
#include <QString>
#include <optional>

// Every cache file of the system lies under one folder: Scorelark/Cache in the
// XDG data home. Files are written whole and replaced atomically; a file that is
// missing or does not decode counts as absent. Failures are ignored silently.
namespace CacheFolder {

// The cache folder (created when missing; failure ignored).
QString path();
// A subfolder of it such as "Standings" (created when missing; failure ignored).
QString subfolder(const QString& name);

// Writes the document compactly to the file, replacing it atomically.
// Returns false on failure; the older file then stays as it was.
bool write(const QString& file, const QJsonDocument& document);
// The whole file parsed as JSON, or nullopt when it is missing or not JSON.
std::optional<QJsonDocument> read(const QString& file);
// The whole file as read() reads it, before parsing; nullopt when it cannot be read.
std::optional<QByteArray> readBytes(const QString& file);

} // namespace CacheFolder
