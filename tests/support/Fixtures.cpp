#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace Fixtures {

QString espnDir()
{
    // Look upward from the source tree, so a checkout anywhere beside shared/ works.
    QDir dir(QStringLiteral(SCORELARK_SOURCE_DIR));
    for (int i = 0; i < 4; ++i) {
        const QString candidate = dir.absoluteFilePath(QStringLiteral("../shared/fixtures/espn"));
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
        if (!dir.cdUp())
            break;
    }
    ADD_FAILURE() << "shared/fixtures/espn not found above " << SCORELARK_SOURCE_DIR;
    return {};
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
