#pragma once
#include <QObject>

// Tells when the computer has woken from sleep, from logind's PrepareForSleep signal on the
// system bus. Without a system bus (containers, some CI machines) it never reports anything.
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    explicit SleepWatcher(QObject* parent = nullptr);

    // True when the signal is subscribed.
    bool isWatching() const { return m_watching; }

signals:
    void resumed();

public slots:
    // logind sends true before sleeping and false after waking.
    void onPrepareForSleep(bool sleeping);

private:
    bool m_watching = false;
};
