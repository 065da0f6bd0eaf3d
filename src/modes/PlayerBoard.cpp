/*
 * Holds the chosen category and signals listeners when it really changes.
 */
#include "PlayerBoard.h"

void PlayerBoard::setCategory(PlayerStatCategory category)
{
    if (category == m_category)
        return;
    m_category = category;
    emit categoryChanged();
}
