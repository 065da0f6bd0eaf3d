#pragma once
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>
#include <optional>

// scorelark-cli: each command lives in its own file and registers itself here.
namespace Cli {

using Run = int (*)(const QStringList& args); // arguments after the command name

struct Command {
    const char* name;
    const char* usage; // one line, without the program name
    Run run;
};

bool add(const Command& command);

// What is wrong with the arguments, in one line ("unknown league \"xyz\""); empty when nothing is.
using Problem = QString;

// Prints "scorelark-cli: <problem>", then "usage: scorelark-cli <usage>", on stderr and returns
// exit status 2.
int usageError(const char* usage, const Problem& problem);
// After a load that failed, once what it has is printed: "scorelark-cli: <what>" on stderr;
// returns exit status 1.
int loadFailed(const QString& what);

// Writes the JSON value to stdout, indented, with a final newline.
void print(const QJsonValue& value);

// Takes "--now EPOCH" style options; a problem when the value is missing, is not a number, is
// refused by `valid`, or the option comes twice.
Problem takeNumber(QStringList& args, const QString& option, std::optional<double>& value,
                   bool (*valid)(double) = nullptr);
// Takes "--now EPOCH" for a store's clock: only instants whose milliseconds fit the calendar's
// integer clock.
Problem takeNow(QStringList& args, std::optional<double>& value);
// Removes a flag such as "--force"; true when it was there.
bool takeFlag(QStringList& args, const QString& flag);
// The first argument that looks like an option, named; empty when there is none.
Problem unknownOption(const QStringList& args);
// Once the options are taken, the rest must be the named arguments ("LEAGUE", "FILE"): names an
// unknown option first, then a missing or an extra argument, then a LEAGUE the catalogue does not
// know.
Problem expectArguments(const QStringList& args, const QStringList& names);
// A league the catalogue does not know, named.
Problem checkLeague(const QString& id);

} // namespace Cli

#define SCORELARK_CLI_COMMAND(id, name, usage, run)                                                          \
    static const bool cliRegistered_##id = Cli::add(Cli::Command{name, usage, run})
