#include "SettingsFile.h"

#include "CacheFolder.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

namespace SettingsFile {

QString path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Scorelark/Scorelark.conf");
}

void prepare(const QString& file)
{
    const QByteArray native = QFile::encodeName(file);
    struct stat entry {};
    if (::lstat(native.constData(), &entry) == 0 && !S_ISDIR(entry.st_mode) &&
        !(S_ISREG(entry.st_mode) && qint64(entry.st_size) <= maxBytes)) {
        const QByteArray kept = CacheFolder::readRegularFile(file, maxBytes).value_or(QByteArray());
        CacheFolder::writeBytes(file, kept);
    }
    const QByteArray lock = QFile::encodeName(file + QStringLiteral(".lock"));
    if (::lstat(lock.constData(), &entry) == 0 && !S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode))
        ::unlink(lock.constData());
}

std::shared_ptr<QSettings> open()
{
    // By its path, so the file prepared is the file used (QSettings keeps the location it
    // found first for an organization and application name).
    const QString file = path();
    prepare(file);
    return std::make_shared<QSettings>(file, QSettings::IniFormat);
}

} // namespace SettingsFile
