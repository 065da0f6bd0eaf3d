/*
 * Runs a small HTTP server on the local host that answers from registered routes. onReadyRead()
 * fills a connection's buffer, parseNext() takes one complete request off it, dispatch() gets a
 * response from answerFor(), and proceed() applies holds, delays and resets before send() writes.
 * A connection answers one request at a time; later ones wait in the buffer until finish() has
 * ended the current one. Steps that run later refer to a request by socket and id and look it up
 * through live(), because the client may have gone by then.
 */
#include "FakeEspnServer.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <algorithm>
#include <sys/socket.h>

namespace {

// Applied while the blank line that ends the head has not arrived: with more than 65536 bytes
// waiting, the request is refused with 431.
constexpr qsizetype maxHeadBytes = 64 * 1024;

QByteArray reasonPhrase(int status)
{
    static const std::map<int, const char*> phrases = {
        {100, "Continue"},
        {101, "Switching Protocols"},
        {102, "Processing"},
        {103, "Early Hints"},
        {200, "OK"},
        {201, "Created"},
        {202, "Accepted"},
        {204, "No Content"},
        {206, "Partial Content"},
        {301, "Moved Permanently"},
        {302, "Found"},
        {303, "See Other"},
        {304, "Not Modified"},
        {307, "Temporary Redirect"},
        {308, "Permanent Redirect"},
        {400, "Bad Request"},
        {401, "Unauthorized"},
        {403, "Forbidden"},
        {404, "Not Found"},
        {407, "Proxy Authentication Required"},
        {408, "Request Timeout"},
        {429, "Too Many Requests"},
        {431, "Request Header Fields Too Large"},
        {500, "Internal Server Error"},
        {501, "Not Implemented"},
        {502, "Bad Gateway"},
        {503, "Service Unavailable"},
        {504, "Gateway Timeout"},
    };
    const auto found = phrases.find(status);
    // An unlisted status still gets a phrase, so the status line keeps its three parts.
    return found == phrases.end() ? QByteArray("Status") : QByteArray(found->second);
}

// Statuses whose responses never carry a body; a client would read one as the next response.
bool hasNoBody(int status)
{
    return (status >= 100 && status < 200) || status == 204 || status == 304;
}

// Makes the comparison of queries independent of order: "a=1&b=2" and "b=2&a=1" give the same
// list. Repeated items stay, so "a=1&a=1" is not the same as "a=1".
QList<std::pair<QString, QString>> sortedItems(QList<std::pair<QString, QString>> items)
{
    std::sort(items.begin(), items.end());
    return items;
}

QList<std::pair<QString, QString>> decodeQuery(const QByteArray& raw)
{
    QList<std::pair<QString, QString>> items;
    if (raw.isEmpty())
        return items;
    const QUrlQuery query(QString::fromUtf8(raw));
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded))
        items.append({name, value});
    return items;
}

std::pair<QString, QByteArray> splitRoute(const QString& route)
{
    const qsizetype mark = route.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return {route, {}};
    return {route.left(mark), route.mid(mark + 1).toUtf8()};
}

} // namespace

// The state of one client socket. While current is set, further bytes just collect in buffer.
// flushing is set when the last of an answer is written, and from then on live() refuses the
// request, so it cannot be answered twice.
struct FakeEspnServer::Connection {
    QTcpSocket* socket = nullptr;
    qint64 number = 0;
    QByteArray buffer;
    std::shared_ptr<Request> current; // the request being answered; null when idle
    bool closeAfter = false;          // the client asked for it, or spoke HTTP/1.0
    bool flushing = false;            // the answer is written, waiting for the socket to send it
    // Kept for finish(), which runs after the bytes have left and no longer has the response at
    // hand.
    int flushingStatus = 0;
};

QString FakeEspnServer::Request::queryValue(const QString& name) const
{
    // The first of several equal names wins. A null string means that the item is absent, so an
    // item with an empty value is returned as empty but not null.
    for (const auto& [key, value] : query) {
        if (key == name)
            return value.isNull() ? QStringLiteral("") : value;
    }
    return {};
}

