#pragma once
#include "RowTable.h"
#include "detail/StandingGroup.h"
#include "detail/TeamStatLine.h"

class ImageLoader;
class StatsRowView;

// One team statistics table: the header "#", "球队", "xG", "被xG", "进-xG", "射门", "射正",
// "控球" over one row per club of a standings table, each with the club's statistics line
// when there is one, separated by hairlines 36 in from the leading edge.
class StatsTable : public RowTable {
    Q_OBJECT
public:
    static constexpr double kSeparatorInset = 36;

    explicit StatsTable(QWidget* parent = nullptr);

    // The clubs in table order; each row looks its line up by the club id.
    void setRows(const QList<StandingRow>& rows, const TeamStatLines& lines);
    QList<StatsRowView*> rows() const;
    // The loader the rows ask for logos (tests, benchmarks); the shared one otherwise.
    void setLoader(ImageLoader* loader);

private:
    ImageLoader* m_loader = nullptr;
};
