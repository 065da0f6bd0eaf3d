#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// Launch at login: an XDG autostart entry for this executable that the widget writes or
// deletes on request. It is on exactly when something lies at the entry's path, whatever it
// holds; the file is never read.
namespace LoginItem {

// $XDG_CONFIG_HOME/autostart/com.vantorel.scorelark.desktop, with ~/.config when the variable
// is unset or not absolute. Formed afresh on every call.
QString agentPath();

// The on/off test.
bool isEnabled();

// Off when on (the entry is deleted), else on (an entry for the running executable is written).
// Failures are silent; isEnabled() tells the outcome.
void toggle();
// The same, with the executable to start at login.
void toggle(const QString& executable);

// The desktop entry that starts the executable; nullopt when the path is not absolute or holds
// control characters, which no Exec line can carry safely.
std::optional<QByteArray> desktopEntry(const QString& executable);

// The path as one Exec argument: in double quotes with `"`, `` ` ``, `$` and `\` escaped, then
// every backslash doubled for the key file, and `%` doubled for the field codes.
QString execArgument(const QString& path);

} // namespace LoginItem
