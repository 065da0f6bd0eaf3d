#pragma once
#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

class QThread;

// A host on 127.0.0.1 that holds a client instead of answering it, over plain http or over TLS with
// the test certificate (TestTls). It runs on a thread of its own, so it keeps sending while the
// test's event loop waits, and it writes only as fast as the client reads: its own memory stays
// small, and what grows is the client's.
class HostileServer {
public:
    enum class Answer {
        endlessHead,  // a status line, then header lines without end
        endlessLine,  // a status line, then one header line that never ends
        trickledHead, // a status line, then a short header line every 50 ms, without end
        redirect,     // 301 to `location`
        json,         // an ordinary 200 answer, "{}"
    };

    HostileServer(Answer answer, bool tls, QByteArray location = {});
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    bool isListening() const { return m_port != 0; }
    // "http://127.0.0.1:PORT" + path, or https.
    QString address(const QString& path) const;
    // Requests read so far, and connections the client has not closed yet.
    int requests() const { return m_state->requests; }
    int openNow() const { return m_state->open; }

    struct State {
        std::atomic<int> requests{0};
        std::atomic<int> open{0};
    };

private:
    struct Options {
        Answer answer;
        bool tls;
        QByteArray location;
    };
    class Host;
    Options m_options;
    std::shared_ptr<State> m_state = std::make_shared<State>();
    QThread* m_thread = nullptr;
    Host* m_host = nullptr;
    quint16 m_port = 0;
};
