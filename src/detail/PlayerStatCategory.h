#pragma once
#include <QString>
#include <array>
#include <optional>

// The six player leader boards, in the order the views offer them. The raw value is the
// board's name in the leaders document and the key of an entry's values.
enum class PlayerStatCategory { goals, assists, shots, shotsOnTarget, passes, saves };

namespace PlayerStatCategories {

// Every board, in declaration order.
const std::array<PlayerStatCategory, 6>& all();
// "goalsLeaders", "assistsLeaders", "totalShots", "shotsOnTarget", "accuratePasses", "saves".
QString rawValue(PlayerStatCategory category);
// The board of a raw value, compared exactly (letter case counts).
std::optional<PlayerStatCategory> fromRawValue(const QString& raw);
// The header shown above the board.
QString boardTitle(PlayerStatCategory category);

} // namespace PlayerStatCategories
