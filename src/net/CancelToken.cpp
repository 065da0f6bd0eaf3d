/*
 * Keeps the cancelled flag and the waiting callbacks in one state shared by all copies of a token.
 * Cancelling is final and runs each kept callback once, in order of registration.
 */
#include "CancelToken.h"

#include <map>

struct CancelToken::State {
    bool cancelled = false;
    int nextId = 1;
    std::map<int, std::function<void()>> callbacks;
};

CancelToken CancelToken::create()
{
    CancelToken token;
    token.m_state = std::make_shared<State>();
    return token;
}

void CancelToken::cancel() const
{
    if (!m_state || m_state->cancelled)
        return;
    // Set before the callbacks run: one that registers another has it called at once, and a nested
    // cancel() returns.
    m_state->cancelled = true;
    // Callbacks may remove others or add new ones; take them out first.
    auto callbacks = std::move(m_state->callbacks);
    m_state->callbacks.clear();
    for (auto& [id, fn] : callbacks)
        fn();
}

bool CancelToken::isCancelled() const
{
    return m_state && m_state->cancelled;
}

int CancelToken::onCancel(std::function<void()> fn) const
{
    if (!m_state)
        return 0;
    if (m_state->cancelled) {
        fn();
        return 0;
    }
    const int id = m_state->nextId++;
    m_state->callbacks.emplace(id, std::move(fn));
    return id;
}

void CancelToken::remove(int id) const
{
    if (m_state)
        m_state->callbacks.erase(id);
}
