#pragma once
#include "ImageWatch.h"
#include "PlacedText.h"
#include "detail/PlayerLeaderCategory.h"
#include "detail/PlayerProfile.h"
#include "detail/PlayerStatCategory.h"
#include "detail/StandingGroup.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <optional>

class ImageLoader;

// What a player leader row draws, placed for one width. Rectangles are in row coordinates;
// every text's rectangle is its line box at its drawn width. Equal contents draw equal pixels.
struct PlayerLeaderRowContent {
    using Text = PlacedText; // as drawn: shrunk or cut to fit
    struct Symbol {
        QString name;
        double size = 0;
        QColor color;
        QRectF rect;
        friend bool operator==(const Symbol&, const Symbol&) = default;
    };
    struct Avatar {
        QRectF circle;
        QColor fill;
        // The shirt number, or the person symbol when there is none.
        std::optional<Text> jersey;
        std::optional<Symbol> symbol;
        friend bool operator==(const Avatar&, const Avatar&) = default;
    };
    struct Logo {
        std::optional<QString> url;
        QString fallback;
        QRectF rect;
        friend bool operator==(const Logo&, const Logo&) = default;
    };

    QSizeF size;
    Text rank;
    Avatar avatar;
    Text name;
    std::optional<Logo> clubLogo; // only for a club found in the standings
    Text club;                    // its Chinese name, or "—"
    Text matches;
    QList<Text> stats; // one or two columns, leading to trailing

    friend bool operator==(const PlayerLeaderRowContent&, const PlayerLeaderRowContent&) = default;
};

// One player of a leader board: place, shirt-number avatar, name over club, matches played
// and the board's statistic columns. No state and no action; the table draws the rules
// between rows. Paints itself and repaints only when what it shows changes.
class PlayerLeaderRowView : public QWidget {
    Q_OBJECT
public:
    // The fixed columns; the table's column header uses the same widths.
    static constexpr double kSpacing = 6;
    static constexpr double kRankWidth = 18;
    static constexpr double kMatchesWidth = 24;
    static constexpr double kPairColumnWidth = 26;
    static constexpr double kSingleColumnWidth = 40;
    static constexpr double kHorizontalPadding = 2;
    static constexpr double kVerticalPadding = 5;
    static constexpr double kAvatarSize = 16;
    static constexpr double kLogoSize = 9;

    struct StatColumn {
        PlayerStatCategory category; // whose value it shows
        bool accent;                 // the board's own value
        double width;
    };
    // Goals board: goals then assists; assists board: assists then goals; any other board:
    // its own value alone, wider.
    static QList<StatColumn> statColumns(PlayerStatCategory board);

    // Where the columns lie in a row of `width`, leading and trailing edges: the place, the
    // player block (all the width the others leave), the matches and the statistic columns.
    struct Span {
        double left = 0;
        double right = 0;
    };
    struct Columns {
        Span rank;
        Span player;
        Span matches;
        QList<Span> stats;
    };
    static Columns columns(PlayerStatCategory board, double width);

    PlayerLeaderRowView(int rank, const PlayerLeaderEntry& entry, const std::optional<PlayerProfile>& profile,
                        const std::optional<StandingRow>& team, PlayerStatCategory category,
                        QWidget* parent = nullptr);

    // Repaints only when the drawing changes.
    void setData(int rank, const PlayerLeaderEntry& entry, const std::optional<PlayerProfile>& profile,
                 const std::optional<StandingRow>& team, PlayerStatCategory category);
    // The loader that club logos are asked of (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader) { m_images.setLoader(loader); }

    const PlayerLeaderRowContent& content() const { return m_content; }
    const PlayerLeaderEntry& entry() const { return m_entry; }
    PlayerStatCategory category() const { return m_category; }

    // The pure half: what the row shows for these inputs at this width.
    static PlayerLeaderRowContent layout(int rank, const PlayerLeaderEntry& entry,
                                         const std::optional<PlayerProfile>& profile,
                                         const std::optional<StandingRow>& team, PlayerStatCategory category,
                                         double width);
    // A statistic: a whole number in the signed 64-bit range as its digits ("7", "0" for
    // -0.0); anything else, infinities and NaN included, with one decimal ("2.5", "inf").
    static QString statText(double value);
    // The profile's name as delivered (even empty); without a profile "球员 " and the first
    // four user-perceived characters of the athlete id.
    static QString playerName(const QString& athleteID, const std::optional<PlayerProfile>& profile);
    static QString fallbackName(const QString& athleteID);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    int m_rank;
    PlayerLeaderEntry m_entry;
    std::optional<PlayerProfile> m_profile;
    std::optional<StandingRow> m_team;
    PlayerStatCategory m_category;
    PlayerLeaderRowContent m_content;
    ImageWatch m_images{this};
};
