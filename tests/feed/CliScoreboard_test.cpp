// scorelark-cli scoreboard LEAGUE FILE, run as a separate program.
#include "feed/ESPNClient.h"
#include "support/CliProcess.h"
#include "support/Fixtures.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using CliProcess::Outcome;

TEST(CliScoreboard, PrintsTheMatchesInTheirStoredForm)
{
    // The same recording goes to the program by path and to the parser in this process by content,
    // so the two results can be compared whole.
    const QString file =
        u"scoreboard/fifa.world_knockouts_recorded-2026-07-02_pre-match-odds_TBD-placeholders.json"_s;
    const Outcome outcome = CliProcess::run({u"scoreboard"_s, u"fifa.world"_s, Fixtures::path(file)});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();

    QJsonParseError error;
    // fromJson rejects text before or after the document, so this also proves that nothing but the
    // JSON array went to standard output.
    const QJsonDocument printed = QJsonDocument::fromJson(outcome.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    ASSERT_TRUE(printed.isArray());
    // What a month file would hold, read back through the cache's own reader.
    const std::optional<QList<Match>> read = matchesFromJson(printed.array());
    // Stops the test on failure, since the optional is dereferenced from here on.
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, ESPNClient::parse(Fixtures::read(file), u"fifa.world"_s).value());
    ASSERT_EQ(read->size(), 32);
    // The last entry of the recording is the final, so its round also shows that document order is
    // kept.
    EXPECT_EQ(read->back().round, u"决赛"_s);
    EXPECT_EQ(read->back().leagueID, u"fifa.world"_s);
}

TEST(CliScoreboard, ADocumentThatDoesNotDecodeIsExitOneWithTheReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"bad.json"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Only the numeric id is wrong here. The date is valid, and an event without competitions
    // would simply be left out.
    file.write(R"({"events":[{"id":401,"date":"2026-07-19T19:00Z"}]})");
    // The file must be closed before the run, as buffered bytes would not be visible to the other
    // process.
    file.close();

    const Outcome outcome = CliProcess::run({u"scoreboard"_s, u"eng.1"_s, path});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.toStdString();
    // A bad document gives the bare reason, without the program name and usage that follow a bad
    // argument, and exit status 1 instead of 2.
    EXPECT_EQ(QString::fromUtf8(outcome.err), u"数据格式异常\n"_s);

    // An empty document is not an empty scoreboard.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Opening with Truncate and closing at once leaves a file of zero bytes.
    file.close();
    EXPECT_EQ(CliProcess::run({u"scoreboard"_s, u"eng.1"_s, path}).exitCode, 1);
}

TEST(CliScoreboard, BadArgumentsOrAnUnreadableFileAreNamedBeforeTheUsage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = Fixtures::path(u"scoreboard/usa.1_2025-06-01_scoreboard_scheduled_odds.json"_s);
    // Nothing creates this file in the new temporary folder, so it is sure to be missing.
    const QString missing = dir.filePath(u"missing.json"_s);
    // Rows about the other arguments pass a file that exists, so the file cannot be the cause of
    // the error. An empty league is reported as unknown and not as missing, and a folder has its
    // own message.
    const std::pair<QStringList, QString> cases[] = {
        {{u"scoreboard"_s}, u"missing LEAGUE"_s},
        {{u"scoreboard"_s, u"eng.1"_s}, u"missing FILE"_s},
        {{u"scoreboard"_s, u"eng.1"_s, existing, u"extra"_s}, uR"(unexpected argument "extra")"_s},
        {{u"scoreboard"_s, u"--league"_s, u"eng.1"_s, existing}, uR"(unknown option "--league")"_s},
        {{u"scoreboard"_s, u""_s, existing}, uR"(unknown league "")"_s},
        {{u"scoreboard"_s, u"premier"_s, existing}, uR"(unknown league "premier")"_s},
        {{u"scoreboard"_s, u"eng.1"_s, missing},
         uR"(cannot read "%1": No such file or directory)"_s.arg(missing)},
        {{u"scoreboard"_s, u"eng.1"_s, dir.path()}, uR"(cannot read "%1": it is a folder)"_s.arg(dir.path())},
    };
    for (const auto& [args, problem] : cases) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const Outcome outcome = CliProcess::run(args);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.out.isEmpty());
        EXPECT_EQ(QString::fromUtf8(outcome.err),
                  u"scorelark-cli: "_s + problem + u"\nusage: scorelark-cli scoreboard LEAGUE FILE\n"_s);
    }
}

} // namespace
