#include "ResponseHead.h"

#include "HttpStatus.h"

#include <QUrl>
#include <utility>

namespace {

// Answers before the answer: every 1xx but 101 Switching Protocols, which nobody asked for. curl
// reads the head that follows.
bool isInterim(int status)
{
    return status >= 100 && status < 200 && status != 101;
}

bool isFollowedRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// "HTTP/1.1 404 Not Found", "HTTP/2 200": the three digits after the first space; 0 otherwise.
int statusOf(QByteArrayView line)
{
    const qsizetype space = line.indexOf(' ');
    if (space < 0 || line.size() < space + 4)
        return 0;
    int status = 0;
    for (qsizetype i = space + 1; i < space + 4; ++i) {
        const char c = line.at(i);
        if (c < '0' || c > '9')
            return 0;
        status = status * 10 + (c - '0');
    }
    return status;
}

bool isLessSafe(const QByteArray& from, const QByteArray& location)
{
    const QUrl origin = QUrl::fromEncoded(from);
    const QUrl target = origin.resolved(QUrl::fromEncoded(location));
    return origin.scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https");
}

} // namespace

bool ResponseHead::take(QByteArrayView line, const std::function<QByteArray()>& answered)
{
    m_bytes += line.size();
    if (m_bytes > kMaxBytes)
        return refuse(tooLargeHead());
    // Only a head's first line is its status line; "HTTP/" later on is a header line of no meaning.
    if (std::exchange(m_atStart, false) && line.startsWith("HTTP/")) {
        m_status = statusOf(line);
        m_location.clear();
        m_length = -1;
        m_encoded = false;
        return true;
    }
    if (line == "\r\n" || line == "\n") {
        m_atStart = true;
        return ended(answered);
    }
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0)
        return true;
    const QByteArray name = line.first(colon).trimmed().toByteArray().toLower();
    const QByteArray value = line.sliced(colon + 1).trimmed().toByteArray();
    if (name == "location") {
        m_location = value;
    } else if (name == "content-encoding") {
        m_encoded = value.toLower() != "identity";
    } else if (name == "content-length") {
        bool ok = false;
        const qint64 length = value.toLongLong(&ok);
        m_length = ok && length >= 0 ? length : -1;
    }
    return true;
}

bool ResponseHead::ended(const std::function<QByteArray()>& answered)
{
    if (isInterim(m_status))
        return true;
    if (isFollowedRedirect(m_status) && !m_location.isEmpty()) {
        if (isLessSafe(answered(), m_location))
            return refuse(
                FetchError::transport(QNetworkReply::InsecureRedirectError,
                                      QStringLiteral("Redirect from https to a less safe address")));
        return true;
    }
    // The proxy asks for the password: curl answers it and reads the next head, or gives up and
    // this is the answer, which its body or its completion then says.
    if (m_status == 407 && m_limits.proxied && m_limits.proxyCredentials)
        return true;
    // The status decides before the body is read.
    if (!HttpStatus::passes(m_status))
        return refuse(refusal(m_status));
    if (announced() > m_limits.maxBytes)
        return refuse(FetchError::tooLarge());
    m_passed = true;
    return true;
}

bool ResponseHead::takeBody()
{
    return m_passed || refuse(refusal(m_status));
}

std::optional<FetchError> ResponseHead::judgeCompleted(int status) const
{
    if (HttpStatus::passes(status))
        return std::nullopt;
    return refusal(status);
}

bool ResponseHead::refuse(FetchError error)
{
    m_error = std::move(error);
    return false;
}

FetchError ResponseHead::refusal(int status) const
{
    if (status == 407 && m_limits.proxied)
        return proxyRefused();
    return FetchError::http(status);
}

FetchError ResponseHead::tooLargeHead()
{
    return FetchError::transport(QNetworkReply::ProtocolFailure, QStringLiteral("Response head too large"));
}

FetchError ResponseHead::proxyRefused()
{
    return FetchError::transport(QNetworkReply::ProxyAuthenticationRequiredError,
                                 QStringLiteral("Proxy authentication required"));
}
