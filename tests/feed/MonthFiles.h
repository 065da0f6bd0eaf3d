#pragma once
// Small fixtures for tests of the month files: raw JSON as a month file holds it, and file helpers.
#include "support/FileBytes.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace MonthFiles {

// A stored match with the required keys only.
inline QJsonObject match(const QString& id, const QString& leagueID = QStringLiteral("eng.1"))
{
    return QJsonObject{{"id", id},
                       {"leagueID", leagueID},
                       {"home", "Arsenal"},
                       {"away", "Chelsea"},
                       {"homeShort", "ARS"},
                       {"awayShort", "CHE"},
                       {"homeWinner", false},
                       {"awayWinner", false},
                       {"state", "pre"},
                       {"detail", "未开始"},
                       {"date", "2026-08-15T14:00Z"},
                       {"timestamp", 1786802400}};
}

// The same match without "state": one such match spoils the whole month.
inline QJsonObject matchWithoutState(const QString& id)
{
    QJsonObject m = match(id);
    m.remove("state");
    return m;
}

inline QJsonObject month(const QString& leagueID, const QString& key, double fetchedAt,
                         const QJsonArray& matches)
{
    return QJsonObject{
        {"leagueID", leagueID}, {"yearMonth", key}, {"fetchedAt", fetchedAt}, {"matches", matches}};
}

inline QJsonObject month(const QString& leagueID, const QString& key, double fetchedAt = 1786000000)
{
    return month(leagueID, key, fetchedAt, QJsonArray{match(leagueID + key)});
}

inline QByteArray bytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

using FileBytes::read;
using FileBytes::write;

// Every file and folder below root (hidden ones too), relative and sorted; folders end in "/".
inline QStringList tree(const QString& root)
{
    QStringList names;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString relative = QDir(root).relativeFilePath(it.filePath());
        names << (it.fileInfo().isDir() ? relative + QLatin1Char('/') : relative);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace MonthFiles
