/*
 * Each post changes the shared mail under the mutex and then signals an eventfd, so the thread
 * polling that descriptor wakes and takes everything at once.
 */
#include "TransportMailbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

TransportMailbox::TransportMailbox() : m_wake(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

TransportMailbox::~TransportMailbox()
{
    if (m_wake >= 0)
        ::close(m_wake);
}

void TransportMailbox::post(Incoming incoming)
{
    {
        const std::lock_guard lock(m_mutex);
        m_mail.incoming.push_back(std::move(incoming));
    }
    wake();
}

void TransportMailbox::drop(quint64 id)
{
    {
        const std::lock_guard lock(m_mutex);
        m_mail.dropped.push_back(id);
    }
    wake();
}

void TransportMailbox::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_mail.stopping = true;
    }
    wake();
}

TransportMailbox::Mail TransportMailbox::collect()
{
    const std::lock_guard lock(m_mutex);
    Mail mail = std::move(m_mail);
    // The stop word stays, so later calls report it too.
    m_mail = Mail{{}, {}, mail.stopping};
    return mail;
}

void TransportMailbox::wake()
{
    eventfd_write(m_wake, 1);
}

// Comes before the next collect(): done after it, it could swallow the wake-up for mail posted in
// between.
void TransportMailbox::drain()
{
    eventfd_t count = 0;
    eventfd_read(m_wake, &count);
}
