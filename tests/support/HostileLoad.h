#pragma once
#include "HostileServer.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Requests to hosts that hold them instead of answering, side by side with requests to a healthy
// host, measured the same way for every kind of request.
namespace HostileLoad {

// Starts one request; ended(ok) runs once on the main thread when it ends.
using Start = std::function<void(const QString& address, std::function<void(bool ok)> ended)>;

struct Figures {
    qint64 peakGrowthKiB = 0; // the peak resident memory during the rounds over the memory before
    qint64 longestHostileMs = 0;
    qint64 longestHealthyMs = 0;
    int hostileAnswered = 0; // hostile requests that ended well (none should)
    int healthyFailed = 0;
    bool ended = true; // false: a round was still under way when the patience ran out
};

// One warm-up round, then `rounds` rounds: a request to every hostile base (a path of its own each
// round) and, while they run, one to the healthy address (a query of its own each round); a round
// starts when the one before has ended. The patience is each round's; keep it no longer than the
// requests' shortest time-out (an image waits 20 s for a byte), so that a round needing a time-out
// never ends.
Figures run(const QList<QString>& hostileBases, const QString& healthyAddress, int rounds, const Start& start,
            int patienceMs = 20000);

// Hosts whose heads never end (header lines without end, and one line without end), each over
// http and over https.
std::vector<std::unique_ptr<HostileServer>> endlessHeads();
QList<QString> addresses(const std::vector<std::unique_ptr<HostileServer>>& hosts);

// What every kind of request must keep to: each hostile request fails and each healthy one is
// answered, every round within its patience, and memory (where it can be told) grows by less than
// 20 MB. The longest times are recorded as test properties, not judged.
void expectHeld(const Figures& figures);

} // namespace HostileLoad
