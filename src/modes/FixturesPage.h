#pragma once
#include "MatchModePage.h"

class MatchSection;
class MatchStore;
class ModeEmpty;

// The schedule: the matches in play ("正在进行", with a pulsing dot), then the next upcoming
// ones ("即将开赛"), each section present only when it has matches; when both are empty, an
// empty state that points to the results when there are any.
class FixturesPage : public MatchModePage {
    Q_OBJECT
public:
    explicit FixturesPage(MatchStore& store, QWidget* parent = nullptr);

    MatchSection* liveSection() const { return m_live; }
    MatchSection* upcomingSection() const { return m_upcoming; }
    ModeEmpty* emptyState() const { return m_empty; }

protected:
    void readStore() override;

private:
    MatchSection* m_live;
    MatchSection* m_upcoming;
    ModeEmpty* m_empty;
};
