#pragma once
#include <QHash>
#include <QString>

// Chinese display names of teams and countries, from a fixed table of the
// English names the data service sends.
namespace TeamNames {

// English name → Chinese name; keys as written in the table (stored form).
const QHash<QString, QString>& zh();

// The Chinese name of `name`, else of `fallback`, else `fallback` itself
// (or `name` when `fallback` is empty). Exact match, except that canonically
// equivalent Unicode forms are equal. Callers pass a team's full display
// name and its short name.
QString localized(const QString& name, const QString& fallback);

} // namespace TeamNames