bool FakeEspnServer::Request::hasQueryItem(const QString& name) const
{
    return std::any_of(query.begin(), query.end(), [&](const auto& item) { return item.first == name; });
}

QByteArray FakeEspnServer::Request::header(const QByteArray& name) const
{
    // Keeps the same difference between null and empty as queryValue(); parseNext() relies on null
    // to tell that a header was not sent.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QByteArray("") : value;
    }
    return {};
}

QList<QByteArray> FakeEspnServer::Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& header : headers)
        names.append(header.first);
    return names;
}

FakeEspnServer::Response FakeEspnServer::Response::json(const QByteArray& body, int status)
{
    Response response;
    response.status = status;
    response.body = body;
    return response;
}

FakeEspnServer::Response FakeEspnServer::Response::withStatus(int status, const QByteArray& body)
{
    return json(body, status);
}

// The answer waits in m_held until releaseHeld() or releaseOne() picks it, or until its request
// ends.
FakeEspnServer::Response FakeEspnServer::Response::held(const QByteArray& body, int status)
{
    Response response = json(body, status);
    response.hold = true;
    return response;
}

FakeEspnServer::Response FakeEspnServer::Response::resetConnection()
{
    Response response;
    response.reset = true;
    return response;
}

// Nothing is written for such a response, so its request stays open and its connection takes no
// other one until it closes.
FakeEspnServer::Response FakeEspnServer::Response::stalled()
{
    Response response;
    response.stall = true;
    return response;
}

FakeEspnServer::Response FakeEspnServer::Response::trickled(const QByteArray& body, int intervalMs)
{
    Response response = json(body);
    // At least 1 ms, because send() reads 0 as "do not trickle".
    response.trickleMs = std::max(1, intervalMs);
    return response;
}

FakeEspnServer::Response FakeEspnServer::Response::cut(const QByteArray& body, qsizetype sentBytes)
{
    Response response = json(body);
    // Kept at 0 or above, because send() reads a negative value as "no cut". The head still
    // announces the full length: 10 bytes cut after 4 send Content-Length 10 and 4 bytes.
    response.cutAfter = std::clamp<qsizetype>(sentBytes, 0, body.size());
    return response;
}

FakeEspnServer::FakeEspnServer(quint16 port, QObject* parent)
    : QObject(parent), m_server(new QTcpServer(this))
{
    // The zero point for arrivedMs, finishedMs and elapsedMs().
    m_clock.start();
    connect(m_server, &QTcpServer::newConnection, this, &FakeEspnServer::onNewConnection);
    // Port 0 lets the system choose a free port, which port() then reports. A failure to listen
    // shows in isListening() and errorString().
    m_server->listen(QHostAddress::LocalHost, port);
}

FakeEspnServer::~FakeEspnServer()
{
    // Keeps finish() from emitting signals while the object is being destroyed.
    m_closing = true;
    for (auto& [socket, connection] : m_connections) {
        // Disconnected before the abort, so that closing the socket does not call back into this
        // object.
        socket->disconnect(this);
        socket->abort();
        // Deleting the socket also cancels its delayed and trickled answers, as their timers use
        // it as context.
        delete socket;
    }
    m_connections.clear();
}

bool FakeEspnServer::isListening() const
{
    return m_server->isListening();
}

QString FakeEspnServer::errorString() const
{
    return m_server->errorString();
}

quint16 FakeEspnServer::port() const
{
    return m_server->serverPort();
}

QUrl FakeEspnServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port()));
}

void FakeEspnServer::addRoute(const QString& path, Handler handler)
{
    const auto [bare, rawQuery] = splitRoute(path);
    Route route;
    // A bare "?" counts too: "/x?" matches requests without query items, while "/x" matches
    // whatever the query is.
    route.matchQuery = path.contains(QLatin1Char('?'));
    route.query = sortedItems(decodeQuery(rawQuery));
    route.handler = std::move(handler);
    QList<Route>& routes = m_routes[bare];
    // A route for the same path and the same query rule is replaced. Routes on this path with
    // another query stay.
    routes.removeIf(
        [&](const Route& old) { return old.matchQuery == route.matchQuery && old.query == route.query; });
    routes.append(std::move(route));
}

