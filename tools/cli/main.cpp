#include "Cli.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <vector>

namespace {
std::vector<Cli::Command>& commands()
{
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

int usage(const char* usage)
{
    std::fprintf(stderr, "usage: scorelark-cli %s\n", usage);
    return 2;
}

void print(const QJsonValue& value)
{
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

bool takeNumber(QStringList& args, const QString& option, std::optional<double>& value)
{
    const qsizetype at = args.indexOf(option);
    if (at < 0)
        return true;
    if (at + 1 >= args.size())
        return false;
    bool ok = false;
    const double number = args.at(at + 1).toDouble(&ok);
    if (!ok)
        return false;
    value = number;
    args.remove(at, 2);
    return true;
}

bool takeFlag(QStringList& args, const QString& flag)
{
    return args.removeAll(flag) > 0;
}

} // namespace Cli

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (!args.isEmpty()) {
        const QString name = args.takeFirst();
        for (const auto& command : commands()) {
            if (name == QLatin1String(command.name))
                return command.run(args);
        }
    }
    std::fprintf(stderr, "usage: scorelark-cli COMMAND [ARGS]\ncommands:\n");
    for (const auto& command : commands())
        std::fprintf(stderr, "  %s\n", command.usage);
    return 2;
}
