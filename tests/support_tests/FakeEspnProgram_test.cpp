// The fake-espn program as a developer starts it.
#include "support/CliProcess.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(FakeEspnProgram, HelpDescribesEveryOptionAndExitsZero)
{
    // A missing or non-executable program stops the test here with its path, before the loop can
    // fail on launches that never ran.
    ASSERT_TRUE(QFileInfo(CliProcess::fakeEspnPath()).isExecutable())
        << "fake-espn not built at " << CliProcess::fakeEspnPath().toStdString();
    // Both spellings must pass the same checks; the trace names the one that failed.
    for (const QString& flag : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        SCOPED_TRACE(flag.toStdString());
        const CliProcess::Outcome outcome = CliProcess::runProgram(CliProcess::fakeEspnPath(), {flag});
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.toStdString();
        const QString text = QString::fromUtf8(outcome.out);
        EXPECT_TRUE(text.startsWith(QStringLiteral("usage: fake-espn "))) << text.toStdString();
        // Each option on a line of its own, followed by what it does.
        for (const char* option : {"--port N", "--delay MS", "--kickoffs-near-now", "--team-stats DIR",
                                   "--documents DIR", "FOLDER"}) {
            // Needs leading spaces, the option taken literally, more spaces, then some text: "
            // --port N  words" matches, a bare "  --port N" does not. MultilineOption lets ^ and $
            // match at each line of the text rather than only at its two ends.
            const QRegularExpression line(
                QStringLiteral("^ +%1 +\\S.*$").arg(QRegularExpression::escape(option)),
                QRegularExpression::MultilineOption);
            EXPECT_TRUE(line.match(text).hasMatch()) << option << " in:\n" << text.toStdString();
        }
    }
}