void FakeEspnServer::route(const QString& path, const Response& response)
{
    addRoute(path, [response](const Request&) { return response; });
}

void FakeEspnServer::route(const QString& path, Handler handler)
{
    addRoute(path, std::move(handler));
}

void FakeEspnServer::routeFile(const QString& path, const QString& filePath, int status)
{
    addRoute(path, [filePath, status](const Request&) {
        // Read anew for each request, so a change to the file shows in the next answer.
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            Response failure = Response::withStatus(500, "fake server: cannot read " + filePath.toUtf8());
            failure.contentType = "text/plain";
            return failure;
        }
        return Response::json(file.readAll(), status);
    });
}

void FakeEspnServer::routeSequence(const QString& path, const QList<Response>& responses)
{
    // Shared, because a lambda cannot change a plain captured copy, and copies of the handler go
    // on counting together.
    auto next = std::make_shared<qsizetype>(0);
    addRoute(path, [responses, next](const Request&) {
        if (responses.isEmpty())
            return Response::withStatus(500, "fake server: empty sequence");
        // The last response repeats: with A and B the requests get A, B, B and so on.
        const Response& response = responses.at(std::min(*next, responses.size() - 1));
        ++*next;
        return response;
    });
}

void FakeEspnServer::removeRoute(const QString& path)
{
    const auto [bare, rawQuery] = splitRoute(path);
    const auto found = m_routes.find(bare);
    if (found == m_routes.end())
        return;
    const bool matchQuery = path.contains(QLatin1Char('?'));
    const auto query = sortedItems(decodeQuery(rawQuery));
    // The query was decoded and sorted as in addRoute(), so its order does not matter here. If the
    // list ends up empty, answerFor() goes on to the fallback.
    found->second.removeIf(
        [&](const Route& old) { return old.matchQuery == matchQuery && old.query == query; });
}

void FakeEspnServer::setFallback(Handler handler)
{
    m_fallback = std::move(handler);
}

int FakeEspnServer::releaseHeld()
{
    int released = 0;
    // Each entry is taken out before it is answered, since proceed() can lead to finish(), which
    // removes entries from m_held itself. Testing for an empty list instead of iterating stays
    // right when that happens.
    while (!m_held.isEmpty()) {
        const Held held = m_held.takeFirst();
        proceed(held.socket, held.requestId, held.response);
        ++released;
    }
    return released;
}

bool FakeEspnServer::releaseOne(const QString& path)
{
    // The list is in order of arrival, so the request that has waited longest on this path goes
    // first. The path is the decoded one without its query.
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (m_held.at(i).path == path) {
            const Held held = m_held.takeAt(i);
            proceed(held.socket, held.requestId, held.response);
            return true;
        }
    }
    return false;
}

int FakeEspnServer::heldCount() const
{
    return static_cast<int>(m_held.size());
}

int FakeEspnServer::openNow() const
{
    return m_open;
}

int FakeEspnServer::peakOpen() const
{
    return m_peak;
}

void FakeEspnServer::resetStats()
{
    m_log.clear();
    // Requests still open go on counting, so the peak restarts from their number and not from 0.
    m_peak = m_open;
}

QList<FakeEspnServer::Request> FakeEspnServer::requests() const
{
    // Copies, so the caller's list does not change when finish() later fills in the outcome of an
    // open request.
    QList<Request> copies;
    copies.reserve(m_log.size());
    for (const auto& request : m_log)
        copies.append(*request);
    return copies;
}

QList<FakeEspnServer::Request> FakeEspnServer::requests(const QString& path) const
{
    QList<Request> copies;
    for (const auto& request : m_log) {
        if (request->path == path)
            copies.append(*request);
    }
    return copies;
}

void FakeEspnServer::setRecording(bool on)
{
    // Affects the log alone: with recording off, requests are still answered, counted and
    // signalled.
    m_recording = on;
}

