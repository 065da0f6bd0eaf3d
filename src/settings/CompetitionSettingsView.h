#pragma once
#include "model/Competition.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class CompetitionSettingsRow;
class CompetitionSettingsSection;
class MatchStore;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSettings;
class SymbolButton;
class QVBoxLayout;
class TextLabel;

// The content of the competition settings window: which competitions the widget offers,
// which one is the default at start, and which one is selected now. Lists the competitions
// active in the store's year, tournaments and clubs apart, filtered by the search text.
// Acts only through the store; the default is read from the store's settings. Rows are
// made once and then updated in place, so clock ticks keep the search, its focus and the
// list's scroll position.
class CompetitionSettingsView : public QWidget {
    Q_OBJECT
public:
    // "赛事管理": the window's title, and how closeWindow() finds it.
    static QString titleText();

    // `settings` must be the store's own settings (the default competition is read there);
    // empty takes the program's settings.
    CompetitionSettingsView(MatchStore& store, std::shared_ptr<QSettings> settings = {},
                            QWidget* parent = nullptr);

    // The competitions whose name, full name or id contains the trimmed text, ignoring
    // letter case; all of them for an empty text. Keeps the order.
    static QList<Competition> filtered(const QList<Competition>& competitions, const QString& searchText);

    // The stored default competition, "eng.1" when none is stored.
    QString defaultCompetitionID() const;

    QLineEdit* searchField() const { return m_search; }
    SymbolButton* clearButton() const { return m_clear; }
    QScrollArea* list() const { return m_list; }
    CompetitionSettingsSection* tournamentSection() const { return m_tournaments; }
    CompetitionSettingsSection* clubSection() const { return m_clubs; }
    QLabel* noMatchLabel() const { return m_noMatch; }
    QString countText() const;
    QPushButton* showAllButton() const { return m_showAll; }
    QPushButton* doneButton() const { return m_done; }
    CompetitionSettingsRow* row(const QString& id) const { return m_rows.value(id); }
    // Ids of the rows the list shows now, top to bottom.
    QStringList shownIDs() const;

    // The row actions: select (showing it first when hidden) and close; make default
    // (showing it first when hidden) and stay.
    void select(const Competition& competition);
    void makeDefault(const Competition& competition);
    // Closes the window titled "赛事管理": this view's own, else the first such window.
    void closeWindow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildRows(int year);
    void scheduleRefresh();
    void refresh();
    void applyFilter();

    MatchStore& m_store;
    std::shared_ptr<QSettings> m_settings;
    std::optional<int> m_year;
    QList<Competition> m_all;
    QHash<QString, CompetitionSettingsRow*> m_rows;
    QLineEdit* m_search;
    SymbolButton* m_clear;
    QScrollArea* m_list;
    QVBoxLayout* m_listLayout;
    CompetitionSettingsSection* m_tournaments;
    CompetitionSettingsSection* m_clubs;
    QLabel* m_noMatch;
    TextLabel* m_count;
    QPushButton* m_showAll;
    QPushButton* m_done;
    bool m_refreshQueued = false;
};
