#pragma once
#include "detail/PlayerLeaderCategory.h"
#include "detail/PlayerProfile.h"
#include "detail/PlayerStatCategory.h"
#include "detail/StandingGroup.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class ImageLoader;
class KeyedRows;
class PlayerLeaderRowView;
class Separator;
class TableHeader;
struct TableColumn;

// One leader board: a row of column labels lined up with the rows ("#", "球员", "场", then the
// board's columns), one row per entry with hairlines between them (36 in from the leading
// edge; none after the last).
//
// Setting a board again keeps the row of every player who stays (by athlete id) and only
// repaints rows whose drawing changes.
class PlayersTable : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSeparatorInset = 36;

    using Profiles = std::function<std::optional<PlayerProfile>(const QString& athleteID)>;

    explicit PlayersTable(QWidget* parent = nullptr);

    // The entries in board order; `teams` maps club ids to their standings rows.
    void setBoard(const PlayerLeaderCategory& board, PlayerStatCategory category, const Profiles& profiles,
                  const QHash<QString, StandingRow>& teams);
    // The loader the rows ask for club logos (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader);

    QList<PlayerLeaderRowView*> rows() const;
    QList<Separator*> separators() const;
    TableHeader* header() const { return m_header; }

    // The header's columns for a board: "#", "球员", "场", then "球" and "助" (goals), "助" and
    // "球" (assists), or the board's short title, at the widths of the rows.
    static QList<TableColumn> columns(PlayerStatCategory category);

private:
    TableHeader* m_header;
    std::optional<PlayerStatCategory> m_category;
    KeyedRows* m_rows;
    ImageLoader* m_loader = nullptr;
};
