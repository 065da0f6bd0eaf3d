#pragma once
#include <QWidget>

class ContentView;
class GlassIconButton;
class LiveDot;
class MatchStore;
class TextLabel;

// "LIVE n" with a pulsing red dot in a faint red capsule; the header shows it while matches
// are in play.
class LiveBadge : public QWidget {
    Q_OBJECT
public:
    explicit LiveBadge(QWidget* parent = nullptr);

    void setCount(qint64 count);
    QString text() const;
    LiveDot* dot() const { return m_dot; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LiveDot* m_dot;
    TextLabel* m_label;
};

// The year in large accent digits and the small word "赛季", both standing on one baseline.
class YearRow : public QWidget {
    Q_OBJECT
public:
    explicit YearRow(QWidget* parent = nullptr);

    void setYearText(const QString& year);
    QString yearText() const { return m_year; }
    // The baseline both texts stand on, from the top.
    double baseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont yearFont() const;
    QFont wordFont() const;

    QString m_year;
};

// The top of the widget card: the kicker (a still accent dot, "TALLYBIRD" and, while matches
// are in play, the live badge), the title, the date with the season, and at the right the
// year over the settings, refresh and pin buttons. Reads the store and follows its changes
// in place.
class Header : public QWidget {
    Q_OBJECT
public:
    explicit Header(ContentView& view, QWidget* parent = nullptr);

    LiveBadge* liveBadge() const { return m_badge; }
    GlassIconButton* settingsButton() const { return m_settings; }
    GlassIconButton* refreshButton() const { return m_refresh; }
    GlassIconButton* pinButton() const { return m_pin; }
    QString dateText() const;
    QString seasonText() const;
    YearRow* yearRow() const { return m_year; }

    // A forced match refresh, and a forced reload of the detail store behind the mode shown
    // (the team mode reloads statistics only). Waits for neither.
    void refresh();
    // Floats the widget over other windows, or puts it back above the desktop.
    void togglePin();

private:
    void sync();

    ContentView& m_view;
    MatchStore& m_store;
    LiveBadge* m_badge;
    TextLabel* m_date;
    TextLabel* m_season;
    YearRow* m_year;
    GlassIconButton* m_settings;
    GlassIconButton* m_refresh;
    GlassIconButton* m_pin;
};
