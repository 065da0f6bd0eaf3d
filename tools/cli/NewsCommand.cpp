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
    if (args.isEmpty())
        return Cli::usage(newsUsage);

    NewsStore store;
    QCoro::waitFor(store.load(args, force));

    QJsonObject out = DetailOutput::state(store);
    out.insert(QStringLiteral("articles"), DetailOutput::array(store.articles()));
    Cli::print(out);
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(news, "news", newsUsage, run);
