// Reading and writing files that may not be what their names say: pipes, links to devices,
// links that lead out of the folder, files far too large.
#include "net/CacheFolder.h"
#include "net/SettingsFile.h"
#include "support/EnvironmentOverride.h"
#include "support/FileBytes.h"
#include "support/OddFiles.h"

#include <QDir>
#include <QJsonObject>
#include <QSettings>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// QTemporaryDir removes both folders when the test ends. Two separate roots let a test tell a
// change in the program's folder from one that went out through a link.
struct Folders {
    QTemporaryDir inside;  // the program's folder
    QTemporaryDir outside; // somewhere else
    QString in(const QString& name) const { return inside.filePath(name); }
    QString out(const QString& name) const { return outside.filePath(name); }
};

QStringList entries(const QString& folder)
{
    // System is needed for pipes, devices and dangling links, and Hidden for dot files, which a
    // leftover temporary file might be. Sorting by name makes the result comparable with a fixed
    // list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

ino_t inode(const QString& path)
{
    struct stat info {};
    // lstat() describes the entry itself, where stat() would follow a link and report its target.
    // 0 stands for an entry that cannot be examined, such as a missing one.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

TEST(CacheFolderRead, OnlyRegularFilesWithinTheCapAreRead)
{
    Folders f;
    FileBytes::write(f.out("elsewhere.json"), R"({"elsewhere":true})");
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        // nullopt means refused. An empty array means read and found empty, which is a different
        // result.
        std::optional<QByteArray> read;
    };
    // The cap is inclusive: 1000 bytes are read, 1001 are refused.
    const qint64 cap = 1000;
    const Case cases[] = {
        {"a regular file",
         [](const QString& p) {
             FileBytes::write(p, "{}");
             return true;
         },
         QByteArray("{}")},
        {"an empty file",
         [](const QString& p) {
             // Readable but not JSON: readRegularFile() returns empty bytes, while read() gives
             // nothing because they hold no document.
             FileBytes::write(p, "");
             return true;
         },
         QByteArray("")},
        {"exactly at the cap",
         [&](const QString& p) {
             FileBytes::write(p, QByteArray(cap, 'a'));
             return true;
         },
         QByteArray(cap, 'a')},
        {"one byte over the cap",
         [&](const QString& p) {
             FileBytes::write(p, QByteArray(cap + 1, 'a'));
             return true;
         },
         std::nullopt},
        {"a folder", [](const QString& p) { return QDir().mkpath(p); }, std::nullopt},
        {"a named pipe", [](const QString& p) { return OddFiles::makePipe(p); }, std::nullopt},
        {"a link to /dev/zero", [](const QString& p) { return OddFiles::makeLink(p, "/dev/zero"); },
         std::nullopt},
        {"a link to /dev/null", [](const QString& p) { return OddFiles::makeLink(p, "/dev/null"); },
         std::nullopt},
        {"a link to nothing", [&](const QString& p) { return OddFiles::makeLink(p, f.out("missing")); },
         std::nullopt},
        // Reading through a link is harmless when it leads to a plain file.
        {"a link to a file elsewhere",
         [&](const QString& p) { return OddFiles::makeLink(p, f.out("elsewhere.json")); },
         QByteArray(R"({"elsewhere":true})")},
        {"nothing", [](const QString&) { return true; }, std::nullopt},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh name for each case keeps one entry from becoming the starting state of the next.
        const QString path = f.in(QStringLiteral("case%1.json").arg(++n));
        ASSERT_TRUE(c.make(path));
        // Set up once the entry exists and before the first read, so it covers the three calls
        // below. Opening a pipe for reading can block until a writer turns up, which is why even
        // an open counts as a failure.
        const PipeWatch watch({path});
        EXPECT_EQ(CacheFolder::readRegularFile(path, cap), c.read);
        EXPECT_EQ(CacheFolder::isReadableRegularFile(path, cap), c.read.has_value());
        // read() needs both readable bytes and valid JSON. Among the cases above, "{}" and the
        // linked file parse; the empty file and the 1000 letters are read but do not.
        const bool json = c.read && !QJsonDocument::fromJson(*c.read).isNull();
        EXPECT_EQ(CacheFolder::read(path, cap).has_value(), json);
        EXPECT_FALSE(watch.readerCaught()) << "opened the pipe";
    }
}

TEST(CacheFolderWrite, ReplacesTheEntryItselfNeverWhatItLeadsTo)
{
    Folders f;
    const QByteArray precious = "the user's own file";
    FileBytes::write(f.out("precious.txt"), precious);
    struct Case {
        const char* name;
        // Puts the starting entry at the path. False means that the setup failed, and the test
        // stops there.
        std::function<bool(const QString&)> make;
    };
    const Case cases[] = {
        {"nothing", [](const QString&) { return true; }},
        {"an older file",
         [](const QString& p) {
             FileBytes::write(p, "old");
             return true;
         }},
        {"a link out of the folder",
         [&](const QString& p) { return OddFiles::makeLink(p, f.out("precious.txt")); }},
        {"a link to a file that does not exist yet",
         [&](const QString& p) { return OddFiles::makeLink(p, f.out("planted.json")); }},
        {"a link to a device",
         [&](const QString& p) {
             return OddFiles::makeLink(p, OddFiles::deviceToWriteThrough(f.outside.path()));
         }},
        {"a named pipe", [](const QString& p) { return OddFiles::makePipe(p); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = f.in(QStringLiteral("write%1.json").arg(++n));
        ASSERT_TRUE(c.make(path));
        const PipeWatch watch({path});
        EXPECT_TRUE(CacheFolder::write(path, QJsonDocument(QJsonObject{{"n", n}})));
        // A write through a link would leave the link standing here, so a plain file at the path
        // means that the entry itself was replaced.
        EXPECT_TRUE(OddFiles::isPlainFile(path));
        // The document is written in compact form: the third case holds exactly {"n":3}.
        EXPECT_EQ(FileBytes::read(path), QStringLiteral(R"({"n":%1})").arg(n).toUtf8());
        EXPECT_FALSE(watch.readerCaught());
    }
    // Nothing outside changed or appeared, and no temporary file stayed behind.
    EXPECT_EQ(FileBytes::read(f.out("precious.txt")), precious);
    const QString device = OddFiles::deviceToWriteThrough(f.outside.path());
    EXPECT_TRUE(OddFiles::isCharacterDevice(device) || OddFiles::isPipe(device));
    QStringList expected{"precious.txt"};
    // The device may be a node in the outside folder or one elsewhere, so the expected listing
    // follows its path. "device" sorts before "precious.txt", hence the prepend.
    if (device.startsWith(f.outside.path()))
        expected.prepend("device");
    // This also shows that planted.json was not created through the dangling link.
    EXPECT_EQ(entries(f.outside.path()), expected);
    // One entry for each of the six cases; a stray temporary file would make it seven.
    EXPECT_EQ(entries(f.inside.path()).size(), n);

    // A folder in the way is left alone, and so is the older file when writing fails.
    const QString folder = f.in("folder.json");
    // The inner folder makes the obstacle non-empty, so clearing it out of the way would be
    // noticed.
    ASSERT_TRUE(QDir().mkpath(folder + "/inner"));
    EXPECT_FALSE(CacheFolder::write(folder, QJsonDocument(QJsonObject{{"n", 0}})));
    EXPECT_TRUE(QFileInfo(folder + "/inner").isDir());
    // The parent folder is missing. The write reports failure and does not create it, as the count
    // below confirms: the n files plus folder.json.
    EXPECT_FALSE(CacheFolder::writeBytes(f.in("no-such-folder/x.json"), "{}"));
    EXPECT_EQ(entries(f.inside.path()).size(), n + 1);
}

TEST(SettingsFile, OnlyAPlainFileIsHandedToQSettings)
{
    Folders f;
    const QByteArray settings = "[General]\nwidgetPinned=true\n";
    FileBytes::write(f.out("linked.conf"), settings);
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        bool replaced;    // a new plain file stands there afterwards
        QByteArray bytes; // what the plain file then holds
    };
    // One byte above the limit, the smallest size that counts as too large.
    const QByteArray big(SettingsFile::maxBytes + 1, '#');
    const Case cases[] = {
        {"a plain file",
         [&](const QString& p) {
             FileBytes::write(p, settings);
             return true;
         },
         false, settings},
        {"a named pipe", [](const QString& p) { return OddFiles::makePipe(p); }, true, ""},
        {"a link to a device",
         [&](const QString& p) {
             return OddFiles::makeLink(p, OddFiles::deviceToWriteThrough(f.outside.path()));
         },
         true, ""},
        // What the link led to is kept, in a file of our own.
        {"a link out of the folder",
         [&](const QString& p) { return OddFiles::makeLink(p, f.out("linked.conf")); }, true, settings},
        {"a file far too large",
         [&](const QString& p) {
             FileBytes::write(p, big);
             return true;
         },
         true, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name is the same in all cases, so a numbered folder keeps them apart.
        const QString path = f.in(QStringLiteral("s%1/Scorelark.conf").arg(++n));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        ASSERT_TRUE(c.make(path));
        // Taken before prepare(), so that a replacement can be told from a file left alone even
        // where the bytes are equal: the plain file and the linked one end up with the same text,
        // but just the link's entry gets a new inode.
        const ino_t before = inode(path);
        const PipeWatch watch({path});
        SettingsFile::prepare(path);
        EXPECT_TRUE(OddFiles::isPlainFile(path));
        EXPECT_EQ(inode(path) != before, c.replaced);
        EXPECT_EQ(FileBytes::read(path), c.bytes);
        EXPECT_FALSE(watch.readerCaught());
    }
    // The link's target was copied, not moved or rewritten.
    EXPECT_EQ(FileBytes::read(f.out("linked.conf")), settings);

    // A lock file that is no file is cleared away, since QSettings reads that too.
    const QString path = f.in("lock/Scorelark.conf");
    // The lock file is the one odd entry here. The settings file does not exist, so prepare() has
    // to deal with the lock even when there is nothing else to do.
    ASSERT_TRUE(OddFiles::makePipe(path + ".lock"));
    SettingsFile::prepare(path);
    EXPECT_FALSE(QFileInfo::exists(path + ".lock"));
    EXPECT_FALSE(QFileInfo::exists(path)); // nothing was there: QSettings makes it when it writes
}

TEST(SettingsFile, OpensTheFileQSettingsWouldUse)
{
    QTemporaryDir config;
    // Has to be in place before path() is asked, so that the test works in the temporary folder
    // and not in the user's configuration. Declared after config, it is destroyed before the
    // folder is removed.
    const EnvironmentOverride home("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_EQ(SettingsFile::path(), config.path() + "/Scorelark/Scorelark.conf");
    // With a pipe where the settings belong, handing the path straight to QSettings could hang, so
    // open() has to replace it first.
    ASSERT_TRUE(OddFiles::makePipe(SettingsFile::path()));
    const PipeWatch watch({SettingsFile::path()});
    const auto settings = SettingsFile::open();
    EXPECT_EQ(settings->fileName(), SettingsFile::path());
    // The pipe gave way to a file without settings, so the key is absent until it is set below.
    EXPECT_FALSE(settings->contains("widgetPinned"));
    settings->setValue("widgetPinned", true);
    // sync() writes the value now. Without it QSettings may hold it back, and the checks on the
    // file would run too early.
    settings->sync();
    EXPECT_EQ(settings->status(), QSettings::NoError);
    EXPECT_TRUE(OddFiles::isPlainFile(SettingsFile::path()));
    EXPECT_TRUE(FileBytes::read(SettingsFile::path()).contains("widgetPinned=true"));
    EXPECT_FALSE(watch.readerCaught());
}
