#pragma once
#include <QHash>
#include <QString>
#include <optional>

// Chinese round names for the data service's season slugs.
namespace RoundNames {

// Slug → Chinese round name. "决赛" marks a final.
const QHash<QString, QString>& zh();

// No round for a missing slug, for a season slug ("20…", a year range) and
// for a slug outside the table; letter case counts.
std::optional<QString> name(const std::optional<QString>& slug);

} // namespace RoundNames
