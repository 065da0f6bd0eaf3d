#pragma once
#include "net/FetchError.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

// The one loader of remote images (club and country logos, news thumbnails). Requests travel on
// the one transport of Http, with its limits; decoded images are kept in memory, so a view that
// paints often asks once. Only absolute http and https addresses with a host are fetched: anything
// else never leaves the process and the view keeps its fallback. Main thread.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    enum class State { none, loading, loaded, failed };

    // Larger answers are abandoned; logos are a few kilobytes.
    static constexpr qint64 kMaxBytes = 2 * 1024 * 1024;
    // Larger pictures are not decoded at all.
    static constexpr int kMaxPixels = 4096 * 4096;
    // Images are kept at most this many pixels along their longer edge.
    static constexpr int kMaxEdge = 256;
    static constexpr int kTimeoutMs = 20000;
    // A failed address is asked again only after this long.
    static constexpr double kRetryAfter = 300;

    // The application's loader, made on first use.
    static ImageLoader& shared();

    explicit ImageLoader(QObject* parent = nullptr);
    ~ImageLoader() override;

    // True for an absolute http or https URL with a host.
    static bool isLoadable(const QString& address);
    static QUrl loadableUrl(const QString& address);

    // The image when it is in memory. Otherwise starts its load (once per address; nothing
    // for an address that is not loadable) and returns a null image; loaded() follows.
    QImage image(const QString& address);
    State state(const QString& address) const;
    // Number of requests sent so far (tests).
    int requestsSent() const { return m_sent; }

    // Seconds since 1970 for the retry rule; the system clock unless replaced.
    void setClock(std::function<double()> clock);
    // Forgets every image and failure (the loads under way finish normally).
    void clear();

signals:
    void loaded(const QString& address);
    void failed(const QString& address);

private:
    void start(const QString& address, const QUrl& url);
    void finish(const QString& address, quint64 handle, const Result<QByteArray>& result);
    static QImage decode(const QByteArray& bytes);
    double now() const;

    QCache<QString, QImage> m_images;
    QHash<QString, quint64> m_loading; // the request of each address under way
    QHash<QString, double> m_failedAt;
    std::function<double()> m_clock;
    int m_sent = 0;
};
