/*
 * Ties a page to the four store signals that can change its lists, using one follow() call per
 * signal.
 */
#include "MatchModePage.h"

#include "feed/MatchStore.h"

MatchModePage::MatchModePage(MatchStore& store, QWidget* parent) : ModePage(parent), m_store(store)
{
    for (auto signal : {&MatchStore::matchesChanged, &MatchStore::nowChanged, &MatchStore::selectedIDChanged,
                        &MatchStore::hiddenCompetitionIDsChanged})
        follow(&m_store, signal);
}
