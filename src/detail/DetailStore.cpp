#include "DetailStore.h"

#include "net/Freshness.h"

#include <QDateTime>

namespace {
double systemNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}
} // namespace

DetailStore::DetailStore(QObject* parent) : QObject(parent) {}

void DetailStore::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

double DetailStore::now() const
{
    return m_clock ? m_clock() : systemNow();
}

DetailStore::Clock DetailStore::clockFunction() const
{
    return m_clock ? m_clock : Clock(&systemNow);
}

void DetailStore::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    m_dirty |= loadingBit;
}

void DetailStore::setErrorMessage(std::optional<QString> message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    m_dirty |= messageBit;
}

void DetailStore::forgetLoaded()
{
    m_loadedKey.reset();
    m_loadedAt.reset();
}

void DetailStore::markDataChanged(unsigned bits)
{
    m_dirty |= bits;
}

void DetailStore::flush()
{
    // A slot may start another load, which flushes its own changes.
    const unsigned dirty = std::exchange(m_dirty, 0u);
    const QPointer<DetailStore> alive(this);
    if (const unsigned data = dirty & ~(loadingBit | messageBit))
        emitDataChanged(data);
    if (alive && (dirty & loadingBit))
        emit isLoadingChanged();
    if (alive && (dirty & messageBit))
        emit errorMessageChanged();
    if (alive && dirty)
        emit changed();
}

bool DetailStore::isFresh(const QString& key, double now) const
{
    return m_loadedKey == key && m_loadedAt && Freshness::isFresh(now, *m_loadedAt, freshFor);
}

void DetailStore::endFetch(const QString& key)
{
    const auto it = m_fetching.find(key);
    if (it != m_fetching.end() && --it.value() <= 0)
        m_fetching.erase(it);
}
