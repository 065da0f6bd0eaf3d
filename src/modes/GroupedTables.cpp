/*
 * Stacks one block per standings group, a box holding a title and a table, and carries blocks over
 * between updates. setGroups() matches groups to old blocks by id, makes the missing ones through
 * m_make, has the caller's fill write every table, and deletes the blocks left over. The layout is
 * touched only when the sequence of blocks changed.
 */
#include "GroupedTables.h"

#include "RowTable.h"
#include "platform/Fonts.h"
#include "ui/TextLabel.h"
#include "ui/Theme.h"

#include <QVBoxLayout>

GroupedTables::GroupedTables(MakeTable make, QWidget* parent) : QWidget(parent), m_make(std::move(make))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

void GroupedTables::setGroups(const QList<StandingGroup>& groups, bool showTitles, const FillTable& fill)
{
    QList<Block> old = std::move(m_blocks);
    m_blocks.clear();
    bool sameOrder = groups.size() == old.size();
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const StandingGroup& group = groups.at(i);
        const auto found =
            std::find_if(old.begin(), old.end(), [&](const Block& block) { return block.id == group.id; });
        Block block;
        if (found != old.end()) {
            block = *found;
            // Matched blocks leave old at once, so while the order holds the next match is always
            // its first entry. Old A, B, C and new A, C, B: A is first, then C is found behind B
            // and the flag drops.
            if (sameOrder && found != old.begin())
                sameOrder = false;
            old.erase(found);
        } else {
            sameOrder = false;
            block.id = group.id;
            block.box = new QWidget(this);
            auto* column = new QVBoxLayout(block.box);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(0);
            block.title = new TextLabel(QString(), Fonts::ui(10, Fonts::Weight::heavy),
                                        Theme::textSecondary(), block.box);
            block.title->setObjectName(QStringLiteral("groupTitle"));
            block.title->setContentsMargins(0, 11, 0, 1);
            block.table = m_make();
            column->addWidget(block.title);
            // Adding the table to the column makes it a child of the box, so deleting the box
            // later removes title and table too.
            column->addWidget(block.table);
        }
        if (block.title->text() != group.title)
            block.title->setText(group.title);
        block.title->setVisible(showTitles);
        fill(*block.table, group);
        m_blocks.append(block);
    }
    for (const Block& gone : std::as_const(old))
        delete gone.box;
    // Equal sizes with every group found in turn leave old empty, so nothing was added, removed or
    // moved.
    if (sameOrder)
        return;
    // This deletes layout items only; the boxes remain children of this widget and are added again
    // below.
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    for (const Block& block : std::as_const(m_blocks)) {
        m_layout->addWidget(block.box);
        block.box->show();
    }
}

QList<TextLabel*> GroupedTables::titles() const
{
    QList<TextLabel*> out;
    for (const Block& block : m_blocks)
        out.append(block.title);
    return out;
}

QList<RowTable*> GroupedTables::tables() const
{
    QList<RowTable*> out;
    for (const Block& block : m_blocks)
        out.append(block.table);
    return out;
}
