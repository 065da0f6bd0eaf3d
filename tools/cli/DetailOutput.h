#pragma once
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
// {"isLoading", "errorMessage"} of the store, errorMessage null when there is none.
QJsonObject state(const DetailStore& store);

} // namespace DetailOutput
