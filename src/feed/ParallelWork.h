#pragma once
#include <QtGlobal>
#include <functional>

// Blocking work spread over several threads, for loads the caller must wait for anyway (the
// month files at start-up). Each thread takes pieces from a shared counter until none are left.
namespace ParallelWork {

// Calls piece(i) for every i in [0, count), on up to one thread per core (the calling one among
// them), a thread only for every `perThread` pieces; returns when all are done. `thread()` runs
// once on each of those threads first and gives the piece function for it (to keep per-thread
// state such as a text pool).
void run(qsizetype count, qsizetype perThread, const std::function<std::function<void(qsizetype)>()>& thread);

} // namespace ParallelWork
