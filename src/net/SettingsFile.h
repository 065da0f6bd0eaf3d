#pragma once
#include <QString>
#include <QtGlobal>
#include <memory>

class QSettings;

// The user settings file, Scorelark/Scorelark.conf in the XDG config home, as QSettings
// keeps it. QSettings opens whatever lies there: a pipe would freeze the program in
// open(), and a link would have its target read and rewritten.
namespace SettingsFile {

// Far above what the three settings and a window position take.
inline constexpr qint64 maxBytes = 1024 * 1024;

// Where the user settings live; QSettings("Scorelark", "Scorelark") would use it too.
QString path();

// Leaves a regular file of at most maxBytes, a folder and a missing file as they are.
// Anything else at the path (a link, a pipe, a device, a socket, a larger file) is replaced
// by a regular file holding what a link led to when that was a regular file of at most
// maxBytes, else by an empty one; the link's target is never written. A lock file that is
// not a regular file is removed, as QSettings would read it too.
void prepare(const QString& file);

// The user settings after prepare(path()). Main thread.
std::shared_ptr<QSettings> open();

} // namespace SettingsFile
