#pragma once
#include "net/CancelToken.h"
#include "net/FetchError.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// What the four detail stores share: the published loading flag and status text, the
// bookkeeping of which key the data belong to and when they were fetched, and the one
// load procedure (runLoad) that each store drives with a small feed description.
//
// A feed description F is a plain value that lives in the load's frame and provides:
//   using Args = ...;                 // the load's arguments; also what reload() repeats
//   using Outcome = ...;              // what a successful fetch returns
//   static constexpr bool clearsMessageWhenEmpty;
//   QString key(const Args&) const;
//   void remember(const Args&);       // keeps the arguments for reload()
//   void clear();                     // empties the published data
//   std::optional<double> preload(const Args&);  // shows the cached file; its fetch time
//   bool hasData() const;
//   QCoro::Task<Result<Outcome>> fetch(Args, CancelToken);  // must not touch the store
//   Applied apply(const Args&, Outcome, double now);         // publishes and saves
//   QString failureText(const FetchError&) const;
// Every member except fetch runs on the main thread between two suspensions.
class DetailStore : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<double()>; // seconds since 1970

    // Data younger than this are not fetched again by an ordinary load.
    static constexpr double freshFor = 600;

    bool isLoading() const { return m_isLoading; }
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }

    const std::optional<QString>& currentKey() const { return m_currentKey; }
    const std::optional<QString>& loadedKey() const { return m_loadedKey; }
    const std::optional<double>& loadedAt() const { return m_loadedAt; }

    // The system clock unless replaced (tests).
    void setClock(Clock clock);
    double now() const;
    // The clock as a value that does not need the store.
    Clock clockFunction() const;

    // What a feed's success leaves: whether the data now belong to the key (loadedKey
    // and loadedAt are set), and the status text.
    struct Applied {
        bool stamped = true;
        std::optional<QString> message;
    };

signals:
    void isLoadingChanged();
    void errorMessageChanged();
    // Once after the signals of a step that changed anything: one call for views that read
    // the whole store.
    void changed();

protected:
    explicit DetailStore(QObject* parent = nullptr);

    void setLoading(bool loading);
    void setErrorMessage(std::optional<QString> message);
    // The published data no longer belong to any key.
    void forgetLoaded();

    // Change signals wait until the end of the step that made the change, so a view
    // that reacts at once never sees a half-done step.
    void markDataChanged(unsigned bits);
    virtual void emitDataChanged(unsigned bits) = 0;
    void flush();

    template <class F> QCoro::Task<> runLoad(F feed, typename F::Args args, bool force, CancelToken cancel);

    // Starts a forced load of the last arguments and does not wait for it.
    template <class F> void startReload(F feed, const std::optional<typename F::Args>& last);

    static QCoro::Task<> finished() { co_return; }

private:
    bool isFresh(const QString& key, double now) const;
    void endFetch(const QString& key);

    enum : unsigned { loadingBit = 1u << 30, messageBit = 1u << 31 };

    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_currentKey;
    std::optional<QString> m_loadedKey;
    std::optional<double> m_loadedAt;
    QHash<QString, int> m_fetching; // fetches under way, by key
    unsigned m_dirty = 0;
    Clock m_clock;
};

template <class F>
QCoro::Task<> DetailStore::runLoad(F feed, typename F::Args args, bool force, CancelToken cancel)
{
    const QString key = feed.key(args);
    m_currentKey = key;
    feed.remember(args);

    // A new key first shows what the cache holds for it, however old.
    if (m_loadedKey != key) {
        feed.clear();
        m_loadedKey.reset();
        m_loadedAt.reset();
        setErrorMessage(std::nullopt);
        if (const std::optional<double> fetchedAt = feed.preload(args)) {
            m_loadedKey = key;
            m_loadedAt = *fetchedAt;
        }
    }

    if (!force && isFresh(key, now())) {
        // Loading only while a fetch for the key on show is still under way.
        setLoading(m_fetching.value(key) > 0);
        flush();
        co_return;
    }

    setLoading(true);
    if (F::clearsMessageWhenEmpty && !feed.hasData())
        setErrorMessage(std::nullopt);
    ++m_fetching[key];
    flush();

    const QPointer<DetailStore> alive(this);
    Result<typename F::Outcome> result = co_await feed.fetch(args, cancel);
    if (!alive)
        co_return;
    endFetch(key);

    // A newer load of another key owns the published state now.
    if (m_currentKey != key)
        co_return;
    if (cancel.isCancelled()) {
        setLoading(false);
        flush();
        co_return;
    }

    if (result.ok()) {
        const double at = now();
        Applied applied = feed.apply(args, std::move(result).value(), at);
        if (applied.stamped) {
            m_loadedKey = key;
            m_loadedAt = at;
        }
        setErrorMessage(std::move(applied.message));
    } else {
        setErrorMessage(feed.failureText(result.error()));
    }
    if (m_currentKey == key)
        setLoading(false);
    flush();
}

template <class F> void DetailStore::startReload(F feed, const std::optional<typename F::Args>& last)
{
    if (!last)
        return;
    // The task runs on by itself; nothing waits for it.
    runLoad(std::move(feed), *last, true, CancelToken());
}
