#include "StrictJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

JsonReader::JsonReader(const QJsonValue& value, bool& ok) : m_ok(&ok)
{
    if (value.isObject())
        m_object = value.toObject();
    else
        ok = false;
}

QJsonValue JsonReader::present(QLatin1String key) const
{
    if (!ok())
        return QJsonValue(QJsonValue::Undefined);
    const QJsonValue v = m_object.value(key);
    return v.isNull() ? QJsonValue(QJsonValue::Undefined) : v;
}

QJsonValue JsonReader::required(QLatin1String key) const
{
    const QJsonValue v = present(key);
    if (v.isUndefined())
        fail();
    return v;
}

std::optional<QString> JsonReader::text(QLatin1String key) const
{
    const QJsonValue v = present(key);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isString()) {
        fail();
        return std::nullopt;
    }
    return v.toString();
}

std::optional<double> JsonReader::number(QLatin1String key) const
{
    const QJsonValue v = present(key);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isDouble()) {
        fail();
        return std::nullopt;
    }
    return v.toDouble();
}

std::optional<qint64> JsonReader::integer(QLatin1String key) const
{
    const QJsonValue v = present(key);
    if (v.isUndefined())
        return std::nullopt;
    const auto whole = StrictJson::wholeNumber(v);
    if (!whole)
        fail();
    return whole;
}

std::optional<JsonReader> JsonReader::object(QLatin1String key) const
{
    const QJsonValue v = present(key);
    if (v.isUndefined())
        return std::nullopt;
    JsonReader nested(v, *m_ok);
    if (!ok())
        return std::nullopt;
    return nested;
}

std::optional<QList<JsonReader>> JsonReader::objects(QLatin1String key) const
{
    const QJsonValue v = present(key);
    if (v.isUndefined())
        return std::nullopt;
    if (!v.isArray()) {
        fail();
        return std::nullopt;
    }
    QList<JsonReader> list;
    const QJsonArray array = v.toArray();
    list.reserve(array.size());
    for (const QJsonValue& item : array) {
        JsonReader nested(item, *m_ok);
        if (!ok())
            return std::nullopt;
        list.append(nested);
    }
    return list;
}

std::optional<QJsonValue> JsonReader::value(QLatin1String key) const
{
    const QJsonValue v = present(key);
    if (v.isUndefined())
        return std::nullopt;
    return v;
}

QString JsonReader::requiredText(QLatin1String key) const
{
    if (required(key).isUndefined())
        return {};
    return text(key).value_or(QString());
}

double JsonReader::requiredNumber(QLatin1String key) const
{
    if (required(key).isUndefined())
        return 0;
    return number(key).value_or(0);
}

qint64 JsonReader::requiredInteger(QLatin1String key) const
{
    if (required(key).isUndefined())
        return 0;
    return integer(key).value_or(0);
}

JsonReader JsonReader::requiredObject(QLatin1String key) const
{
    const QJsonValue v = required(key);
    return JsonReader(v, *m_ok);
}

QList<JsonReader> JsonReader::requiredObjects(QLatin1String key) const
{
    if (required(key).isUndefined())
        return {};
    return objects(key).value_or(QList<JsonReader>());
}

namespace StrictJson {

std::optional<QJsonObject> parseObject(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool isEncodable(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Double:
        return std::isfinite(value.toDouble());
    case QJsonValue::Array:
        for (const QJsonValue& item : value.toArray()) {
            if (!isEncodable(item))
                return false;
        }
        return true;
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!isEncodable(it.value()))
                return false;
        }
        return true;
    }
    default:
        return true;
    }
}

std::optional<qint64> wholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger gives its default for anything that is not such a number, so two
    // different defaults agree only on a real value.
    const qint64 a = value.toInteger(0);
    if (a != value.toInteger(1))
        return std::nullopt;
    return a;
}

} // namespace StrictJson
