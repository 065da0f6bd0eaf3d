#pragma once
#include <QByteArray>
#include <QString>

// Recorded service responses live beside the repository, in shared/fixtures.
namespace Fixtures {
// Absolute path of the espn recordings folder; fails the test when it cannot be found.
QString espnDir();
// Absolute path of a recording, relative to the espn folder ("scoreboard/x.json").
QString path(const QString& relative);
// The bytes of a recording; fails the test when it is missing.
QByteArray read(const QString& relative);
}
