#pragma once
#include <QNetworkReply>
#include <QString>
#include <optional>
#include <utility>

// Why a fetch failed: one of the clients' own errors (http, badURL, badPayload,
// empty) or the transport's error passed on unchanged.
struct FetchError {
    enum class Kind { http, badURL, badPayload, empty, transport };

    Kind kind = Kind::transport;
    int status = 0;                                                           // http
    QNetworkReply::NetworkError network = QNetworkReply::UnknownNetworkError; // transport
    QString text; // transport's own text, or the client's empty text

    static FetchError http(int status) { return {Kind::http, status, QNetworkReply::NoError, {}}; }
    static FetchError badURL() { return {Kind::badURL, 0, QNetworkReply::NoError, {}}; }
    static FetchError badPayload() { return {Kind::badPayload, 0, QNetworkReply::NoError, {}}; }
    static FetchError empty(QString text)
    {
        return {Kind::empty, 0, QNetworkReply::NoError, std::move(text)};
    }
    static FetchError transport(QNetworkReply::NetworkError code, QString text)
    {
        return {Kind::transport, 0, code, std::move(text)};
    }
    // The request outlived its deadline: the transport's time-out.
    static FetchError timedOut()
    {
        return transport(QNetworkReply::TimeoutError, QStringLiteral("Request took too long"));
    }
    // The request was cancelled, or the application is going away: the transport's cancel error.
    static FetchError cancelled()
    {
        return transport(QNetworkReply::OperationCanceledError, QStringLiteral("cancelled"));
    }
    // The answer was larger than its kind of document may be.
    static FetchError tooLarge()
    {
        return transport(QNetworkReply::UnknownContentError, QStringLiteral("Response too large"));
    }

    bool isClientError() const { return kind != Kind::transport; }
    // The Chinese text of a client error; the transport's own text otherwise.
    QString description() const;
};

// A value or the reason there is none.
template <class T> class Result {
public:
    Result() = default; // no value yet; lets test helpers wait for one
    Result(T value) : m_value(std::move(value)) {}
    Result(FetchError error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const FetchError& error() const { return m_error; }

private:
    std::optional<T> m_value;
    FetchError m_error;
};
