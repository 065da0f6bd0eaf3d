#pragma once
#include <functional>

// Runs the event loop until the condition holds or the time is up; true when it holds. Returns as
// soon as the condition is met, so a generous upper bound costs nothing on the green path.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Lets queued calls (such as a store's refresh start) run: a few rounds of the event loop,
// without waiting for anything.
void settle();

// Lets the work handed to the shared thread pool end, then runs what it queued for this thread:
// once an answer is in, whatever follows from it on this thread has happened.
void settleOffMain(int timeoutMs = 60000);
