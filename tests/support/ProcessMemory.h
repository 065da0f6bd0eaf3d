#pragma once
#include <QtGlobal>

// This process's resident memory, from /proc/self/status, in KiB; -1 when it cannot be read.
namespace ProcessMemory {
qint64 residentKiB();
// The highest resident memory since the start or since resetPeak().
qint64 peakKiB();
// Starts the peak afresh from the memory resident now; false when the system does not allow it.
bool resetPeak();
// False under AddressSanitizer, which holds freed memory back for a while, and ThreadSanitizer,
// whose shadow memory grows with what the program touches: growth means nothing there.
constexpr bool tellsGrowth()
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#else
    return true;
#endif
}
} // namespace ProcessMemory
