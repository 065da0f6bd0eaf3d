#include "PlayerStatCategory.h"

namespace PlayerStatCategories {

const std::array<PlayerStatCategory, 6>& all()
{
    static const std::array<PlayerStatCategory, 6> categories{
        PlayerStatCategory::goals,         PlayerStatCategory::assists, PlayerStatCategory::shots,
        PlayerStatCategory::shotsOnTarget, PlayerStatCategory::passes,  PlayerStatCategory::saves,
    };
    return categories;
}

QString rawValue(PlayerStatCategory category)
{
    switch (category) {
    case PlayerStatCategory::goals:
        return QStringLiteral("goalsLeaders");
    case PlayerStatCategory::assists:
        return QStringLiteral("assistsLeaders");
    case PlayerStatCategory::shots:
        return QStringLiteral("totalShots");
    case PlayerStatCategory::shotsOnTarget:
        return QStringLiteral("shotsOnTarget");
    case PlayerStatCategory::passes:
        return QStringLiteral("accuratePasses");
    case PlayerStatCategory::saves:
        return QStringLiteral("saves");
    }
    return {};
}

std::optional<PlayerStatCategory> fromRawValue(const QString& raw)
{
    for (const PlayerStatCategory category : all()) {
        if (rawValue(category) == raw)
            return category;
    }
    return std::nullopt;
}

QString boardTitle(PlayerStatCategory category)
{
    // "球员数据", a space, a middle dot (U+00B7), a space, then the word.
    const QString prefix = QStringLiteral("球员数据 \u00B7 ");
    switch (category) {
    case PlayerStatCategory::goals:
        return QStringLiteral("射手榜");
    case PlayerStatCategory::assists:
        return QStringLiteral("助攻榜");
    case PlayerStatCategory::shots:
        return prefix + QStringLiteral("射门");
    case PlayerStatCategory::shotsOnTarget:
        return prefix + QStringLiteral("射正");
    case PlayerStatCategory::passes:
        return prefix + QStringLiteral("传球");
    case PlayerStatCategory::saves:
        return prefix + QStringLiteral("扑救");
    }
    return {};
}

} // namespace PlayerStatCategories
