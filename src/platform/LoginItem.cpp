/*
 * Switches starting at login by the presence of one desktop entry in the user's autostart folder.
 * toggle() removes a file or link found at agentPath(), or else writes the text of desktopEntry(),
 * which quotes the program's path through execArgument(). No state is kept here and toggle()
 * returns no result: isEnabled() looks at the disk each time.
 */
#include "LoginItem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace LoginItem {

namespace {

bool somethingAt(const QString& path)
{
    const QFileInfo info(path);
    // A dangling link counts too, so that it gets removed rather than written through.
    return info.exists() || info.isSymLink();
}

} // namespace

QString agentPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // Relative values are to be ignored; they would land beside the working folder.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/com.vantorel.scorelark.desktop");
}

bool isEnabled()
{
    return somethingAt(agentPath());
}

void toggle()
{
    toggle(QCoreApplication::applicationFilePath());
}

void toggle(const QString& executable)
{
    const QString path = agentPath();
    if (somethingAt(path)) {
        // Removes files and links only; a folder of that name stays, and so does the switch.
        QFile::remove(path);
        return;
    }
    if (executable.isEmpty() || !QFileInfo(executable).isFile())
        return;
    const std::optional<QByteArray> entry = desktopEntry(executable);
    if (!entry)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and renames it on commit(), so a failed write leaves no
    // half-finished entry at the path.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    if (file.write(*entry) != entry->size()) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

std::optional<QByteArray> desktopEntry(const QString& executable)
{
    if (!QDir::isAbsolutePath(executable))
        return std::nullopt;
    for (const QChar ch : executable) {
        // A line break in the path would end the Exec line and start another one, so paths with
        // control characters give no entry.
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7f)
            return std::nullopt;
    }
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=云雀比分\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execArgument(executable));
    return text.toUtf8();
}

QString execArgument(const QString& path)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar ch : path) {
        if (ch == u'"' || ch == u'`' || ch == u'$' || ch == u'\\')
            quoted += u'\\';
        quoted += ch;
    }
    quoted += u'"';
    // Doubled after the quoting, so that the backslashes added there are doubled too: a reader
    // undoes the file's string escapes first and the quoting second. A $ ends up as \\$ and a
    // backslash as four.
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    // A single % would start a field code in Exec, so 50% is written as 50%%.
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return quoted;
}

} // namespace LoginItem
