#pragma once
#include "model/Competition.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class MatchStore;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSettings;
class QVBoxLayout;
class TextLabel;

// The label of a row's select button: the badge emoji, the name (with "当前" while selected)
// and "<full name> · <id>" under it.
class CompetitionSelectButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CompetitionSelectButton(const Competition& competition, QWidget* parent = nullptr);

    void setCurrent(bool current);
    bool isCurrent() const { return m_current; }
    QString subtitle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Competition m_competition;
    bool m_current = false;
};

// A plain button that shows one symbol (the star, the search field's clear button).
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& systemName, double px, const QColor& color, const QSize& size,
                 QWidget* parent = nullptr);

    QString systemName() const { return m_systemName; }
    void setSymbol(const QString& systemName, const QColor& color);

    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_systemName;
    double m_px;
    QColor m_color;
    QSize m_size;
};

// The visibility checkbox, drawn in the accent colour whatever the desktop style.
class VisibilityCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit VisibilityCheckBox(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;
};

// One competition in the settings list: select button, default star, visibility checkbox.
class CompetitionSettingsRow : public QWidget {
    Q_OBJECT
public:
    explicit CompetitionSettingsRow(const Competition& competition, QWidget* parent = nullptr);

    const Competition& competition() const { return m_competition; }
    CompetitionSelectButton* selectButton() const { return m_select; }
    SymbolButton* starButton() const { return m_star; }
    VisibilityCheckBox* checkBox() const { return m_check; }

    struct Flags {
        bool selected = false;
        bool isDefault = false;
        bool visible = true;
        bool checkEnabled = true;
        bool operator==(const Flags&) const = default;
    };
    void setFlags(const Flags& flags);
    const Flags& flags() const { return m_flags; }
    // The row's own background: the accent tint while selected.
    QColor background() const;

signals:
    void selectRequested();
    void defaultRequested();
    void visibilityRequested(bool visible);

private:
    Competition m_competition;
    Flags m_flags;
    CompetitionSelectButton* m_select;
    SymbolButton* m_star;
    VisibilityCheckBox* m_check;
};

// One section of the list: a heading over a rounded group of rows.
class CompetitionSettingsSection : public QWidget {
    Q_OBJECT
public:
    CompetitionSettingsSection(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    QWidget* body() const { return m_body; }
    QVBoxLayout* rows() const { return m_rows; }

private:
    QLabel* m_title;
    QWidget* m_body;
    QVBoxLayout* m_rows;
};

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
