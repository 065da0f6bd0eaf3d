#pragma once
#include <QString>
#include <QUrl>
#include <functional>

// Opens web pages in the user's browser. Only absolute http and https addresses with a host
// are handed on: an address from the data service never opens a file or starts a program.
namespace UrlOpener {

using Opener = std::function<bool(const QUrl&)>;

// The address as a URL when it may be opened; an empty URL otherwise.
QUrl openableUrl(const QString& address);

// Hands the address to the opener; false when it was refused or the opener failed.
bool open(const QString& address);

// Replaces the opener (tests record instead of starting a browser); an empty function
// restores QDesktopServices::openUrl.
void setOpener(Opener opener);

} // namespace UrlOpener
