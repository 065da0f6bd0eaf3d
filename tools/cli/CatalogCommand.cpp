/*
 * Prints every competition of the catalogue as a JSON array, with the values that depend on the
 * date worked out for one instant. That instant is the --now option or the current time, and one
 * run uses it throughout, so all entries agree with each other. The macro at the end registers the
 * command during static initialisation.
 */
#include "Cli.h"
#include "model/Catalog.h"
#include "model/LocalCalendar.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace {

const char* const catalogUsage = "catalog [--now EPOCH]";

// The active list is computed once by the caller and only searched here. The months are those of
// the given calendar year, while seasonYear comes from the instant itself and may differ from it.
QJsonObject describe(const Competition& competition, const QList<Competition>& active, int year, double now)
{
    QJsonArray monthKeys;
    for (const YearMonth& month : Catalog::months(competition, year, now))
        monthKeys.append(month.key());
    QJsonArray startMonths;
    for (const int month : Catalog::seasonStartMonths(competition))
        startMonths.append(month);
    return QJsonObject{
        {QStringLiteral("id"), competition.id},
        {QStringLiteral("name"), competition.name},
        {QStringLiteral("fullName"), competition.fullName},
        {QStringLiteral("emoji"), competition.emoji},
        {QStringLiteral("colorHex"), competition.colorHex},
        {QStringLiteral("kind"), kindName(competition.kind)},
        {QStringLiteral("priority"), competition.priority},
        {QStringLiteral("active"), active.contains(competition)},
        {QStringLiteral("seasonYear"), Catalog::seasonStartYear(competition, now)},
        {QStringLiteral("months"), monthKeys},
        {QStringLiteral("seasonStartMonths"), startMonths},
        {QStringLiteral("estimatedSeasonStart"), Catalog::estimatedSeasonStart(competition, now)},
    };
}

// Only instants that name a calendar day.
bool namesADay(double now)
{
    // The size test comes first, so huge values never reach the calendar conversion. NaN and
    // infinity fail it too, since their comparison is false.
    return std::fabs(now) < 9.0e15 && LocalCalendar::date(now).isValid();
}

int run(const QStringList& arguments)
{
    QStringList args = arguments;
    std::optional<double> given;
    Cli::Problem problem = Cli::takeNumber(args, QStringLiteral("--now"), given, namesADay);
    // Taking the option removes it from the list, so anything left over is an extra argument.
    if (problem.isEmpty())
        problem = Cli::expectArguments(args, {});
    if (!problem.isEmpty())
        return Cli::usageError(catalogUsage, problem);
    // Dividing by 1000.0 keeps the fraction: 1500 ms becomes 1.5 seconds.
    const double now = given.value_or(double(QDateTime::currentMSecsSinceEpoch()) / 1000.0);

    const int year = int(YearMonth::of(now).year);
    const QList<Competition> active = Catalog::active(year);
    QJsonArray out;
    for (const Competition& competition : Catalog::all())
        out.append(describe(competition, active, year, now));
    Cli::print(out);
    return 0;
}

} // namespace

SCORELARK_CLI_COMMAND(catalog, "catalog", catalogUsage, run);
