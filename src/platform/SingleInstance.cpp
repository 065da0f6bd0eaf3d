#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <vector>

namespace {

constexpr int connectTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(QString folder, QObject* parent)
    : QObject(parent),
      m_folder(folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                : std::move(folder))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::claim()
{
    if (m_folder.isEmpty() || !QDir(m_folder).exists())
        return true;
    const QString socketPath = m_folder + QStringLiteral("/scorelark.socket");
    m_lock = std::make_unique<QLockFile>(m_folder + QStringLiteral("/scorelark.lock"));
    // A lock left by a process that has died is taken over; age alone never counts.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        QLocalServer::removeServer(socketPath);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
        m_server->listen(socketPath);
        return true;
    }
    if (m_lock->error() != QLockFile::LockFailedError)
        return true;

    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(connectTimeoutMs)) {
        socket.write("show\n");
        socket.waitForBytesWritten(connectTimeoutMs);
        socket.disconnectFromServer();
    }
    return false;
}

void SingleInstance::holdUntilExit()
{
    if (!m_lock || !m_lock->isLocked())
        return;
    // Never unlocked: the file's lock goes with the process, and the file names a process that no
    // longer runs. Kept where leak checkers still see it.
    static auto* const held = new std::vector<std::unique_ptr<QLockFile>>;
    held->push_back(std::move(m_lock));
}

void SingleInstance::onConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The request carries nothing else; its arrival is the message.
        emit activationRequested();
        socket->disconnectFromServer();
    }
}
