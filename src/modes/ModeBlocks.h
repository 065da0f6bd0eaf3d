#pragma once
#include "model/Competition.h"
#include "model/Match.h"

#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class ImageLoader;
class LiveDot;
class MatchRow;
class MatchStore;
class QBoxLayout;
class QVBoxLayout;
class Separator;
class Spinner;
class TextLabel;

// The building blocks of the modes: the section header row with its reload button, the empty
// state, the loading block and the titled list of match rows. Each block is built once and
// then set again whenever the data behind it change.
namespace ModeBlocks {

// " · " (space, middle dot, space): joins a competition with its round, year or season.
inline const QString kJoin = QStringLiteral(" · ");

// Whether match rows show their league line: when nothing is selected (every visible
// competition is listed) or the selected competition is a tournament; not for a club
// competition nor for a selected id that the catalogue does not hold.
bool showLeague(const std::optional<QString>& selectedID, const std::optional<Competition>& selected);
bool showLeague(const MatchStore& store);

// The competition text of a match section: the one round all its matches share (matches
// without a round do not count), else the tournament's year, else the club season.
QString sectionSubtitle(const Competition& competition, const QList<Match>& matches, const QString& yearText,
                        const QString& seasonLabel);
QString sectionSubtitle(const MatchStore& store, const Competition& competition, const QList<Match>& matches);

// The competition text of the standings and team statistics headers: name and the season
// without words ("英超 · 2025-26"); nothing without a selected catalogue competition.
std::optional<QString> competitionSeasonText(const MatchStore& store);

} // namespace ModeBlocks

// The reload button of section headers: the "arrow.clockwise" symbol (8.5, bold, tertiary)
// without a bezel. Never disabled.
class ReloadButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kSymbolSize = 8.5;

    explicit ReloadButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The header row every section shares: 12 above, 2 below, children 6 apart and centred
// vertically; the title in 10 heavy with a tracking of 1.15. Optional parts, in order: a
// pulsing live dot before the title, a count after it, and after a stretch a competition
// text and the reload button. Absent parts take no space.
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTracking = 1.15;

    explicit SectionHeader(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // 1.15 normally; the odds header uses 1.0.
    void setTracking(double tracking);
    // A live header starts with a pulsing dot and colours its title with the live colour.
    void setLive(bool live);
    bool isLive() const { return m_live; }
    void setCount(std::optional<qsizetype> count);
    void setDetail(std::optional<QString> text);
    // A reload button at the end that runs `action`; an empty action removes it.
    void setReloadAction(std::function<void()> action);

    TextLabel* titleLabel() const { return m_title; }
    TextLabel* countLabel() const { return m_count; }
    TextLabel* detailLabel() const { return m_detail; }
    LiveDot* liveDot() const { return m_dot; }
    ReloadButton* reloadButton() const { return m_reload; }

private:
    void restyleTitle();

    bool m_live = false;
    double m_tracking = kTracking;
    LiveDot* m_dot;
    TextLabel* m_title;
    TextLabel* m_count;
    TextLabel* m_detail;
    ReloadButton* m_reload;
    std::function<void()> m_action;
};

// The empty state of a mode: a large symbol, a title and an explanation that wraps into
// centred lines, 50 below the top and 20 in from each side.
class ModeEmpty : public QWidget {
    Q_OBJECT
public:
    ModeEmpty(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    void setContent(const QString& icon, const QString& title, const QString& subtitle);
    QString icon() const;
    QString title() const;
    QString subtitle() const;

    QWidget* iconView() const { return m_icon; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* subtitleLabel() const { return m_subtitle; }

private:
    QWidget* m_icon;
    TextLabel* m_title;
    TextLabel* m_subtitle;
};

// A small accent spinner over a title and, when given, a second line; 54 below the top and
// 20 in from each side.
class LoadingBlock : public QWidget {
    Q_OBJECT
public:
    explicit LoadingBlock(const QString& title, std::optional<QString> subtitle = std::nullopt,
                          QWidget* parent = nullptr);

    void setContent(const QString& title, std::optional<QString> subtitle);
    QString title() const;
    std::optional<QString> subtitle() const;

    Spinner* spinner() const { return m_spinner; }
    TextLabel* titleLabel() const { return m_title; }
    TextLabel* subtitleLabel() const { return m_subtitle; }

private:
    Spinner* m_spinner;
    TextLabel* m_title;
    TextLabel* m_subtitle;
};

// A titled list of match rows: a header (live dot for the live list, the title, the number of
// matches, the competition text when a catalogue competition is selected) over one row per
// match, with hairlines between rows (57 in from the leading edge; none after the last).
//
// Setting new matches keeps the row of every match that stays (by id) and only repaints rows
// whose drawing changes, so a clock tick or a live poll neither rebuilds the list nor moves
// the scroll position.
class MatchSection : public QWidget {
    Q_OBJECT
public:
    static constexpr double kSeparatorInset = 57;

    MatchSection(const QString& title, bool live, QWidget* parent = nullptr);

    // The matches in display order, with the store's selection and clock.
    void setMatches(const MatchStore& store, const QList<Match>& matches);
    // The same from plain values: `subtitle` is the header's competition text.
    void setMatches(const QList<Match>& matches, bool showLeague, double now,
                    std::optional<QString> subtitle);
    // Only the clock moved.
    void setNow(double now);
    // The loader the rows ask for logos (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader);

    SectionHeader* header() const { return m_header; }
    // The rows and separators in display order.
    QList<MatchRow*> rows() const;
    QList<Separator*> separators() const { return m_separators; }

private:
    void arrange();

    SectionHeader* m_header;
    QVBoxLayout* m_layout;
    QList<QPointer<MatchRow>> m_rows;
    QList<Separator*> m_separators;
    ImageLoader* m_loader = nullptr;
};
