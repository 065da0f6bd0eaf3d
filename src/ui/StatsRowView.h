#pragma once
#include "ImageWatch.h"
#include "PlacedText.h"
#include "TableHeader.h"
#include "detail/StandingGroup.h"
#include "detail/TeamStatLine.h"

#include <QColor>
#include <QList>
#include <QSizeF>
#include <QWidget>
#include <optional>

class ImageLoader;

// What a team statistics row draws at one width; rectangles in row coordinates.
struct StatsRowContent {
    QSizeF size;
    PlacedText rank;
    PlacedLogo logo;
    PlacedText name;
    std::optional<PlacedText> subtitle; // only with a statistics line
    QList<PlacedText> cells;            // the six number cells, leading to trailing
    friend bool operator==(const StatsRowContent&, const StatsRowContent&) = default;
};

// One club's line of the team statistics table: position, logo, Chinese name over a short
// summary, and six number cells (expected goals and expected goals against per match, goals
// minus expected goals, shots and shots on target per match, possession). Without a statistics
// line every cell shows "—". Paints itself and repaints only when what it shows changes.
class StatsRowView : public QWidget {
    Q_OBJECT
public:
    // The fixed columns, which the table's header row shares.
    static constexpr double kRankWidth = 14;
    static constexpr double kXgWidth = 30;
    static constexpr double kXgaWidth = 32;
    static constexpr double kDiffWidth = 36;
    static constexpr double kShotsWidth = 26;
    static constexpr double kOnTargetWidth = 26;
    static constexpr double kPossessionWidth = 32;
    static constexpr double kSpacing = 3;
    static constexpr double kPaddingSide = 2;
    static constexpr double kPaddingVertical = 5;
    static constexpr double kLogoSize = 13;
    static constexpr double kClubSpacing = 4; // between the logo and the name

    StatsRowView(const StandingRow& row, const std::optional<TeamStatLine>& line, QWidget* parent = nullptr);

    const StandingRow& row() const { return m_row; }
    const std::optional<TeamStatLine>& line() const { return m_line; }
    const StatsRowContent& content() const { return m_content; }

    // Repaints only when the drawing changes.
    void setRow(const StandingRow& row, const std::optional<TeamStatLine>& line);
    // The loader that the logo is asked of (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader) { m_images.setLoader(loader); }

    // The pure half: what the row shows for these inputs at this width.
    static StatsRowContent layout(const StandingRow& row, const std::optional<TeamStatLine>& line,
                                  double width);
    // The header row's columns: "#", "球队", "xG", "被xG", "进-xG", "射门", "射正", "控球".
    static QList<TableColumn> columns();

    // One number cell: "—" without a value; zero (never signed) below 0.05 in magnitude;
    // otherwise the value with `digits` decimals, a "+" on positive values when `withSign`,
    // then `suffix`. Always a full stop as the decimal separator.
    static QString metric(std::optional<double> value, int digits, bool withSign, const QString& suffix = {});
    // Goals minus the expected goals of the matches played; nothing without expected goals.
    static std::optional<double> goalsMinusExpected(const std::optional<TeamStatLine>& line);
    // The colour of that difference: accent above 0.05, warning below -0.05.
    static QColor diffColor(const std::optional<TeamStatLine>& line);
    // "12场 · 20进", with " 8失" when goals against are known.
    static QString subtitle(const TeamStatLine& line);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    StandingRow m_row;
    std::optional<TeamStatLine> m_line;
    StatsRowContent m_content;
    ImageWatch m_images{this};
};
