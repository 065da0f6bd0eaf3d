#pragma once
#include <functional>
#include <memory>

// Lets the owner of a load stop it: a cancelled load publishes nothing and sends no
// further request. Copies share one state; a default-made token is never cancelled.
// Main thread only.
class CancelToken {
public:
    CancelToken() = default;
    // A token that cancel() can fire.
    static CancelToken create();

    void cancel() const;
    bool isCancelled() const;
    bool canBeCancelled() const { return m_state != nullptr; }

    // Calls fn once when the token fires (at once when it already has). The id
    // removes the callback again; 0 means none was kept.
    int onCancel(std::function<void()> fn) const;
    void remove(int id) const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
