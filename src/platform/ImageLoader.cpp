/*
 * Fetches images by address and keeps them decoded in a size-limited cache. image() answers from
 * the cache or passes the address to start(), whose request ends in finish(); that decodes the
 * bytes, files the address as loaded or failed and emits the matching signal. Three containers,
 * for images, requests under way and failure times, together decide both state() and whether
 * image() may send again.
 */
#include "ImageLoader.h"

#include "UrlOpener.h"
#include "net/Http.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QImageReader>
#include <QPointer>
#include <chrono>

namespace {
// Memory for decoded images, in kilobytes (QCache costs).
constexpr int kCacheKilobytes = 48 * 1024;
} // namespace

ImageLoader& ImageLoader::shared()
{
    static QPointer<ImageLoader> loader;
    if (!loader)
        loader = new ImageLoader(QCoreApplication::instance());
    return *loader;
}

ImageLoader::ImageLoader(QObject* parent) : QObject(parent), m_images(kCacheKilobytes) {}

ImageLoader::~ImageLoader()
{
    // Forgotten first, so the cancelled requests' answers find nothing to finish.
    const QHash<QString, quint64> loading = std::exchange(m_loading, {});
    for (const quint64 handle : loading)
        Http::cancel(handle);
}

QUrl ImageLoader::loadableUrl(const QString& address)
{
    // The rule for opening pages: what may be opened may be fetched, and nothing else.
    return UrlOpener::openableUrl(address);
}

bool ImageLoader::isLoadable(const QString& address)
{
    return !loadableUrl(address).isEmpty();
}

void ImageLoader::setClock(std::function<double()> clock)
{
    m_clock = std::move(clock);
}

double ImageLoader::now() const
{
    return m_clock ? m_clock() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

void ImageLoader::clear()
{
    m_images.clear();
    m_failedAt.clear();
}

ImageLoader::State ImageLoader::state(const QString& address) const
{
    // The order matters during a retry: the old failure time is still there, and loading must win
    // over it.
    if (m_images.contains(address))
        return State::loaded;
    if (m_loading.contains(address))
        return State::loading;
    if (m_failedAt.contains(address))
        return State::failed;
    return State::none;
}

QImage ImageLoader::image(const QString& address)
{
    if (const QImage* cached = m_images.object(address))
        return *cached;
    if (m_loading.contains(address))
        return {};
    const auto failed = m_failedAt.constFind(address);
    // With a failure noted at 1000 s, calls up to 1299 s return a null image and one at 1300 s
    // starts a new request.
    if (failed != m_failedAt.constEnd() && now() - *failed < kRetryAfter)
        return {};
    const QUrl url = loadableUrl(address);
    if (url.isEmpty()) {
        // Not an address we fetch: remembered as failed so the view settles on its fallback.
        m_failedAt.insert(address, now());
        return {};
    }
    start(address, url);
    return {};
}

void ImageLoader::start(const QString& address, const QUrl& url)
{
    Http::Request request(url, std::chrono::milliseconds(kTimeoutMs), kMaxBytes);
    request.setRawHeader("User-Agent", Http::userAgent());
    request.setRawHeader("Accept", "image/*");
    // The loader outlives none of its requests: its destructor cancels them.
    auto handle = std::make_shared<quint64>(0);
    *handle = Http::send(request, [this, address, handle](const Result<QByteArray>& result) {
        // The handle is known only once send() returns, after this lambda was made, so the lambda
        // reads it through the shared pointer.
        finish(address, *handle, result);
    });
    if (*handle == 0) {
        // The application is going away: nothing is sent.
        m_failedAt.insert(address, now());
        return;
    }
    ++m_sent;
    m_loading.insert(address, *handle);
}

void ImageLoader::finish(const QString& address, quint64 handle, const Result<QByteArray>& result)
{
    const auto loading = m_loading.constFind(address);
    if (loading == m_loading.constEnd() || *loading != handle)
        return;
    // Taken out before the signals, so a slot that calls state() or image() sees the outcome and
    // not a load under way.
    m_loading.remove(address);

    QImage decoded;
    if (result.ok())
        decoded = decode(result.value());

    if (decoded.isNull()) {
        m_failedAt.insert(address, now());
        emit failed(address);
        return;
    }
    m_failedAt.remove(address);
    // A 256 by 256 image at 4 bytes a pixel costs 256, so the cache holds 192 of them; the minimum
    // of 1 keeps tiny images from counting as free.
    const int kilobytes = int(std::max<qsizetype>(1, decoded.sizeInBytes() / 1024));
    m_images.insert(address, new QImage(std::move(decoded)), kilobytes);
    emit loaded(address);
}

QImage ImageLoader::decode(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() > kMaxBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The size is checked before the pixels are decoded, and multiplied in 64 bits so that large
    // sides do not overflow an int. An image whose size the reader cannot tell is rejected.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    // 1024 by 512 becomes 256 by 128; smaller pictures are not enlarged.
    if (std::max(size.width(), size.height()) > kMaxEdge)
        reader.setScaledSize(size.scaled(kMaxEdge, kMaxEdge, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
