#include "UrlOpener.h"

#include <QDesktopServices>

namespace UrlOpener {

namespace {
Opener& current()
{
    static Opener opener;
    return opener;
}
} // namespace

QUrl openableUrl(const QString& address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return {};
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    return url;
}

bool open(const QString& address)
{
    const QUrl url = openableUrl(address);
    if (url.isEmpty())
        return false;
    if (current())
        return current()(url);
    return QDesktopServices::openUrl(url);
}

void setOpener(Opener opener)
{
    current() = std::move(opener);
}

} // namespace UrlOpener