qint64 FakeEspnServer::elapsedMs() const
{
    return m_clock.elapsed();
}

void FakeEspnServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto connection = std::make_unique<Connection>();
        connection->socket = socket;
        connection->number = m_nextConnection++;
        m_connections[socket] = std::move(connection);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // Emitted for each portion sent. The answer is complete once flushing is set and nothing
        // is left to write; the earlier bytes of a trickled body arrive here with flushing unset
        // and end nothing.
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            const auto found = m_connections.find(socket);
            if (found == m_connections.end())
                return;
            Connection& connection = *found->second;
            if (!connection.flushing || socket->bytesToWrite() > 0)
                return;
            connection.flushing = false;
            // Has to come before parseNext(), which returns at once while a request is current.
            finish(connection, Outcome::Answered, connection.flushingStatus);
            if (connection.closeAfter)
                socket->disconnectFromHost();
            else
                parseNext(connection);
        });
        // Queued: an abort or close inside a handler must not free the connection under it.
        connect(
            socket, &QTcpSocket::disconnected, this, [this, socket] { onDisconnected(socket); },
            Qt::QueuedConnection);
        // Bytes that arrived before readyRead was connected might bring no further signal.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void FakeEspnServer::onReadyRead(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    connection.buffer.append(socket->readAll());
    // During an answer the bytes just wait in the buffer; the bytesWritten handler parses them
    // afterwards.
    if (!connection.current)
        parseNext(connection);
}

void FakeEspnServer::onDisconnected(QTcpSocket* socket)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return;
    Connection& connection = *found->second;
    // The client left before its answer was complete. After a cut or a reset current is already
    // empty, so the outcome recorded then is not overwritten.
    if (connection.current)
        finish(connection, Outcome::ClientClosed, 0);
    m_connections.erase(found);
    socket->deleteLater();
}

// Takes at most one request off the buffer. While head or body is incomplete it returns without
// removing any of the request, and the next onReadyRead() starts again from the head.
void FakeEspnServer::parseNext(Connection& connection)
{
    if (connection.current || connection.socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray& buffer = connection.buffer;
    // Tolerate stray line breaks between requests.
    while (buffer.startsWith("\r\n"))
        buffer.remove(0, 2);
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0) {
        if (buffer.size() > maxHeadBytes)
            sendRaw(connection, 431, {}, true);
        return;
    }
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(2).startsWith("HTTP/")) {
        sendRaw(connection, 400, {}, true);
        return;
    }

    auto request = std::make_shared<Request>();
    request->method = requestLine.at(0);
    request->target = requestLine.at(1);
    QByteArray rawPath = request->target;
    QByteArray rawQuery;
    if (!rawPath.startsWith('/')) {
        // Absolute form, as sent to proxies.
        const QUrl url = QUrl::fromEncoded(rawPath);
        rawPath = url.path(QUrl::FullyEncoded).toUtf8();
        rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
    } else if (const qsizetype mark = rawPath.indexOf('?'); mark >= 0) {
        rawQuery = rawPath.mid(mark + 1);
        rawPath.truncate(mark);
    }
    // Decoded after the query was split off, so an escaped question mark stays in the path:
    // "/a%3Fb?x=1" gives the path "/a?b" and the query x=1.
    request->path = QUrl::fromPercentEncoding(rawPath);
    request->query = decodeQuery(rawQuery);

    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Splitting at '\n' leaves a '\r' on every line but the last, whose line break belongs to
        // the mark that ends the head.
        const QByteArray line = lines.at(i).endsWith('\r') ? lines.at(i).chopped(1) : lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // Refuses a line without a colon as well as one with an empty name.
        if (colon <= 0) {
            sendRaw(connection, 400, {}, true);
            return;
        }
        request->headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }

    // Bodies are read by Content-Length alone. With a transfer coding the end of the request could
    // not be found, so it is refused.
    if (!request->header("Transfer-Encoding").isNull()) {
        sendRaw(connection, 501, {}, true);
        return;
    }
    qsizetype bodyLength = 0;
    if (const QByteArray length = request->header("Content-Length"); !length.isNull()) {
        bool ok = false;
        bodyLength = length.toLongLong(&ok);
        if (!ok || bodyLength < 0) {
            sendRaw(connection, 400, {}, true);
            return;
        }
    }
    // The 4 is the length of the mark between head and body: a head of 100 bytes with
    // Content-Length 20 needs 124 bytes in the buffer.
    const qsizetype total = headEnd + 4 + bodyLength;
    if (buffer.size() < total)
        return; // the body is still on its way
    request->body = buffer.mid(headEnd + 4, bodyLength);
    // What follows belongs to the next request and stays for the next call.
    buffer.remove(0, total);

    const QByteArray connectionHeader = request->header("Connection").toLower();
    connection.closeAfter = connectionHeader.contains("close") ||
                            (requestLine.at(2) == "HTTP/1.0" && !connectionHeader.contains("keep-alive"));

    request->id = m_nextId++;
    request->connection = connection.number;
    request->arrivedMs = m_clock.elapsed();
    // Set before dispatch(), because live() accepts a request only while it is the current one of
    // its connection.
    connection.current = request;
    if (m_recording)
        m_log.append(request);
    m_peak = std::max(m_peak, ++m_open);
    dispatch(connection);
}

