#pragma once
#include <functional>

// How long a wait for what must happen may take by default: long enough for a sanitizer build on
// a busy machine, well short of the test's own limit, so a fault still ends in a failure that says
// which wait gave up.
inline constexpr int kWaitPatienceMs = 60000;

// Runs the event loop until the condition holds or the time is up; true when it holds. Returns as
// soon as the condition is met, so a generous upper bound costs nothing on the green path. A wait
// for something that must not happen gives its own short bound.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitPatienceMs);

// Lets queued calls (such as a store's refresh start) run: a few rounds of the event loop,
// without waiting for anything.
void settle();

// Lets the work handed to the shared thread pool end, then runs what it queued for this thread:
// once an answer is in, whatever follows from it on this thread has happened.
void settleOffMain(int timeoutMs = kWaitPatienceMs);
