/*
 * Parses a saved scoreboard response from disk, with no request sent, and prints its matches as
 * JSON. Bad arguments and unreadable files return the usage error's status 2, a response that does
 * not parse returns 1.
 */
#include "Cli.h"
#include "feed/ESPNClient.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

const char* const scoreboardUsage = "scoreboard LEAGUE FILE";

// Reads FILE as a scoreboard response of LEAGUE and prints the matches in their stored form.
int run(const QStringList& args)
{
    // Guarantees exactly two arguments, which the at(0) and at(1) calls below rely on.
    const Cli::Problem problem =
        Cli::expectArguments(args, {QStringLiteral("LEAGUE"), QStringLiteral("FILE")});
    if (!problem.isEmpty())
        return Cli::usageError(scoreboardUsage, problem);
    const auto unreadable = [&](const QString& why) {
        return Cli::usageError(scoreboardUsage,
                               QStringLiteral("cannot read \"%1\": %2").arg(args.at(1), why));
    };
    // A folder opens, but reads as nothing.
    if (QFileInfo(args.at(1)).isDir())
        return unreadable(QStringLiteral("it is a folder"));
    QFile file(args.at(1));
    if (!file.open(QIODevice::ReadOnly))
        return unreadable(file.errorString());
    const QByteArray body = file.readAll();
    // readAll() returns only bytes and cannot signal a failure, so a read that broke off shows up
    // only in error().
    if (file.error() != QFileDevice::NoError)
        return unreadable(file.errorString());

    const Result<QList<Match>> matches = ESPNClient::parse(body, args.at(0));
    if (!matches.ok()) {
        // The QByteArray needs a name to keep the text alive while fprintf reads its pointer.
        const QByteArray text = matches.error().description().toUtf8();
        std::fprintf(stderr, "%s\n", text.constData());
        return 1;
    }
    Cli::print(toJson(matches.value()));
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(scoreboard, "scoreboard", scoreboardUsage, run);