void FakeEspnServer::dispatch(Connection& connection)
{
    QTcpSocket* socket = connection.socket;
    const std::shared_ptr<Request> request = connection.current;
    const Response response = answerFor(*request);
    // Filed before the signal, so a slot on requestArrived can release the answer at once. An
    // answer that is not held goes out after the signal.
    if (response.hold && !response.stall)
        m_held.append({socket, request->id, response, request->path});
    emit requestArrived(*request);
    if (!response.hold)
        proceed(socket, request->id, response);
}

// A route whose query matches wins over the plain one, whichever was added first. With "/x?a=1"
// and "/x", a request for "/x?a=1" gets the first and "/x?a=2" the second. The fallback comes
// next, then the 404.
FakeEspnServer::Response FakeEspnServer::answerFor(const Request& request) const
{
    const auto found = m_routes.find(request.path);
    if (found != m_routes.end()) {
        const auto query = sortedItems(request.query);
        const Route* plain = nullptr;
        for (const Route& route : found->second) {
            if (route.matchQuery && route.query == query)
                return route.handler(request);
            if (!route.matchQuery)
                plain = &route;
        }
        if (plain)
            return plain->handler(request);
    }
    if (m_fallback)
        return m_fallback(request);
    return Response::withStatus(404, R"({"code":404,"message":"Not Found"})");
}

// The socket serves just as a key, so a pointer to a deleted one is not followed. The id is
// checked because the connection may have moved on to a later request.
FakeEspnServer::Connection* FakeEspnServer::live(QTcpSocket* socket, qint64 requestId)
{
    const auto found = m_connections.find(socket);
    if (found == m_connections.end())
        return nullptr;
    Connection* connection = found->second.get();
    if (!connection->current || connection->current->id != requestId || connection->flushing)
        return nullptr;
    return connection;
}

// Deals with one wait at a time and calls itself with that wait switched off. A held response with
// delayMs 200 first waits for its release and then another 200 ms. live() is asked again on each
// call.
void FakeEspnServer::proceed(QTcpSocket* socket, qint64 requestId, const Response& response)
{
    Connection* connection = live(socket, requestId);
    if (!connection || response.stall)
        return;
    if (response.hold) {
        Response released = response;
        released.hold = false;
        proceed(socket, requestId, released);
        return;
    }
    if (response.delayMs > 0) {
        Response due = response;
        due.delayMs = 0;
        QTimer::singleShot(response.delayMs, socket,
                           [this, socket, requestId, due] { proceed(socket, requestId, due); });
        return;
    }
    if (response.reset)
        abortConnection(*connection);
    else
        send(*connection, response);
}

