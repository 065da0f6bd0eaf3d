/*
 * Gives the base addresses that request paths are appended to, reading an override from the
 * environment anew on each call, and checks text before it becomes part of such a path.
 */
#include "ServiceAddress.h"

#include <QUrl>

namespace {

// The override must be exactly scheme://host[:port]; anything else is ignored.
QString fromEnvironment(const char* name, const char* builtIn)
{
    const QString value = qEnvironmentVariable(name);
    if (!value.isEmpty()) {
        const QUrl url(value, QUrl::StrictMode);
        const bool plain =
            url.isValid() &&
            (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) &&
            !url.host().isEmpty() && (url.path().isEmpty() || url.path() == QLatin1String("/")) &&
            !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty();
        if (plain)
            return url.adjusted(QUrl::StripTrailingSlash | QUrl::RemovePath).toString();
    }
    return QString::fromLatin1(builtIn);
}

} // namespace

namespace ServiceAddress {

QString siteApi()
{
    return fromEnvironment("SCORELARK_SITE_API", "https://site.api.espn.com");
}

QString coreApi()
{
    return fromEnvironment("SCORELARK_CORE_API", "https://sports.core.api.espn.com");
}

QString webSite()
{
    // Unlike the two services, this has no environment override.
    return QStringLiteral("https://www.espn.com");
}

bool isPathSegment(const QString& text)
{
    if (text.isEmpty() || text == QLatin1String(".") || text == QLatin1String(".."))
        return false;
    // "%" is refused because it starts an escape: "a%2Fb" could be decoded to "a/b", two segments.
    // Other_Format catches invisible characters such as U+200B.
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('?') ||
            c == QLatin1Char('#') || c == QLatin1Char('%') || c.isSpace() ||
            c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    return true;
}

} // namespace ServiceAddress
