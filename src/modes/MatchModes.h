#pragma once
#include <QWidget>

class ContentView;
class MatchSection;
class MatchStore;
class ModeEmpty;

// Registers the pages of the two match modes with the main view: the schedule ("赛程") and
// the results ("赛果").
void installMatchModes(ContentView& view);

// A page of a match mode. It follows the store by itself: reads it again on every change the
// store announces while the page is on show, else when it is shown next.
class MatchModePage : public QWidget {
    Q_OBJECT
public:
    // Reads the store again.
    void refresh();

protected:
    MatchModePage(MatchStore& store, QWidget* parent);
    void showEvent(QShowEvent* event) override;
    // Shows what the store holds now.
    virtual void readStore() = 0;

    MatchStore& m_store;

private:
    void storeChanged();

    bool m_stale = false;
};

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
