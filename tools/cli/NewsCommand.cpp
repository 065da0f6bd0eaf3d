/*
 * Loads the news of one or more leagues and prints the articles with the store's state, returning
 * 1 after the output when the load left an error.
 */
#include "Cli.h"
#include "DetailOutput.h"
#include "detail/NewsStore.h"

#include <QJsonObject>

namespace {

const char* const newsUsage = "news LEAGUE... [--force]";

int run(const QStringList& arguments)
{
    QStringList args = arguments;
    const bool force = Cli::takeFlag(args, QStringLiteral("--force"));
    // Options are checked before leagues, so a mistyped flag is named as an option and not as an
    // unknown league.
    Cli::Problem problem = Cli::unknownOption(args);
    if (problem.isEmpty() && args.isEmpty())
        problem = QStringLiteral("missing LEAGUE");
    // Stops at the first unknown league.
    for (qsizetype i = 0; problem.isEmpty() && i < args.size(); ++i)
        problem = Cli::checkLeague(args.at(i));
    if (!problem.isEmpty())
        return Cli::usageError(newsUsage, problem);

    NewsStore store;
    QCoro::waitFor(store.load(args, force));

    QJsonObject out = DetailOutput::state(store);
    out.insert(QStringLiteral("articles"), DetailOutput::array(store.articles()));
    Cli::print(out);
    if (store.errorMessage())
        return Cli::loadFailed(*store.errorMessage());
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(news, "news", newsUsage, run);
