#include "OddFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool entry(const QString& path, struct stat& info)
{
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

namespace OddFiles {

bool makePipe(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
}

bool makeLink(const QString& path, const QString& target)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) == 0;
}

bool isPlainFile(const QString& path)
{
    struct stat info {};
    return entry(path, info) && S_ISREG(info.st_mode);
}

bool isLink(const QString& path)
{
    struct stat info {};
    return entry(path, info) && S_ISLNK(info.st_mode);
}

bool isPipe(const QString& path)
{
    struct stat info {};
    return entry(path, info) && S_ISFIFO(info.st_mode);
}

bool isCharacterDevice(const QString& path)
{
    struct stat info {};
    return entry(path, info) && S_ISCHR(info.st_mode);
}

QString deviceToWriteThrough(const QString& spareFolder)
{
    if (::geteuid() != 0)
        return QStringLiteral("/dev/null");
    const QString standIn = spareFolder + QStringLiteral("/device");
    if (!isPipe(standIn))
        makePipe(standIn);
    return standIn;
}

} // namespace OddFiles

PipeWatch::PipeWatch(QStringList paths) : m_paths(std::move(paths))
{
    std::vector<QByteArray> names;
    for (const QString& path : std::as_const(m_paths))
        names.push_back(QFile::encodeName(path));
    m_thread = std::thread([this, names] {
        while (!m_stop) {
            for (const QByteArray& name : names) {
                struct stat info {};
                if (::lstat(name.constData(), &info) != 0 || !S_ISFIFO(info.st_mode))
                    continue;
                // Without blocking, opening to write succeeds only while a reader has it open. The
                // entry may have been replaced by a plain file since the look, which opens too.
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    struct stat opened {};
                    if (::fstat(fd, &opened) == 0 && S_ISFIFO(opened.st_mode))
                        m_caught = true;
                    ::close(fd);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

PipeWatch::~PipeWatch()
{
    m_stop = true;
    m_thread.join();
}
