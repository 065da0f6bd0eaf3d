#pragma once
#include "detail/StandingGroup.h"

#include <QList>
#include <QWidget>
#include <functional>

class QVBoxLayout;
class RowTable;
class TextLabel;

// The tables of a competition, one per standings group in the store's order, each under the
// group's title when titles are shown (10 heavy, 11 above and 1 below). A group keeps its
// title and table (by id) while it stays, so updates only touch what changed.
class GroupedTables : public QWidget {
    Q_OBJECT
public:
    using MakeTable = std::function<RowTable*()>;
    using FillTable = std::function<void(RowTable& table, const StandingGroup& group)>;

    explicit GroupedTables(MakeTable make, QWidget* parent = nullptr);

    void setGroups(const QList<StandingGroup>& groups, bool showTitles, const FillTable& fill);

    // In display order; titles hidden while titles are not shown.
    QList<TextLabel*> titles() const;
    QList<RowTable*> tables() const;

private:
    struct Block {
        QString id;
        QWidget* box = nullptr;
        TextLabel* title = nullptr;
        RowTable* table = nullptr;
    };

    MakeTable m_make;
    QVBoxLayout* m_layout;
    QList<Block> m_blocks;
};
