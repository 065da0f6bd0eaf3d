#pragma once
#include "ImageWatch.h"
#include "PlacedText.h"
#include "TableHeader.h"
#include "detail/StandingGroup.h"

#include <QList>
#include <QSizeF>
#include <QWidget>

class ImageLoader;

// What a standings row draws at one width; rectangles in row coordinates (the padded row
// starts at 0,0). Equal contents draw equal pixels.
struct StandingRowContent {
    QSizeF size;
    PlacedText rank;
    PlacedLogo logo;
    PlacedText name;
    PlacedText record;
    PlacedText played;
    PlacedText goalDiff;
    PlacedText points;
    friend bool operator==(const StandingRowContent&, const StandingRowContent&) = default;
};

// One club's line of a standings table: position (in the accent colour up to the highlight
// limit), logo, Chinese name over the won-drawn-lost record, then matches played, goal
// difference as the service displays it, and points. Paints itself and repaints only when
// what it shows changes.
class StandingRowView : public QWidget {
    Q_OBJECT
public:
    // The fixed columns, which the table's header row shares.
    static constexpr double kRankWidth = 20;
    static constexpr double kPlayedWidth = 22;
    static constexpr double kGoalDiffWidth = 30;
    static constexpr double kPointsWidth = 28;
    static constexpr double kSpacing = 6;
    static constexpr double kPaddingSide = 2;
    static constexpr double kPaddingVertical = 5;
    static constexpr double kLogoSize = 15;
    static constexpr double kSpacerMinimum = 4; // between the name block and the number columns

    StandingRowView(const StandingRow& row, int highlightTop, QWidget* parent = nullptr);

    const StandingRow& row() const { return m_row; }
    int highlightTop() const { return m_highlightTop; }
    const StandingRowContent& content() const { return m_content; }

    // Repaints only when the drawing changes.
    void setRow(const StandingRow& row, int highlightTop);
    // The loader that the logo is asked of (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader) { m_images.setLoader(loader); }

    // The pure half: what the row shows for these inputs at this width.
    static StandingRowContent layout(const StandingRow& row, int highlightTop, double width);
    // The header row's columns: "#", "球队", "场", "净", "分" at the row's widths.
    static QList<TableColumn> columns();
    // The club's Chinese display name.
    static QString displayName(const StandingRow& row);
    // "5胜 3平 2负".
    static QString record(const StandingRow& row);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    StandingRow m_row;
    int m_highlightTop;
    StandingRowContent m_content;
    ImageWatch m_images{this};
};
