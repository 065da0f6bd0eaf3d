#pragma once
#include <QByteArray>
#include <QJsonDocument>
#include <QString>
#include <optional>

// Every cache file of the system lies under one folder: Scorelark/Cache in the
// XDG data home. Files are written whole and replaced atomically; a file that is
// missing or does not decode counts as absent. Failures are ignored silently.
namespace CacheFolder {

// The most a cache file may hold; a larger one counts as absent. Month files hold at most
// what one scoreboard gave, in a smaller form.
inline constexpr qint64 maxFileBytes = 16 * 1024 * 1024;

// The cache folder (created when missing; failure ignored).
QString path();
// A subfolder of it such as "Standings" (created when missing; failure ignored).
QString subfolder(const QString& name);

// Writes the document compactly to the file, replacing it atomically. A symbolic link or
// any other odd entry at that path is replaced itself; whatever it pointed to stays as it
// was. Returns false on failure; the older file then stays as it was.
bool write(const QString& file, const QJsonDocument& document);
bool writeBytes(const QString& file, const QByteArray& bytes);
// The whole file parsed as JSON, or nullopt when it is missing, not a regular file,
// larger than maxBytes or not JSON.
std::optional<QJsonDocument> read(const QString& file, qint64 maxBytes = maxFileBytes);

// The whole content of a regular file of at most maxBytes, or nullopt. A link is followed,
// but only to a regular file: pipes, devices and sockets are never opened for reading, so
// nothing here can block or run without end. For every file the program reads.
std::optional<QByteArray> readRegularFile(const QString& file, qint64 maxBytes);
// True when the path names a regular file (following links) that readRegularFile would read.
bool isReadableRegularFile(const QString& file, qint64 maxBytes);

} // namespace CacheFolder
