#pragma once
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

// One widget per user session: a second start asks the running one to show its window and
// ends. This is also the way back to a hidden widget on desktops without a tray.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The lock file and the socket lie in the folder; the user's runtime folder when empty.
    explicit SingleInstance(QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the one to run (also when the folder cannot be used); false
    // when another one runs, after it has been asked to show itself.
    bool claim();
    // The process is quitting: the lock stays taken until it has ended, not only until this
    // object goes, so that a start while it winds down does not run beside it. The next start
    // takes over the lock of a process that has ended.
    void holdUntilExit();

signals:
    // A later start asked this process to show its window.
    void activationRequested();

private:
    void onConnection();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
