#include "Cli.h"
#include "feed/ESPNClient.h"

#include <QFile>
#include <cstdio>

namespace {

const char* const scoreboardUsage = "scoreboard LEAGUE FILE";

// Reads FILE as a scoreboard response of LEAGUE and prints the matches in their stored form.
int run(const QStringList& args)
{
    if (args.size() != 2 || args.at(0).isEmpty())
        return Cli::usage(scoreboardUsage);
    QFile file(args.at(1));
    if (!file.open(QIODevice::ReadOnly))
        return Cli::usage(scoreboardUsage);
    const QByteArray body = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Cli::usage(scoreboardUsage);

    const Result<QList<Match>> matches = ESPNClient::parse(body, args.at(0));
    if (!matches.ok()) {
        const QByteArray text = matches.error().description().toUtf8();
        std::fprintf(stderr, "%s\n", text.constData());
        return 1;
    }
    Cli::print(toJson(matches.value()));
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(scoreboard, "scoreboard", scoreboardUsage, run);