void FakeEspnServer::send(Connection& connection, const Response& response)
{
    const bool bodyless = hasNoBody(response.status);
    const bool head = connection.current->method == "HEAD";
    QByteArray out;
    // Each interim status is a complete head of its own, closed by a blank line, ahead of the
    // final one.
    for (const int interim : response.interim)
        out += "HTTP/1.1 " + QByteArray::number(interim) + ' ' + reasonPhrase(interim) +
               "\r\nLink: </logo.png>; rel=preload\r\n\r\n";
    out += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!bodyless) {
        out += "Content-Type: " + response.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    for (const auto& [name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    out += connection.closeAfter ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
    // A HEAD request still gets the type and length of the body it is not sent, while a status
    // without a body gets neither header.
    const bool withBody = !bodyless && !head;
    if (withBody && response.cutAfter >= 0) {
        // The client waits for bytes that never come, until the connection closes.
        out += response.body.left(response.cutAfter);
        connection.socket->write(out);
        // Ended before the socket closes, so the request is recorded as Cut and not as
        // ClientClosed.
        finish(connection, Outcome::Cut, response.status);
        connection.socket->disconnectFromHost();
        return;
    }
    // An empty body takes the ordinary way below, since trickle() needs a last byte with which to
    // end the answer.
    if (withBody && response.trickleMs > 0 && !response.body.isEmpty()) {
        connection.socket->write(out);
        trickle(connection.socket, connection.current->id, response.body, response.trickleMs,
                response.status);
        return;
    }
    if (withBody)
        out += response.body;
    // Both fields are set before the write, as the bytesWritten handler reads them. It then ends
    // the request and closes the connection or parses the next request.
    connection.flushing = true;
    connection.flushingStatus = response.status;
    connection.socket->write(out);
}

void FakeEspnServer::trickle(QTcpSocket* socket, qint64 requestId, QByteArray rest, int intervalMs,
                             int status)
{
    // Sends one byte per interval: "abc" at 50 ms goes out at about 50, 100 and 150 ms. The last
    // byte is written with flushing set, which lets the bytesWritten handler end the request. The
    // socket is the timer's context, so deleting it stops the chain.
    QTimer::singleShot(intervalMs, socket, [this, socket, requestId, rest, intervalMs, status] {
        Connection* connection = live(socket, requestId);
        if (!connection)
            return; // the client went away
        if (rest.size() > 1) {
            socket->write(rest.left(1));
            trickle(socket, requestId, rest.mid(1), intervalMs, status);
            return;
        }
        connection->flushing = true;
        connection->flushingStatus = status;
        socket->write(rest);
    });
}

// Refuses a request before it becomes current, so it gets no log entry, no signal and no place in
// the open count.
void FakeEspnServer::sendRaw(Connection& connection, int status, const QByteArray& body, bool close)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += close ? "Connection: close\r\n\r\n" : "\r\n";
    connection.socket->write(out + body);
    // The end of a refused request is not known, so the bytes behind it cannot be read as a new
    // one.
    connection.buffer.clear();
    if (close)
        connection.socket->disconnectFromHost();
}

void FakeEspnServer::abortConnection(Connection& connection)
{
    QTcpSocket* socket = connection.socket;
    // Linger 0 makes the close send a reset rather than an orderly end of stream.
    const linger noLinger{1, 0};
    ::setsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &noLinger,
                 sizeof noLinger);
    // Comes before the abort, so that the disconnect handler finds no current request and the
    // outcome stays Reset.
    finish(connection, Outcome::Reset, 0);
    socket->abort();
}

// Ends the current request. It is moved out of the connection first, so a second call returns
// early and m_open drops once per request.
void FakeEspnServer::finish(Connection& connection, Outcome outcome, int status)
{
    const std::shared_ptr<Request> request = std::move(connection.current);
    connection.current.reset();
    if (!request)
        return;
    // The log shares this object, so later calls of requests() show the values set here.
    request->finishedMs = m_clock.elapsed();
    request->outcome = outcome;
    request->status = status;
    --m_open;
    // Drops an answer that was still held when the client went away, so heldCount() no longer
    // includes it.
    m_held.removeIf([&](const Held& held) { return held.requestId == request->id; });
    if (!m_closing)
        emit requestFinished(*request);
}
