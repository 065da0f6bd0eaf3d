/*
 * Picks a command by the first argument, hands it the remaining ones and returns its exit code.
 * The commands sit in one list filled through add(). JSON goes to stdout and messages to stderr,
 * so the output can be piped; 2 stands for wrong usage and 1 for a failed load. The take functions
 * remove what they recognise from the argument list, so they have to run before expectArguments(),
 * which rejects the options still left.
 */
#include "Cli.h"
#include "model/Catalog.h"
#include "net/Http.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {
std::vector<Cli::Command>& commands()
{
    // Built on first use, so add() works even while the globals of other files are still being
    // initialised.
    static std::vector<Cli::Command> list;
    return list;
}
} // namespace

namespace Cli {

bool add(const Command& command)
{
    commands().push_back(command);
    return true;
}

int usageError(const char* usage, const Problem& problem)
{
    std::fprintf(stderr, "scorelark-cli: %s\nusage: scorelark-cli %s\n", problem.toUtf8().constData(), usage);
    return 2;
}

int loadFailed(const QString& what)
{
    std::fprintf(stderr, "scorelark-cli: %s\n", what.toUtf8().constData());
    return 1;
}

void print(const QJsonValue& value)
{
    // QJsonDocument takes an array or an object, so a bare value is wrapped in an array and the
    // brackets are cut off again: 5 becomes "[5]" and is printed as 5.
    QByteArray out;
    if (value.isArray())
        out = QJsonDocument(value.toArray()).toJson(QJsonDocument::Indented);
    else if (value.isObject())
        out = QJsonDocument(value.toObject()).toJson(QJsonDocument::Indented);
    else
        out = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1) + '\n';
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    std::fflush(stdout);
}

Problem takeNumber(QStringList& args, const QString& option, std::optional<double>& value,
                   bool (*valid)(double))
{
    const qsizetype at = args.indexOf(option);
    if (at < 0)
        return {};
    if (at + 1 >= args.size())
        return QStringLiteral("%1 needs a value").arg(option);
    const QString text = args.at(at + 1);
    bool ok = false;
    const double number = text.toDouble(&ok);
    if (!ok || (valid && !valid(number)))
        return QStringLiteral("%1 \"%2\" is not a time in seconds since 1970").arg(option, text);
    // Option and value go together, so a second occurrence is still found below. The caller's
    // value is set after that check and stays untouched on every problem.
    args.remove(at, 2);
    if (args.contains(option))
        return QStringLiteral("%1 given twice").arg(option);
    value = number;
    return {};
}

Problem takeNow(QStringList& args, std::optional<double>& value)
{
    return takeNumber(args, QStringLiteral("--now"), value,
                      [](double now) { return std::isfinite(now) && std::fabs(now) < 9.0e15; });
}

bool takeFlag(QStringList& args, const QString& flag)
{
    return args.removeAll(flag) > 0;
}

Problem unknownOption(const QStringList& args)
{
    for (const QString& arg : args) {
        // "-1" is a (bad) value, not an option.
        bool number = false;
        arg.toDouble(&number);
        if (arg.size() > 1 && arg.startsWith(QLatin1Char('-')) && !number)
            return QStringLiteral("unknown option \"%1\"").arg(arg);
    }
    return {};
}

Problem expectArguments(const QStringList& args, const QStringList& names)
{
    if (Problem problem = unknownOption(args); !problem.isEmpty())
        return problem;
    // The first name without an argument is reported: one argument for LEAGUE and SEASON makes
    // names.at(1), "missing SEASON".
    if (args.size() < names.size())
        return QStringLiteral("missing %1").arg(names.at(args.size()));
    if (args.size() > names.size())
        return QStringLiteral("unexpected argument \"%1\"").arg(args.at(names.size()));
    // The league is looked up just for commands that name a LEAGUE argument.
    const qsizetype league = names.indexOf(QStringLiteral("LEAGUE"));
    return league < 0 ? Problem() : checkLeague(args.at(league));
}

Problem checkLeague(const QString& id)
{
    if (Catalog::byID(id))
        return {};
    return QStringLiteral("unknown league \"%1\"").arg(id);
}

} // namespace Cli

namespace {

int run(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty()) {
        const QString name = args.takeFirst();
        for (const auto& command : commands()) {
            if (name == QLatin1String(command.name))
                return command.run(args);
        }
        std::fprintf(stderr, "scorelark-cli: unknown command \"%s\"\n", name.toUtf8().constData());
    }
    std::fprintf(stderr, "usage: scorelark-cli COMMAND [ARGS]\ncommands:\n");
    for (const auto& command : commands())
        std::fprintf(stderr, "  %s\n", command.usage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const int status = run(argc, argv);
    // The application object lives inside run(), so it is already destroyed here.
    Http::endIfHeld(status);
    return status;
}
