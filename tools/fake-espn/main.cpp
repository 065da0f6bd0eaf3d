// fake-espn: serves recorded ESPN responses on 127.0.0.1 so the widget can run without the
// internet. Point both SCORELARK_SITE_API and SCORELARK_CORE_API at the address it prints.
// --documents DIR serves hand-made documents laid out by request path ahead of everything
// else (leader boards, for one, have no recordings).
#include "DocumentFolder.h"
#include "EspnRecordings.h"
#include "FakeEspnServer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <optional>

namespace {

// Shown alone after a bad command line and above optionsText for --help, so a new option has to be
// added to both texts.
constexpr const char* usageLine =
    "usage: fake-espn [--port N] [--delay MS] [--team-stats DIR] [--kickoffs-near-now] [--documents DIR] "
    "[FOLDER]";

constexpr const char* optionsText =
    "Serves recorded ESPN responses on 127.0.0.1 for both services; point SCORELARK_SITE_API and\n"
    "SCORELARK_CORE_API at the address it prints.\n"
    "\n"
    "  --port N             listen on port N (0, the default, takes a free port)\n"
    "  --delay MS           wait MS milliseconds before every answer\n"
    "  --kickoffs-near-now  move each league's first scheduled kick-off to an hour or two from now\n"
    "                       (the other matches keep their distance to it)\n"
    "  --team-stats DIR     answer a club's statistics request with DIR/<club id>.json\n"
    "  --documents DIR      answer a request whose path has a file DIR/<path>.json with that file\n"
    "  FOLDER               the recordings (default: shared/fixtures/espn, looked for upward from\n"
    "                       the program's folder and the working folder)\n"
    "  -h, --help           show this text\n";

// Returns the exit code so that main can write "return usage()". Code 2 means a bad command line;
// start-up failures return 1.
int usage()
{
    std::fprintf(stderr, "%s\n", usageLine);
    return 2;
}

// The recordings lie in shared/fixtures/espn beside the repository; look upward from each start.
QString findRecordings(const QStringList& starts)
{
    for (const QString& start : starts) {
        const QString found = EspnRecordings::findFolder(start, 8);
        // The first start that leads to a folder wins, so the order of the list is the order of
        // preference.
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// A club's statistics document from DIR/<club id>.json (there are no recordings of them; the
// files are made by hand), for the core API path
// "/v2/sports/soccer/leagues/L/seasons/Y/types/1/teams/ID/statistics". Nothing for other paths.
std::optional<FakeEspnServer::Response> teamStats(const QString& folder, const QString& path)
{
    // Compiled once and kept between requests. The id admits only letters, digits, "_" and "-", so
    // it always names a file directly in the folder: ".../teams/359/statistics" reads
    // DIR/359.json.
    static const QRegularExpression route(QStringLiteral(
        "^/v2/sports/soccer/leagues/[^/]+/seasons/[0-9]+/types/1/teams/([A-Za-z0-9_-]+)/statistics$"));
    const QRegularExpressionMatch match = route.match(path);
    // An empty folder means --team-stats was not given; the request then falls through to the
    // recordings.
    if (folder.isEmpty() || !match.hasMatch())
        return std::nullopt;
    QFile file(QDir(folder).filePath(match.captured(1) + QStringLiteral(".json")));
    // A matching path without a readable file is answered here with 404, so the recordings are not
    // asked for it.
    if (!file.open(QIODevice::ReadOnly))
        return FakeEspnServer::Response::withStatus(404);
    return FakeEspnServer::Response::json(file.readAll());
}

// Reads the number after the option at args[at] and leaves at on that number, so the caller's loop
// steps past it: with "--port 8080" at goes from 0 to 1, and the loop continues at 2. False for a
// missing, malformed, negative or too large number; value may be overwritten even then.
bool readNumber(const QStringList& args, qsizetype& at, int max, int& value)
{
    if (at + 1 >= args.size())
        return false;
    bool ok = false;
    value = args.at(++at).toInt(&ok);
    return ok && value >= 0 && value <= max;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    int port = 0;
    int delayMs = 0;
    bool kickoffsNearNow = false;
    QString folder;
    QString statsFolder;
    QString documentsFolder;
    for (qsizetype at = 0; at < args.size(); ++at) {
        const QString& arg = args.at(at);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            std::printf("%s\n\n%s", usageLine, optionsText);
            return 0;
        }
        if (arg == QLatin1String("--port")) {
            if (!readNumber(args, at, 65535, port))
                return usage();
        } else if (arg == QLatin1String("--delay")) {
            // The limit is one hour: 3,600,000 ms / 1000 / 60 = 60 minutes.
            if (!readNumber(args, at, 3'600'000, delayMs))
                return usage();
        } else if (arg == QLatin1String("--team-stats")) {
            if (at + 1 >= args.size())
                return usage();
            statsFolder = args.at(++at);
        } else if (arg == QLatin1String("--kickoffs-near-now")) {
            kickoffsNearNow = true;
        } else if (arg == QLatin1String("--documents")) {
            if (at + 1 >= args.size())
                return usage();
            // Moves at onto the value, which would otherwise be taken as an argument of its own on
            // the next turn.
            documentsFolder = args.at(++at);
        } else if (arg.startsWith(QLatin1Char('-')) || !folder.isEmpty()) {
            // Reached only after the known options were ruled out: an unknown option, or a second
            // FOLDER.
            return usage();
        } else {
            folder = arg;
        }
    }
    if (folder.isEmpty()) {
        folder = findRecordings({QCoreApplication::applicationDirPath(), QDir::currentPath()});
        if (folder.isEmpty()) {
            std::fprintf(stderr, "fake-espn: shared/fixtures/espn not found; give the FOLDER\n");
            return 1;
        }
    }

    QString error;
    // Declared before the server, as documents is, because the fallback holds references to both:
    // locals are destroyed in reverse order, so the server goes first.
    std::optional<EspnRecordings> recordings = EspnRecordings::load(folder, &error);
    if (!recordings) {
        std::fprintf(stderr, "fake-espn: %s\n", qPrintable(error));
        return 1;
    }
    // Recorded upcoming matches start soon, so pictures show them as upcoming.
    if (kickoffsNearNow)
        recordings->setKickoffsNear([] { return QDateTime::currentDateTimeUtc(); });

    std::optional<DocumentFolder> documents;
    if (!documentsFolder.isEmpty()) {
        documents.emplace(documentsFolder);
        if (!documents->isValid()) {
            std::fprintf(stderr, "fake-espn: cannot read %s\n", qPrintable(documentsFolder));
            return 1;
        }
    }

    // The cast loses nothing, since readNumber capped the port at 65535. The constructor already
    // listens, so a port in use shows in the next check.
    FakeEspnServer server(static_cast<quint16>(port));
    if (!server.isListening()) {
        std::fprintf(stderr, "fake-espn: cannot listen on port %d: %s\n", port,
                     qPrintable(server.errorString()));
        return 1;
    }
    server.setRecording(false);
    // No routes are set, so every request comes here. The sources are asked in order: documents,
    // club statistics, recordings.
    server.setFallback([&recordings, &documents, delayMs,
                        statsFolder](const FakeEspnServer::Request& request) {
        std::optional<FakeEspnServer::Response> own = documents ? documents->answer(request) : std::nullopt;
        if (!own)
            own = teamStats(statsFolder, request.path);
        FakeEspnServer::Response response = own ? *own : recordings->answer(request);
        // Set last so that it applies to whichever source answered, 404s included, and replaces
        // any delay the response carried.
        response.delayMs = delayMs;
        return response;
    });

    std::printf("fake-espn listening on %s\n", qPrintable(server.baseUrl().toString()));
    // Output to a pipe is usually buffered, and exec() blocks; without the flush a script waiting
    // for the address could wait forever.
    std::fflush(stdout);
    return app.exec();
}
