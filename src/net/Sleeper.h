#pragma once
#include "CancelToken.h"

#include <QCoro/QCoroTask>
#include <chrono>
#include <functional>

// A pause that a cancellation ends early. Injected where a client waits, so tests
// decide when the pause is over instead of waiting for it.
using Sleeper = std::function<QCoro::Task<>(std::chrono::milliseconds, CancelToken)>;

namespace Sleep {
// Waits on a timer of the calling thread's event loop.
Sleeper real();
// As real(), but a cancellation ends the pause at once, from inside cancel(): for a loop
// that its owner stops while going away, when the event loop may not turn again.
Sleeper stoppedAtOnce();
} // namespace Sleep
