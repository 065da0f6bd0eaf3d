#include "CacheFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isSmallRegular(const struct stat& info, qint64 maxBytes)
{
    return S_ISREG(info.st_mode) && info.st_size >= 0 && qint64(info.st_size) <= maxBytes;
}

} // namespace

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
    return writeBytes(file, document.toJson(QJsonDocument::Compact));
}

bool writeBytes(const QString& file, const QByteArray& bytes)
{
    if (file.isEmpty())
        return false;
    // QSaveFile writes through a symbolic link to its target; a new file renamed over the
    // path replaces the entry itself, link or not, and a reader sees the old or the new.
    const QFileInfo target(file);
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                             QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return false;
    if (temporary.write(bytes) != bytes.size() || !temporary.flush() || ::fsync(temporary.handle()) != 0)
        return false;
    temporary.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
    if (::rename(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(file).constData()) !=
        0)
        return false; // the temporary file goes with the object
    temporary.setAutoRemove(false);
    return true;
}

std::optional<QJsonDocument> read(const QString& file, qint64 maxBytes)
{
    const std::optional<QByteArray> bytes = readRegularFile(file, maxBytes);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return document;
}

bool isReadableRegularFile(const QString& file, qint64 maxBytes)
{
    struct stat info {};
    return !file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &info) == 0 &&
           isSmallRegular(info, maxBytes);
}

std::optional<QByteArray> readRegularFile(const QString& file, qint64 maxBytes)
{
    // Look before opening: opening a pipe waits for a writer, and opening some devices does
    // something by itself.
    if (!isReadableRegularFile(file, maxBytes))
        return std::nullopt;
    // Non-blocking in case the entry was swapped in between; the type is checked again on
    // what was opened.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && isSmallRegular(info, maxBytes)) {
        // Up to one byte past the cap, so a file that grew meanwhile is noticed.
        QByteArray bytes(qsizetype(info.st_size) + 1, Qt::Uninitialized);
        qsizetype filled = 0;
        bool failed = false;
        while (!failed) {
            if (filled == bytes.size()) {
                if (filled > maxBytes)
                    break;
                bytes.resize(std::min<qsizetype>(maxBytes + 1, bytes.size() * 2));
            }
            const ssize_t got = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                failed = true;
            else if (got == 0)
                break;
            else
                filled += got;
        }
        if (!failed && filled <= maxBytes) {
            bytes.truncate(filled);
            result = std::move(bytes);
        }
    }
    ::close(fd);
    return result;
}

} // namespace CacheFolder
