#pragma once
#include "model/Match.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class ImageLoader;
class MatchRow;
class KeyedRows;
class MatchStore;
class SectionHeader;
class Separator;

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
    // The loader the rows ask for logos (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader);

    SectionHeader* header() const { return m_header; }
    // The rows and separators in display order.
    QList<MatchRow*> rows() const;
    QList<Separator*> separators() const;

private:
    SectionHeader* m_header;
    KeyedRows* m_rows;
    ImageLoader* m_loader = nullptr;
};
