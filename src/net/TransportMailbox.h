#pragma once
#include "TransferSpec.h"

#include <QtGlobal>
#include <mutex>
#include <vector>

// What the caller's thread hands the transport's thread: transfers to start, transfers to drop and
// the word to stop, and the descriptor that wakes the transport's thread to read them. The only
// state the two threads share.
class TransportMailbox {
public:
    struct Incoming {
        quint64 id;
        TransferSpec spec;
    };
    // Everything posted since the last collect().
    struct Mail {
        std::vector<Incoming> incoming;
        std::vector<quint64> dropped;
        bool stopping = false;
    };

    TransportMailbox();
    ~TransportMailbox();
    TransportMailbox(const TransportMailbox&) = delete;
    TransportMailbox& operator=(const TransportMailbox&) = delete;

    // False when the system gave no descriptor to wake the transport's thread with: nothing can be
    // handed over then.
    bool isOpen() const { return m_wake >= 0; }

    // The caller's thread.
    void post(Incoming incoming);
    void drop(quint64 id);
    void stop();

    // The transport's thread: takes what was posted, and empties the wake-up descriptor once it
    // has woken the thread (eventfd, readable while anything is posted and not yet collected).
    Mail collect();
    int wakeDescriptor() const { return m_wake; }
    void drain();

private:
    void wake();

    int m_wake = -1;
    std::mutex m_mutex;
    Mail m_mail;
};
