#include "ESPNClient.h"

#include "ScoreboardPayload.h"
#include "net/Concurrency.h"
#include "net/Http.h"
#include "net/ServiceAddress.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>
#include <QUrlQuery>
#include <chrono>
#include <cmath>

ESPNClient ESPNClient::standard()
{
    return ESPNClient{ServiceAddress::siteApi() + QStringLiteral("/apis/site/v2/sports/soccer"),
                      Http::userAgent()};
}

QCoro::Task<Result<QList<Match>>> ESPNClient::fetch(const QString& leagueID, const QString& dateParam) const
{
    // The task starts at once and may outlive the caller's arguments and this client:
    // everything it needs later is copied before the first suspension.
    const QString league = leagueID;
    // A "/", "?" or "#" in the id would quietly move the request to another resource.
    if (!ServiceAddress::isPathSegment(leagueID))
        co_return FetchError::badURL();
    QUrl url = Http::strictUrl(base + QLatin1Char('/') + leagueID + QStringLiteral("/scoreboard"));
    if (url.isEmpty())
        co_return FetchError::badURL();
    QUrlQuery query;
    query.setQueryItems(
        {{QStringLiteral("dates"), dateParam}, {QStringLiteral("limit"), QStringLiteral("300")}});
    url.setQuery(query);
    if (!url.isValid())
        co_return FetchError::badURL();

    // Named first (coroutine rule 1, net/Concurrency.h).
    const Http::Options options{std::chrono::seconds(120), true, maxBytes};
    Result<QByteArray> body = co_await Http::get(url, options);
    if (!body.ok())
        co_return body.error();
    // Named first (coroutine rule 1, net/Concurrency.h).
    auto decode = [data = std::move(body).value(), league] { return ESPNClient::parse(data, league); };
    co_return co_await Concurrency::offMain(std::move(decode));
}

QCoro::Task<Result<QList<Match>>> ESPNClient::fetchDay(const QString& leagueID, double day) const
{
    const ESPNClient client = *this;
    const QString league = leagueID;
    const QString text = dayText(day);
    if (text.isEmpty())
        co_return FetchError::badURL();
    co_return co_await client.fetch(league, text);
}

Result<QList<Match>> ESPNClient::parse(const QByteArray& data, const QString& leagueID)
{
    // The tree stays alive until the matches are made: freeing it in between costs more
    // than holding it.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return FetchError::badPayload();
    const std::optional<ScoreboardPayload::Scoreboard> board = ScoreboardPayload::decode(document.object());
    if (!board)
        return FetchError::badPayload();
    // Without "events" this is no scoreboard (an error page, a changed service): taking it for
    // an empty month would replace the month's cached matches with nothing.
    if (!board->events)
        return FetchError::badPayload();
    QList<Match> matches;
    matches.reserve(board->events->size());
    for (const ScoreboardPayload::Event& event : *board->events) {
        if (std::optional<Match> match = ScoreboardPayload::makeMatch(event, leagueID))
            matches.append(std::move(*match));
    }
    return matches;
}

QString ESPNClient::dayText(double day)
{
    // Instants outside the calendar's range have no day (and then no request).
    if (!std::isfinite(day) || std::fabs(day) > 1.0e14)
        return {};
    const qint64 seconds = static_cast<qint64>(std::floor(day));
    const QDate date = QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).date();
    if (!date.isValid())
        return {};
    return QString::asprintf("%04d%02d%02d", date.year(), date.month(), date.day());
}
