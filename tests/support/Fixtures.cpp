#include "Fixtures.h"

#include "fake-espn/EspnRecordings.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace Fixtures {

QString espnDir()
{
    // Look upward from the source tree, so a checkout anywhere beside shared/ works.
    const QString found =
        EspnRecordings::findFolder(QDir::cleanPath(QStringLiteral(SCORELARK_SOURCE_DIR "/..")), 4);
    if (found.isEmpty())
        ADD_FAILURE() << "shared/fixtures/espn not found above " << SCORELARK_SOURCE_DIR;
    return found;
}

QString path(const QString& relative)
{
    return espnDir() + QLatin1Char('/') + relative;
}

QByteArray read(const QString& relative)
{
    QFile file(path(relative));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot read fixture " << relative.toStdString();
        return {};
    }
    return file.readAll();
}

} // namespace Fixtures
