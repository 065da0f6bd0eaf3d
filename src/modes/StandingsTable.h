#pragma once
#include "RowTable.h"
#include "detail/StandingGroup.h"

class ImageLoader;
class StandingRowView;

// One standings table: the header "#", "球队", "场", "净", "分" over one row per club,
// separated by hairlines 42 in from the leading edge.
class StandingsTable : public RowTable {
    Q_OBJECT
public:
    static constexpr double kSeparatorInset = 42;

    explicit StandingsTable(QWidget* parent = nullptr);

    // The rows in table order; positions up to `highlightTop` in the accent colour.
    void setRows(const QList<StandingRow>& rows, int highlightTop);
    QList<StandingRowView*> rows() const;
    // The loader the rows ask for logos (tests, benchmarks); the shared one otherwise.
    void setLoader(ImageLoader* loader);

private:
    ImageLoader* m_loader = nullptr;
};
