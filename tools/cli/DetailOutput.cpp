#include "DetailOutput.h"

#include "detail/DetailStore.h"

namespace DetailOutput {

std::optional<int> seasonYear(const QString& text)
{
    if (text.isEmpty() || text.size() > 6)
        return std::nullopt;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toInt();
}

QJsonObject state(const DetailStore& store)
{
    return QJsonObject{
        {QStringLiteral("isLoading"), store.isLoading()},
        {QStringLiteral("errorMessage"),
         store.errorMessage() ? QJsonValue(*store.errorMessage()) : QJsonValue()},
    };
}

} // namespace DetailOutput
