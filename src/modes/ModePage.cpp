#include "ModePage.h"

#include <QVBoxLayout>

ModePage::ModePage(QWidget* parent) : QWidget(parent) {}

void ModePage::refresh()
{
    m_stale = false;
    readStore();
}

void ModePage::storeChanged()
{
    // A page out of sight catches up when it is shown again.
    if (isHidden()) {
        m_stale = true;
        return;
    }
    refresh();
}

void ModePage::showEvent(QShowEvent* event)
{
    if (m_stale)
        refresh();
    QWidget::showEvent(event);
}

QVBoxLayout* ModePage::makeColumn()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}
