#pragma once
// Entries that stand where a program expects a plain file: a named pipe, a link to a device, a
// link that leads out of the folder. And a watch that keeps a test from hanging on a pipe.
#include <QString>
#include <QStringList>
#include <atomic>
#include <thread>

namespace OddFiles {

// A named pipe at the path (parent folders made); false when it could not be made.
bool makePipe(const QString& path);
// A symbolic link at the path pointing to target (parent folders made).
bool makeLink(const QString& path, const QString& target);
// What stands at the path itself, links not followed.
bool isPlainFile(const QString& path);
bool isLink(const QString& path);
bool isPipe(const QString& path);
bool isCharacterDevice(const QString& path);

// A device for a link that the code under test may write to: /dev/null, or, when the tests
// run as root, a named pipe made in spareFolder instead. As root, a write that went through
// the link (the fault these tests look for) would replace the device node itself.
QString deviceToWriteThrough(const QString& spareFolder);

} // namespace OddFiles

// Watches named pipes while it lives. Opening a pipe to read waits for a writer, so a reader
// would freeze the test for good; when one is caught waiting (or reading), the watch opens the
// pipe for writing and closes it again, the reader sees an empty file and goes on, and
// readerCaught() tells the test to fail.
class PipeWatch {
public:
    explicit PipeWatch(QStringList paths);
    PipeWatch(const PipeWatch&) = delete;
    PipeWatch& operator=(const PipeWatch&) = delete;
    ~PipeWatch();

    bool readerCaught() const { return m_caught; }

private:
    QStringList m_paths;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_caught{false};
    std::thread m_thread;
};
