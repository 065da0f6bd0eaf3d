#pragma once
// Stands in for the browser: records what is handed to the URL opener, and puts the real
// opener back afterwards.
#include "platform/UrlOpener.h"

#include <QList>
#include <QUrl>

class RecordingOpener {
public:
    RecordingOpener()
    {
        UrlOpener::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    ~RecordingOpener() { UrlOpener::setOpener({}); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    QList<QUrl> opened;
};
