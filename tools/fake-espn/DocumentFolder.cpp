/*
 * Maps a request path to a .json file below a root folder and returns its bytes as a JSON
 * response. A request it cannot match gives nothing rather than an error, which leaves the caller
 * free to answer otherwise.
 */
#include "DocumentFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

DocumentFolder::DocumentFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.isDir() && info.isReadable())
        m_root = info.canonicalFilePath();
}

std::optional<FakeEspnServer::Response> DocumentFolder::answer(const FakeEspnServer::Request& request) const
{
    if (m_root.isEmpty() || (request.method != "GET" && request.method != "HEAD"))
        return std::nullopt;
    const QStringList parts = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return std::nullopt;
    for (const QString& part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String("..") || part.contains(QLatin1Char('\\')))
            return std::nullopt;
    }
    // A link inside the folder may still point out of it.
    const QFileInfo file(m_root + QLatin1Char('/') + parts.join(QLatin1Char('/')) + QStringLiteral(".json"));
    // Resolves links, and is empty for a missing file. The "/" after the root in the check keeps a
    // sibling "docs2" from passing for "docs".
    const QString canonical = file.canonicalFilePath();
    if (canonical.isEmpty() || !canonical.startsWith(m_root + QLatin1Char('/')) || !file.isFile())
        return std::nullopt;
    QFile in(canonical);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    return FakeEspnServer::Response::json(in.readAll());
}
