#include "RoundNames.h"

#include "Text.h"

namespace RoundNames {

const QHash<QString, QString>& zh()
{
    static const QHash<QString, QString> table = [] {
        struct Entry {
            const char* slug;
            const char* name;
        };
        // The fractions hold one ASCII space before 决赛.
        constexpr Entry entries[] = {
            {"group-stage", "小组赛"},     {"league-phase", "联赛阶段"},
            {"knockout-round", "淘汰赛"},  {"knockout-round-playoffs", "淘汰赛附加赛"},
            {"round-of-32", "1/16 决赛"},  {"round-of-16", "1/8 决赛"},
            {"quarterfinals", "1/4 决赛"}, {"semifinals", "半决赛"},
            {"3rd-place-match", "季军赛"}, {"final", "决赛"},
        };
        QHash<QString, QString> t;
        for (const Entry& e : entries)
            t.insert(QString::fromUtf8(e.slug), QString::fromUtf8(e.name));
        return t;
    }();
    return table;
}

std::optional<QString> name(const std::optional<QString>& slug)
{
    // Slugs such as "2024-25-english-premier-league" name the season, not a round.
    if (!slug || slug->startsWith(QLatin1String("20")))
        return std::nullopt;
    const QHash<QString, QString>& table = zh();
    // The slugs are ASCII, so their canonical form is the stored form.
    if (const auto it = table.constFind(Text::canonical(*slug)); it != table.cend())
        return *it;
    return std::nullopt;
}

} // namespace RoundNames
