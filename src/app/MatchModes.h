#pragma once
#include <QWidget>

class ContentView;
class MatchSection;
class MatchStore;
class ModeEmpty;

// Registers the pages of the two match modes with the main view: the schedule ("赛程") and
// the results ("赛果").
void installMatchModes(ContentView& view);

// The schedule: the matches in play ("正在进行", with a pulsing dot), then the next upcoming
// ones ("即将开赛"), each section present only when it has matches; when both are empty, an
// empty state that points to the results when there are any. Follows the store by itself.
class FixturesPage : public QWidget {
    Q_OBJECT
public:
    explicit FixturesPage(MatchStore& store, QWidget* parent = nullptr);

    MatchSection* liveSection() const { return m_live; }
    MatchSection* upcomingSection() const { return m_upcoming; }
    ModeEmpty* emptyState() const { return m_empty; }

    // Reads the store again; runs on every change the store announces while the page is on
    // show, else when it is shown next.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void storeChanged();

    MatchStore& m_store;
    bool m_stale = false;
    MatchSection* m_live;
    MatchSection* m_upcoming;
    ModeEmpty* m_empty;
};

// The results: the latest finished matches ("最新赛果", newest first), or an empty state.
class ResultsPage : public QWidget {
    Q_OBJECT
public:
    explicit ResultsPage(MatchStore& store, QWidget* parent = nullptr);

    MatchSection* resultsSection() const { return m_results; }
    ModeEmpty* emptyState() const { return m_empty; }

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void storeChanged();

    MatchStore& m_store;
    bool m_stale = false;
    MatchSection* m_results;
    ModeEmpty* m_empty;
};
