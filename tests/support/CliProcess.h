#pragma once
#include <QByteArray>
#include <QHash>
#include <QJsonDocument>
#include <QString>
#include <QStringList>

// The built scorelark-cli, run as a separate program the way a developer runs it.
namespace CliProcess {

struct Outcome {
    int exitCode = -1; // -1 when the program did not finish normally
    QByteArray out;
    QByteArray err;

    // Standard output as JSON; a test failure when it is not JSON.
    QJsonDocument json() const;
};

// Where the build puts the program, beside the test programs' folder.
QString path();
// The same for the fake ESPN server's program.
QString fakeEspnPath();

// Runs the program with these arguments and these variables on top of this process's
// environment. This thread's event loop keeps running meanwhile, so a fake server of the test
// answers the program's requests.
Outcome run(const QStringList& args, const QHash<QString, QString>& environment = {});
// The same for another program of the build.
Outcome runProgram(const QString& program, const QStringList& args,
                   const QHash<QString, QString>& environment = {});

} // namespace CliProcess
