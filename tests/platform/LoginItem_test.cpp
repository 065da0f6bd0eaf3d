/*
 * Switches the login item on and off and checks the desktop entry it leaves in the autostart
 * folder. The fixture points HOME and XDG_CONFIG_HOME at temporary folders before each test, so
 * the entry lands there. Tests call toggle() and then look at the disk: lines() and valueOf() pick
 * a key out of the entry, and execArguments() decodes its Exec value by launcher rules, so the
 * result can be compared with the plain path. Since toggle() acts on what is already at the path,
 * each test depends on the state the previous call left.
 */
#include "platform/LoginItem.h"
#include "support/EnvironmentOverride.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace {

// Reads an Exec value back as a launcher does: the key file's escapes first, then the quoting
// of arguments, then the field codes. nullopt for anything a launcher would reject.
std::optional<QStringList> execArguments(const QString& value)
{
    // This pass has to run before the quoting is read, because a backslash is escaped once for
    // each. One backslash in a path stands as four in the file: this pass leaves two, the quoted
    // part below leaves one.
    QString text;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != u'\\') {
            text += value[i];
            continue;
        }
        if (++i == value.size())
            return std::nullopt;
        switch (value[i].unicode()) {
        case 's':
            text += u' ';
            break;
        case 'n':
            text += u'\n';
            break;
        case 't':
            text += u'\t';
            break;
        case 'r':
            text += u'\r';
            break;
        case '\\':
            text += u'\\';
            break;
        // An escaped quote must not appear in the file as \" directly: its backslash needs
        // doubling too, or the value is rejected here.
        default:
            return std::nullopt;
        }
    }
    const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QStringList arguments;
    QString current;
    // Tells an empty argument from none: "" yields one empty argument, while several spaces in a
    // row yield nothing.
    bool inArgument = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u' ') {
            if (inArgument)
                arguments << current;
            current.clear();
            inArgument = false;
        } else if (ch == u'"') {
            inArgument = true;
            // Ends with i on the closing quote, which the outer loop then steps over. Text right
            // after the quote joins the same argument, so "a"b reads as ab. Running out of text
            // means an unclosed quote.
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == u'"')
                    break;
                if (text[i] == u'\\') {
                    // Moves on to the escaped character, which is then appended without the checks
                    // above; that is how an escaped quote does not end the argument.
                    if (++i >= text.size() || !QStringLiteral("\"`$\\").contains(text[i]))
                        return std::nullopt;
                } else if (text[i] == u'`' || text[i] == u'$') {
                    return std::nullopt;
                }
                current += text[i];
            }
        } else if (reserved.contains(ch)) {
            return std::nullopt;
        } else {
            inArgument = true;
            current += ch;
        }
    }
    if (inArgument)
        arguments << current;
    // Only %% is accepted and becomes a single %. A path with /100%/%f/ must therefore arrive as
    // /100%%/%%f/; a bare %f would be a field code and is rejected.
    for (QString& argument : arguments) {
        QString expanded;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            if (argument[i] == u'%') {
                if (++i >= argument.size() || argument[i] != u'%')
                    return std::nullopt;
            }
            expanded += argument[i];
        }
        argument = expanded;
    }
    return arguments;
}

class LoginItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_home.emplace("HOME", home.path().toUtf8());
        m_config.emplace("XDG_CONFIG_HOME", config.path().toUtf8());
    }
    void TearDown() override
    {
        m_config.reset();
        m_home.reset();
    }

    // Spelled out here instead of taken from LoginItem, so that agentPath() is checked against an
    // independent value.
    QString entryPath() const
    {
        return config.path() + QStringLiteral("/autostart/com.vantorel.scorelark.desktop");
    }

    // An executable file at a path below the temporary home.
    QString executableAt(const QString& relative)
    {
        const QString path = home.path() + QLatin1Char('/') + relative;
        // Not ASSERT, which needs a function returning void.
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // The entry's keys, with the group header as the first line.
    static QStringList lines(const QString& path)
    {
        // A file that cannot be opened gives an empty list, so callers check for that before using
        // first().
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    }

    // Matches the key together with its equals sign, so a longer key with the same beginning is
    // passed over. A missing key gives an empty string, which execArguments() turns into an empty
    // list; a comparison with a one-path list still fails.
    static QString valueOf(const QStringList& lines, const QString& key)
    {
        for (const QString& line : lines) {
            if (line.startsWith(key + u'='))
                return line.mid(key.size() + 1);
        }
        return {};
    }

    // Declared before the overrides, so the folders outlive them.
    QTemporaryDir home;
    QTemporaryDir config;

private:
    std::optional<EnvironmentOverride> m_home;
    std::optional<EnvironmentOverride> m_config;
};

TEST_F(LoginItemTest, TogglesBetweenAbsentAndAnEntryForTheRunningProgram)
{
    EXPECT_EQ(LoginItem::agentPath(), entryPath());
    EXPECT_FALSE(LoginItem::isEnabled());
    // With the folder absent, the first toggle has to create it along with the entry.
    ASSERT_FALSE(QFileInfo::exists(config.path() + QStringLiteral("/autostart")));

    LoginItem::toggle();
    ASSERT_TRUE(QFileInfo(entryPath()).isFile());
    EXPECT_TRUE(LoginItem::isEnabled());
    const QStringList entry = lines(entryPath());
    ASSERT_FALSE(entry.isEmpty());
    EXPECT_EQ(entry.first(), QStringLiteral("[Desktop Entry]"));
    EXPECT_EQ(valueOf(entry, QStringLiteral("Type")), QStringLiteral("Application"));
    EXPECT_EQ(valueOf(entry, QStringLiteral("Name")), QStringLiteral("云雀比分"));
    // The whole path must come back as exactly one argument; a rejected value is nullopt and
    // compares unequal.
    EXPECT_EQ(execArguments(valueOf(entry, QStringLiteral("Exec"))),
              QStringList{QCoreApplication::applicationFilePath()});

    LoginItem::toggle();
    EXPECT_FALSE(QFileInfo::exists(entryPath()));
    EXPECT_FALSE(LoginItem::isEnabled());
}

TEST_F(LoginItemTest, ExecCarriesPathsWithReservedCharactersIntact)
{
    // Spaces need quoting; quotes, dollars, backticks and backslashes need escaping inside the
    // quotes as well; percent signs need doubling. $HOME, for one, stands in the file as \\$HOME
    // and must come back unexpanded.
    const QString paths[] = {
        QStringLiteral("opt/my apps/scorelark"),  QStringLiteral("x/\"quoted\"/scorelark"),
        QStringLiteral("x/$HOME/`id`/scorelark"), QStringLiteral("x/back\\slash/scorelark"),
        QStringLiteral("x/100%/%f/scorelark"),    QStringLiteral("x/it's (new) & #1; *?|<>~/scorelark"),
        QStringLiteral("x/比分 目录/scorelark"),
    };
    for (const QString& relative : paths) {
        const QString executable = executableAt(relative);
        LoginItem::toggle(executable);
        ASSERT_TRUE(LoginItem::isEnabled()) << relative.toStdString();
        EXPECT_EQ(execArguments(valueOf(lines(entryPath()), QStringLiteral("Exec"))), QStringList{executable})
            << relative.toStdString();
        // Back to absent, or the next path's toggle would remove this entry instead of writing its
        // own.
        LoginItem::toggle(executable);
        ASSERT_FALSE(LoginItem::isEnabled()) << relative.toStdString();
    }
}

