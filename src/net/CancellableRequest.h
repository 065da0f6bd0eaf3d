#pragma once
#include "CancelToken.h"
#include "FetchError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>

// The detail clients' requests: the shared GET of Http with a cancellation on top.
namespace CancellableRequest {

// GET as Http::get does it, with its idle time-out, deadline and size cap (maxBytes). A
// cancelled token sends nothing; a cancellation while the request is under way ends the
// wait at once with FetchError::cancelled() and drops the answer. Main thread.
QCoro::Task<Result<QByteArray>> get(QUrl url, std::chrono::milliseconds timeout, qint64 maxBytes,
                                    CancelToken cancel);

// base (scheme://host) + path, formed as one text; an empty QUrl when it does not form one.
QUrl fromText(const QString& base, const QString& path);

} // namespace CancellableRequest
