#include "Chrome.h"

#include "CompetitionChips.h"
#include "ContentView.h"
#include "Footer.h"
#include "Header.h"

void installChrome(ContentView& view)
{
    view.setSlotContent(ContentView::Slot::header, new Header(view));
    view.setSlotContent(ContentView::Slot::chips, new CompetitionChipRow(view.store()));
    view.setSlotContent(ContentView::Slot::champions, new ChampionRow(view.store()));
    view.setSlotContent(ContentView::Slot::footer, new Footer(view.store()));
}
