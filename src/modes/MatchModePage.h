#pragma once
#include "ModePage.h"

class MatchStore;

// A page of the match store's lists: read again when the matches, the clock, the selection or
// the hidden competitions change.
class MatchModePage : public ModePage {
    Q_OBJECT
protected:
    MatchModePage(MatchStore& store, QWidget* parent);

    MatchStore& m_store;
};
