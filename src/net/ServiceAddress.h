#pragma once
#include <QString>

// Where the two ESPN services and the web site live. SCORELARK_SITE_API and
// SCORELARK_CORE_API (scheme://host[:port]) replace the services' built-in
// addresses, so tests and a local mirror can stand in.
namespace ServiceAddress {

QString siteApi(); // scheme and host, no trailing "/"
QString coreApi();
QString webSite();

// True when the text can stand as one plain URL path segment: not empty, not
// "." or "..", and free of "/", "\\", "?", "#", "%", white space and control
// characters. Ids from the service go into paths only after this check.
bool isPathSegment(const QString& text);

} // namespace ServiceAddress
