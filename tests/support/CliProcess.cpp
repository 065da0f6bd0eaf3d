#include "CliProcess.h"

#include "Wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace CliProcess {

QJsonDocument Outcome::json() const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << error.errorString().toStdString() << " in: " << out.toStdString();
    return document;
}

QString path()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/scorelark-cli");
}

QString fakeEspnPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/fake-espn");
}

Outcome run(const QStringList& args, const QHash<QString, QString>& environment)
{
    return runProgram(path(), args, environment);
}

Outcome runProgram(const QString& program, const QStringList& args,
                   const QHash<QString, QString>& environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(program, args);
    Outcome outcome;
    const bool ended = waitUntil([&] { return process.state() == QProcess::NotRunning; }, 60000);
    if (!ended || process.error() == QProcess::FailedToStart ||
        process.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << program.toStdString() << " did not finish: " << process.errorString().toStdString();
        process.kill();
        process.waitForFinished();
        return outcome;
    }
    outcome.exitCode = process.exitCode();
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

} // namespace CliProcess
