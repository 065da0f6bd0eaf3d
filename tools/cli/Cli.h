#pragma once
#include <QJsonArray>
#include <QJsonValue>
#include <optional>
#include <QStringList>

// scorelark-cli: each command lives in its own file and registers itself here.
namespace Cli {

using Run = int (*)(const QStringList& args); // arguments after the command name

struct Command {
    const char* name;
    const char* usage; // one line, without the program name
    Run run;
};

bool add(const Command& command);

// Prints "usage: scorelark-cli <usage>" on stderr and returns exit status 2.
int usage(const char* usage);

// Writes the JSON value to stdout, indented, with a final newline.
void print(const QJsonValue& value);

// Reads "--now EPOCH" style options: returns false when the value is not a number.
bool takeNumber(QStringList& args, const QString& option, std::optional<double>& value);
// Removes a flag such as "--force"; true when it was there.
bool takeFlag(QStringList& args, const QString& flag);

} // namespace Cli

#define SCORELARK_CLI_COMMAND(id, name, usage, run)                                                          \
    static const bool cliRegistered_##id = Cli::add(Cli::Command{name, usage, run})
