#pragma once
#include "MatchModePage.h"

class MatchSection;
class MatchStore;
class ModeEmpty;

// The results: the latest finished matches ("最新赛果", newest first), or an empty state.
class ResultsPage : public MatchModePage {
    Q_OBJECT
public:
    explicit ResultsPage(MatchStore& store, QWidget* parent = nullptr);

    MatchSection* resultsSection() const { return m_results; }
    ModeEmpty* emptyState() const { return m_empty; }

protected:
    void readStore() override;

private:
    MatchSection* m_results;
    ModeEmpty* m_empty;
};
