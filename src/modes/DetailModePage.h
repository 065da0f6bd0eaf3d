#pragma once
#include "ModePage.h"

#include <QList>

class DetailStore;
class MatchStore;

// A page that shows detail stores: read again when one of them changes anything (data, loading
// flag, status text), and when the selection, the hidden competitions or the clock change
// (header texts and ages).
class DetailModePage : public ModePage {
    Q_OBJECT
protected:
    DetailModePage(MatchStore& store, const QList<DetailStore*>& details, QWidget* parent);

    MatchStore& m_store;
};
