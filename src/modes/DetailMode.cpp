#include "DetailMode.h"

#include <array>

namespace DetailModes {

namespace {

struct Entry {
    DetailMode mode;
    const char16_t* raw;
    const char16_t* title;
    const char16_t* symbol;
};

const std::array<Entry, 8>& table()
{
    static const std::array<Entry, 8> entries{{
        {DetailMode::fixtures, u"fixtures", u"赛程", u"calendar"},
        {DetailMode::results, u"results", u"赛果", u"flag.checkered"},
        {DetailMode::prediction, u"prediction", u"预测", u"sparkles"},
        {DetailMode::standings, u"standings", u"排名", u"list.number"},
        {DetailMode::team, u"team", u"球队", u"shield.lefthalf.filled"},
        {DetailMode::players, u"players", u"球员", u"person.2"},
        {DetailMode::odds, u"odds", u"盘口", u"chart.line.uptrend.xyaxis"},
        {DetailMode::news, u"news", u"资讯", u"newspaper"},
    }};
    return entries;
}

const Entry& entry(DetailMode mode)
{
    return table()[size_t(mode)];
}

} // namespace

const QList<DetailMode>& all()
{
    static const QList<DetailMode> modes = [] {
        QList<DetailMode> list;
        for (const Entry& e : table())
            list << e.mode;
        return list;
    }();
    return modes;
}

QString rawValue(DetailMode mode)
{
    return QString::fromUtf16(entry(mode).raw);
}

std::optional<DetailMode> fromRawValue(const QString& raw)
{
    for (const Entry& e : table()) {
        if (raw == QStringView(e.raw))
            return e.mode;
    }
    return std::nullopt;
}

QString railTitle(DetailMode mode)
{
    return QString::fromUtf16(entry(mode).title);
}

QString railSymbol(DetailMode mode)
{
    return QString::fromUtf16(entry(mode).symbol);
}

} // namespace DetailModes
