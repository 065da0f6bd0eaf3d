#include "DetailModePage.h"

#include "detail/DetailStore.h"
#include "feed/MatchStore.h"

DetailModePage::DetailModePage(MatchStore& store, const QList<DetailStore*>& details, QWidget* parent)
    : ModePage(parent), m_store(store)
{
    for (const DetailStore* detail : details)
        follow(detail, &DetailStore::changed);
    for (auto signal :
         {&MatchStore::nowChanged, &MatchStore::selectedIDChanged, &MatchStore::hiddenCompetitionIDsChanged})
        follow(&m_store, signal);
}
