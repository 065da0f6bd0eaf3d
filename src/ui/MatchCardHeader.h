#pragma once
#include "model/Match.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>

class ImageLoader;
class QPainter;

// One placed text of a card. Wrapped lines are joined by "\n" and drawn one line height
// apart from the top of `rect`.
struct CardText {
    QString text; // as drawn: shrunk, cut or wrapped to fit
    QFont font;
    QColor color;
    QRectF rect;
    friend bool operator==(const CardText&, const CardText&) = default;

    void paint(QPainter& painter) const;
};

// A team logo of a card: the image, or the fallback circle with the name's initial.
struct CardLogo {
    std::optional<QString> url;
    std::optional<QString> colorHex;
    QString fallback;
    QRectF rect;
    friend bool operator==(const CardLogo&, const CardLogo&) = default;
};

// The competition chip of an odds card: its short name in a tinted capsule.
struct CardChip {
    CardText label;
    QColor fill;
    QRectF rect;
    friend bool operator==(const CardChip&, const CardChip&) = default;
};

// The first row of the prediction and odds cards: home logo and name, "vs", away name and
// logo, then at the trailing edge an optional competition chip and the kick-off
// ("今天 20:00"). The chip and the kick-off keep their width; the team names give way and are
// cut with "…".
struct MatchCardHeader {
    static constexpr double kSpacing = 5;
    static constexpr double kLogoSize = 13;
    static constexpr double kSpacerMinimum = 4;

    // Whether the kick-off text wraps onto more lines in a very narrow card (the prediction
    // card) or is cut on one line (the odds card).
    enum class Kickoff { wraps, oneLine };

    CardLogo homeLogo;
    CardText home;
    CardText vs;
    CardText away;
    CardLogo awayLogo;
    std::optional<CardChip> chip;
    CardText kickoff;
    QRectF rect; // the whole row

    friend bool operator==(const MatchCardHeader&, const MatchCardHeader&) = default;

    // The row for `width`, its top at `top`; `chip` is the competition text when the chip is
    // shown. `now` is the clock the day label compares the kick-off with.
    static MatchCardHeader layout(const Match& match, const std::optional<QString>& chip, Kickoff kickoff,
                                  double now, double width, double top);
    // "今天 20:00": the day label against `now`, a space, the kick-off's clock time.
    static QString kickoffText(const Match& match, double now);

    void paint(QPainter& painter, ImageLoader& loader) const;
};

namespace CardLayout {

// Widths for texts that share `available`: each keeps its natural width when all fit;
// otherwise the narrow ones keep theirs and the rest split what is left evenly.
QList<double> share(const QList<double>& natural, double available);

// A text cut with "…" to at most `width`, placed at (x, top).
CardText cut(const QString& text, const QFont& font, const QColor& color, double width, double x, double top);

// The font shrunk, when texts measured by `needed` do not fit `width`, to the largest of
// 95 %, 90 %, ... of its size that fits, but not below `minimumScale`. Steps rather than the
// exact fit, so that the cards of a list share a few sizes: each size is a font of its own.
QFont shrunk(const QFont& font, const std::function<double(const QFont&)>& needed, double width,
             double minimumScale);
// One line in `width`: the font shrunk as above, then the text cut with "…" if still too long.
CardText fitted(const QString& text, const QFont& font, const QColor& color, double width,
                double minimumScale, double x, double top);

// The clock the cards use unless given another: the system time in seconds since 1970.
double systemNow();

} // namespace CardLayout