TEST_F(LoginItemTest, WritesNothingForAPathNoExecLineCanCarry)
{
    // A line break would start a key of its own in the entry.
    const QString broken = executableAt(QStringLiteral("x/two\nExec=/bin/sh/scorelark"));
    // The file does exist, so it is the line break that keeps the switch off; the next path is
    // well formed but has no file.
    LoginItem::toggle(broken);
    EXPECT_FALSE(LoginItem::isEnabled());
    LoginItem::toggle(home.path() + QStringLiteral("/missing/scorelark"));
    EXPECT_FALSE(LoginItem::isEnabled());

    // Asked directly, without touching the disk: a relative path and control characters, DEL
    // included, give no entry at all.
    EXPECT_EQ(LoginItem::desktopEntry(QStringLiteral("relative/scorelark")), std::nullopt);
    EXPECT_EQ(LoginItem::desktopEntry(QStringLiteral("/x/tab\there")), std::nullopt);
    EXPECT_EQ(LoginItem::desktopEntry(QStringLiteral("/x/del\x7fhere")), std::nullopt);
}

TEST_F(LoginItemTest, AnythingAlreadyAtThePathIsDeletedUnreadAndNothingIsWritten)
{
    // A valid program, so when nothing is written it is due to what already lies at the path.
    const QString executable = executableAt(QStringLiteral("bin/scorelark"));
    struct Case {
        const char* name;
        std::function<void(const QString&)> place;
    };
    const Case cases[] = {
        {"empty file", [](const QString& path) { QFile(path).open(QIODevice::WriteOnly); }},
        {"foreign entry",
         [](const QString& path) {
             QFile file(path);
             file.open(QIODevice::WriteOnly);
             file.write("[Desktop Entry]\nType=Application\nExec=/usr/bin/other\nHidden=true\n");
         }},
        // Reading a pipe without a writer would block the caller for good.
        {"named pipe",
         [](const QString& path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); }},
        {"dangling link",
         [](const QString& path) { ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/x"), path)); }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(entryPath()).absolutePath()));
        c.place(entryPath());
        // Whatever lies at the path counts as on, even a link to nowhere. This also catches a
        // failed set-up, as an ASSERT inside a case's lambda leaves only the lambda.
        ASSERT_TRUE(LoginItem::isEnabled()) << c.name;
        LoginItem::toggle(executable);
        EXPECT_FALSE(LoginItem::isEnabled()) << c.name;
        // Looks at the link itself; a check that follows links would report a dangling one as
        // absent even if it were still there.
        EXPECT_FALSE(QFileInfo(entryPath()).isSymLink()) << c.name;
    }
}

TEST_F(LoginItemTest, AFolderAtThePathStaysAndKeepsTheSwitchOn)
{
    // The inner folder makes the entry path a directory that is not empty, which a plain remove
    // cannot delete.
    ASSERT_TRUE(QDir().mkpath(entryPath() + QStringLiteral("/inner")));
    LoginItem::toggle(executableAt(QStringLiteral("bin/scorelark")));
    EXPECT_TRUE(QFileInfo(entryPath() + QStringLiteral("/inner")).isDir());
    EXPECT_TRUE(LoginItem::isEnabled());
}

TEST_F(LoginItemTest, UnsetOrRelativeConfigHomeMeansDotConfigInHome)
{
    const QString expected =
        home.path() + QStringLiteral("/.config/autostart/com.vantorel.scorelark.desktop");
    // Replaces the fixture's absolute path; a relative one must be ignored, not resolved against
    // the working directory.
    qputenv("XDG_CONFIG_HOME", "relative/dir");
    EXPECT_EQ(LoginItem::agentPath(), expected);
    LoginItem::toggle(executableAt(QStringLiteral("bin/scorelark")));
    EXPECT_TRUE(QFileInfo(expected).isFile());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("relative/dir")));

    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(LoginItem::agentPath(), expected);
    // Both settings lead to the same path, so the entry written under the relative value still
    // counts without another toggle.
    EXPECT_TRUE(LoginItem::isEnabled());
}

} // namespace
