#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

// Strict reading of service documents and cache files. Optional fields: a missing key
// or a null is absent. Required fields: a missing key or a null fails. Any present value
// of another JSON type fails. A failure clears the shared flag and is final, so a
// document is read top-down and judged once at the end. Unknown keys are ignored.
class JsonReader {
public:
    // A value that is not an object fails at once.
    JsonReader(const QJsonValue& value, bool& ok);

    bool ok() const { return *m_ok; }
    void fail() const { *m_ok = false; }

    std::optional<QString> text(QLatin1String key) const;
    std::optional<double> number(QLatin1String key) const;
    // A whole number that fits qint64 (4.0 is 4); 4.5, 1e20 and "4" fail.
    std::optional<qint64> integer(QLatin1String key) const;
    std::optional<JsonReader> object(QLatin1String key) const;
    // A list of objects; a null or any other value in it fails.
    std::optional<QList<JsonReader>> objects(QLatin1String key) const;
    // Any present, non-null value, unchecked.
    std::optional<QJsonValue> value(QLatin1String key) const;

    QString requiredText(QLatin1String key) const;
    double requiredNumber(QLatin1String key) const;
    qint64 requiredInteger(QLatin1String key) const;
    JsonReader requiredObject(QLatin1String key) const;
    QList<JsonReader> requiredObjects(QLatin1String key) const;

    // The members of the object, for maps keyed by id.
    const QJsonObject& members() const { return m_object; }

private:
    QJsonValue present(QLatin1String key) const; // undefined when missing or null
    QJsonValue required(QLatin1String key) const;

    QJsonObject m_object;
    bool* m_ok;
};

namespace StrictJson {

// The body as a JSON document whose top level is an object; nullopt otherwise.
std::optional<QJsonObject> parseObject(const QByteArray& bytes);
// False when the value holds a number that is not finite (such a value cannot be written).
bool isEncodable(const QJsonValue& value);
// Whole-number reading shared with the reader above.
std::optional<qint64> wholeNumber(const QJsonValue& value);

} // namespace StrictJson
