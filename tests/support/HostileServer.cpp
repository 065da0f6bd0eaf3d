#include "HostileServer.h"

#include "TestTls.h"

#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <sys/socket.h>

namespace {
// What the host keeps queued for a client at most; it writes more only as the client reads.
constexpr qint64 kQueued = 256 * 1024;
} // namespace

class HostileServer::Host : public QTcpServer {
public:
    Host(Options options, std::shared_ptr<State> state)
        : m_options(std::move(options)), m_state(std::move(state))
    {
    }

    // Resets, not closes, every connection: the client drops what it has not read instead of
    // working through it. On the host's thread.
    void shutDown()
    {
        for (QTcpSocket* socket : findChildren<QTcpSocket*>(Qt::FindDirectChildrenOnly)) {
            const linger reset{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            socket->disconnect(this);
            socket->abort();
            delete socket;
        }
        close();
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket* socket = m_options.tls ? new QSslSocket(this) : new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        ++m_state->open;
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { closed(socket); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
            if (socket->state() != QAbstractSocket::ConnectedState)
                closed(socket);
        });
        connect(socket, &QIODevice::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QIODevice::bytesWritten, this, [this, socket] { keepFull(socket); });
        if (auto* secure = qobject_cast<QSslSocket*>(socket)) {
            connect(secure, &QSslSocket::encryptedBytesWritten, this, [this, socket] { keepFull(socket); });
            secure->setSslConfiguration(TestTls::serverConfiguration());
            secure->startServerEncryption();
        }
    }

private:
    void closed(QTcpSocket* socket)
    {
        if (socket->property("closed").toBool())
            return;
        socket->setProperty("closed", true);
        --m_state->open;
        socket->deleteLater();
    }

    void read(QTcpSocket* socket)
    {
        QByteArray seen = socket->property("seen").toByteArray() + socket->readAll();
        socket->setProperty("seen", seen);
        if (socket->property("answering").toBool() || !seen.contains("\r\n\r\n"))
            return;
        socket->setProperty("answering", true);
        ++m_state->requests;
        answer(socket);
    }

    void answer(QTcpSocket* socket)
    {
        switch (m_options.answer) {
        case Answer::endlessHead:
            socket->write("HTTP/1.1 200 OK\r\n");
            keepFull(socket);
            break;
        case Answer::endlessLine:
            socket->write("HTTP/1.1 200 OK\r\nX-Long: ");
            keepFull(socket);
            break;
        case Answer::trickledHead: {
            socket->write("HTTP/1.1 200 OK\r\n");
            auto* timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, [socket] { socket->write("X-Slow: a\r\n"); });
            timer->start(50);
            break;
        }
        case Answer::redirect:
            socket->write("HTTP/1.1 301 Moved Permanently\r\nLocation: " + m_options.location +
                          "\r\nContent-Length: 0\r\n\r\n");
            answered(socket);
            break;
        case Answer::json:
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}");
            answered(socket);
            break;
        }
    }

    // A whole answer: the connection may carry the next request.
    static void answered(QTcpSocket* socket)
    {
        socket->setProperty("seen", QByteArray());
        socket->setProperty("answering", false);
    }

    void keepFull(QTcpSocket* socket)
    {
        static const QByteArray lines =
            QByteArray("X-Padding: ").append(100, 'a').append("\r\n").repeated(600);
        static const QByteArray letters(64 * 1024, 'a');
        const bool endless =
            m_options.answer == Answer::endlessHead || m_options.answer == Answer::endlessLine;
        if (!endless || !socket->property("answering").toBool() || socket->property("closed").toBool())
            return;
        const QByteArray& more = m_options.answer == Answer::endlessHead ? lines : letters;
        while (socket->state() == QAbstractSocket::ConnectedState && queued(socket) < kQueued)
            socket->write(more);
    }

    // A TLS socket encrypts what it is given at once and holds it apart.
    static qint64 queued(QTcpSocket* socket)
    {
        const auto* secure = qobject_cast<QSslSocket*>(socket);
        return socket->bytesToWrite() + (secure ? secure->encryptedBytesToWrite() : 0);
    }

    Options m_options;
    std::shared_ptr<State> m_state;
};

HostileServer::HostileServer(Answer answer, bool tls, QByteArray location)
    : m_options{answer, tls, std::move(location)}, m_thread(new QThread), m_host(new Host(m_options, m_state))
{
    m_host->moveToThread(m_thread);
    m_thread->start();
    QMetaObject::invokeMethod(
        m_host,
        [this] {
            if (m_host->listen(QHostAddress::LocalHost))
                m_port = m_host->serverPort();
        },
        Qt::BlockingQueuedConnection);
}

HostileServer::~HostileServer()
{
    QMetaObject::invokeMethod(
        m_host, [this] { m_host->shutDown(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_host;
    delete m_thread;
}

QString HostileServer::address(const QString& path) const
{
    return QStringLiteral("%1://127.0.0.1:%2%3")
        .arg(m_options.tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port)
        .arg(path);
}
