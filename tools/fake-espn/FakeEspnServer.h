#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <map>
#include <memory>
#include <utility>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 that stands in for both ESPN services (site API and core
// API) in tests and when the widget is run by hand. It lives on the thread that created it and
// never blocks, so tests can run it on the main thread together with the client code.
//
// Connections are persistent (keep-alive); each connection answers its requests in order, and
// bodies are framed with Content-Length. Every request is recorded with the headers exactly as
// they arrived.
//
// The widget's transport opens at most 6 HTTP/1.1 connections per host and port at once and queues
// the rest on its side: a client that starts 8 requests at once is seen here as 6 open requests,
// then the other 2 as connections free up. Tests that need to see more in flight count at the
// client side.
//
// HTTP clients (Qt's and curl alike) resend a request once when a kept-alive connection closes
// before any byte of the answer arrived, so a `reset` response may be seen twice for one client
// request.
class FakeEspnServer : public QObject {
    Q_OBJECT
public:
    using Header = std::pair<QByteArray, QByteArray>;

    enum class Outcome {
        Open,         // not answered yet (held, delayed or stalled)
        Answered,     // the whole response was written
        Reset,        // the server aborted the connection instead of answering
        Cut,          // the server closed the connection before the announced body was sent
        ClientClosed, // the client went away before the answer was written
    };

    struct Request {
        qint64 id = 0;         // arrival order, from 1
        qint64 connection = 0; // the connection it came on, numbered from 1 in accept order
        QByteArray method;
        QString path;                             // percent-decoded, without the query
        QByteArray target;                        // the request target exactly as sent
        QList<std::pair<QString, QString>> query; // decoded items, in order
        QList<Header> headers;                    // names and values as received, in order
        QByteArray body;
        qint64 arrivedMs = 0;   // since the server started
        qint64 finishedMs = -1; // since the server started; -1 while open
        Outcome outcome = Outcome::Open;
        int status = 0; // status of the answer; 0 when none was written

        // First value of a query item; a null text when the item is missing.
        QString queryValue(const QString& name) const;
        bool hasQueryItem(const QString& name) const;
        // First value of a header, the name compared without letter case; null when missing.
        QByteArray header(const QByteArray& name) const;
        QList<QByteArray> headerNames() const;
    };

    struct Response {
        int status = 200; // any code; 1xx, 204 and 304 are sent without a body
        QByteArray body;  // plain bytes, JSON or not
        QByteArray contentType = "application/json";
        QList<Header> headers; // extra headers
        QList<int> interim;    // interim heads (1xx) sent, in order, before the answer
        int delayMs = 0;       // real timer; for benchmarks and runs by hand, not for ordinary tests
        bool hold = false;     // wait for releaseHeld() or releaseOne(path); the delay counts from then
        bool reset = false;    // abort the connection instead of answering
        bool stall = false;    // never answer (the client's time-out ends the request)
        // Send the head at once, then one byte of the body every trickleMs (real timer; the
        // tests use short intervals): each byte restarts a client's idle time-out.
        int trickleMs = 0;
        // Announce the whole body but send only this many bytes of it, then close the
        // connection; -1 sends it all.
        qsizetype cutAfter = -1;

        static Response json(const QByteArray& body, int status = 200);
        static Response withStatus(int status, const QByteArray& body = {});
        static Response held(const QByteArray& body, int status = 200);
        static Response resetConnection();
        static Response stalled();
        static Response trickled(const QByteArray& body, int intervalMs);
        static Response cut(const QByteArray& body, qsizetype sentBytes);
    };

    using Handler = std::function<Response(const Request&)>;

    // Listens on 127.0.0.1 at once; port 0 takes a free port.
    explicit FakeEspnServer(quint16 port = 0, QObject* parent = nullptr);
    ~FakeEspnServer() override;

    bool isListening() const;
    QString errorString() const;
    quint16 port() const;
    // "http://127.0.0.1:PORT", the base address of both services.
    QUrl baseUrl() const;

    // Routes by exact path; the query is ignored, unless the route's path carries one
    // ("/a/scoreboard?dates=202603&limit=300"): then the request needs exactly those query items,
    // in any order. Routes with a query win over routes without. A new route replaces an older one
    // for the same path and query.
    void route(const QString& path, const Response& response);
    void route(const QString& path, Handler handler);
    // The file is read when a request arrives; a file that cannot be read answers 500.
    void routeFile(const QString& path, const QString& filePath, int status = 200);
    // Answers the responses in turn; the last one repeats.
    void routeSequence(const QString& path, const QList<Response>& responses);
    void removeRoute(const QString& path);
    // Answers requests that match no route; without it they get 404.
    void setFallback(Handler handler);

    // Sends every held response, in arrival order; returns how many.
    int releaseHeld();
    // Sends the oldest held response of a request to this path; false when none is held.
    bool releaseOne(const QString& path);
    int heldCount() const;

    // Requests arrived and not yet finished (answered, reset or dropped by the client).
    int openNow() const;
    // The highest openNow() since start or since resetStats().
    int peakOpen() const;
    // Clears the request log and sets the peak to the requests open now.
    void resetStats();

    // The log, in arrival order (copies; open requests show their state at the time of the call).
    QList<Request> requests() const;
    QList<Request> requests(const QString& path) const;
    // Off: requests are not kept in the log (a long run by hand); signals still fire.
    void setRecording(bool on);
    // Milliseconds since the server started, the clock of arrivedMs and finishedMs.
    qint64 elapsedMs() const;

signals:
    void requestArrived(const FakeEspnServer::Request& request);
    void requestFinished(const FakeEspnServer::Request& request);

private:
    struct Connection;
    struct Route {
        QList<std::pair<QString, QString>> query; // sorted; empty: any query
        bool matchQuery = false;
        Handler handler;
    };
    struct Held {
        QTcpSocket* socket;
        qint64 requestId;
        Response response;
        QString path;
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void onDisconnected(QTcpSocket* socket);
    void parseNext(Connection& connection);
    void dispatch(Connection& connection);
    Response answerFor(const Request& request) const;
    void proceed(QTcpSocket* socket, qint64 requestId, const Response& response);
    void send(Connection& connection, const Response& response);
    void sendRaw(Connection& connection, int status, const QByteArray& body, bool close);
    void trickle(QTcpSocket* socket, qint64 requestId, QByteArray rest, int intervalMs, int status);
    void abortConnection(Connection& connection);
    void finish(Connection& connection, Outcome outcome, int status);
    Connection* live(QTcpSocket* socket, qint64 requestId);
    void addRoute(const QString& path, Handler handler);

    QTcpServer* m_server;
    QElapsedTimer m_clock;
    std::map<QTcpSocket*, std::unique_ptr<Connection>> m_connections;
    std::map<QString, QList<Route>> m_routes;
    Handler m_fallback;
    QList<Held> m_held;
    QList<std::shared_ptr<Request>> m_log;
    qint64 m_nextId = 1;
    qint64 m_nextConnection = 1;
    int m_open = 0;
    int m_peak = 0;
    bool m_recording = true;
    bool m_closing = false;
};

Q_DECLARE_METATYPE(FakeEspnServer::Request)
