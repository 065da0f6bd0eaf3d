#pragma once
#include <QStringList>
#include <QUrl>

// The desktop's proxy settings (its manual settings, a PAC file, WPAD), as its proxy library
// (libproxy) reads them for an address: "http://host:port", "socks4://host:port", "direct://", ...
// first the one to use. Qt reads the same library but drops every answer but http and socks5, so
// the answers are asked for here and read by ProxyRule.
//
// The library may fetch a script, run it and look names up: call it on a thread that nothing waits
// for. One thread only.
namespace DesktopProxy {

// Empty when the library cannot be loaded or fails: as without any settings.
QStringList answersFor(const QUrl& url);

} // namespace DesktopProxy
