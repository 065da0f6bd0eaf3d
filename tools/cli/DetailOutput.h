#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

class DetailStore;

// Shared bits of the detail-feed commands.
namespace DetailOutput {

// A season year given as plain decimal digits.
std::optional<int> seasonYear(const QString& text);

// The arguments "LEAGUE SEASON [--force]" of the per-season commands.
struct SeasonArguments {
    QString leagueID;
    int seasonYear = 0;
    bool force = false;
};
// Reads them into `out`; the problem, in one line, when the arguments are not of that form.
QString seasonArguments(const QStringList& args, SeasonArguments& out);

// Each item as its JSON, in order.
template <class List> QJsonArray array(const List& items)
{
    QJsonArray out;
    for (const auto& item : items)
        out.append(toJson(item));
    return out;
}
// {"isLoading", "errorMessage"} of the store, errorMessage null when there is none.
QJsonObject state(const DetailStore& store);

} // namespace DetailOutput
