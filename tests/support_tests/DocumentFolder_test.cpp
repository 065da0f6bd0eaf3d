#include "fake-espn/DocumentFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

FakeEspnServer::Request request(const QString& path, const QByteArray& method = "GET")
{
    FakeEspnServer::Request r;
    r.method = method;
    r.path = path;
    return r;
}

void write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(DocumentFolder, AnswersByRequestPathAndNeverLeavesTheFolder)
{
    QTemporaryDir root;
    const QString folder = root.path() + QStringLiteral("/docs");
    const QString leaders = QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2025/types/1/leaders");
    write(folder + leaders + QStringLiteral(".json"), R"({"categories":[]})");
    write(root.path() + QStringLiteral("/secret.json"), R"({"secret":1})");
    QFile::link(root.path() + QStringLiteral("/secret.json"), folder + QStringLiteral("/linked.json"));

    const DocumentFolder documents(folder);
    ASSERT_TRUE(documents.isValid());
    for (const QByteArray& method : {QByteArray("GET"), QByteArray("HEAD")}) {
        const auto answer = documents.answer(request(leaders, method));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, QByteArray(R"({"categories":[]})"));
    }
    for (const QString& path :
         {QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2024/types/1/leaders"), QStringLiteral("/"),
          QString(), QStringLiteral("/v2/sports/soccer/leagues/eng.1/seasons/2025/types/1"),
          QStringLiteral("/../secret"), QStringLiteral("/v2/../../secret"), QStringLiteral("/linked"),
          QStringLiteral("/..\\secret")})
        EXPECT_FALSE(documents.answer(request(path)).has_value()) << path.toStdString();
    EXPECT_FALSE(documents.answer(request(leaders, "POST")).has_value());

    EXPECT_FALSE(DocumentFolder(root.path() + QStringLiteral("/missing")).isValid());
    EXPECT_FALSE(
        DocumentFolder(root.path() + QStringLiteral("/missing")).answer(request(leaders)).has_value());
}
