#pragma once
#include "ImageWatch.h"
#include "model/Match.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <optional>
#include <utility>

class ImageLoader;
class QMenu;

// What a match row draws, placed for one width: every text with its font, colour and line box,
// the logos, the league line and the trailing capsule. Rectangles are in row coordinates
// (the padded row starts at 0,0). Equal contents draw equal pixels, so a row compares its old
// and new content to decide whether to repaint.
struct MatchRowContent {
    struct Text {
        QString text; // as drawn: shrunk or cut to fit; wrapped lines joined by "\n"
        QFont font;
        QColor color;
        QRectF rect;
        friend bool operator==(const Text&, const Text&) = default;
    };
    struct Logo {
        std::optional<QString> url;
        std::optional<QString> colorHex;
        QString fallback;
        QRectF rect;
        friend bool operator==(const Logo&, const Logo&) = default;
    };
    struct Team {
        Logo logo;
        Text name;
        std::optional<Text> score;
        friend bool operator==(const Team&, const Team&) = default;
    };
    struct League {
        QColor dotColor;
        QRectF dot;
        Text name;
        std::optional<Text> round;
        friend bool operator==(const League&, const League&) = default;
    };
    struct Capsule {
        enum class Kind { countdown, live };
        Kind kind = Kind::countdown;
        Text label;
        QColor fill;
        QRectF rect;
        friend bool operator==(const Capsule&, const Capsule&) = default;
    };

    QSizeF size;
    double padding = 0; // above and below the content
    Text day;
    Text clock;
    Text status;
    QRectF rule;
    std::optional<League> league;
    Team home;
    Team away;
    std::optional<Capsule> trailing;

    friend bool operator==(const MatchRowContent&, const MatchRowContent&) = default;
};

// One match of the match lists: on the left the kick-off day, clock time and status word, a thin
// rule, the two teams with logo, Chinese name and (once started) score, optionally a league line
// above them, and on the right a countdown or "LIVE" capsule. Tinted while the pointer is over
// it; its context menu opens the match's page on the web site.
//
// The row paints everything itself (no child widgets). It repaints only when what it shows
// changes: a new match, a different league choice, or a clock that moves its day label or
// countdown.
class MatchRow : public QWidget {
    Q_OBJECT
public:
    // Widths of the fixed parts.
    static constexpr double kTimeColumnWidth = 46;
    static constexpr double kSpacing = 10;
    static constexpr double kRuleHeight = 34;
    static constexpr double kLogoSize = 15;

    MatchRow(const Match& match, bool showLeague, double now, QWidget* parent = nullptr);

    const Match& match() const { return m_match; }
    bool showLeague() const { return m_showLeague; }
    double now() const { return m_now; }
    bool hovering() const { return m_hovering; }
    const MatchRowContent& content() const { return m_content; }

    // Each repaints only when the drawing changes.
    void setMatch(const Match& match, bool showLeague, double now);
    void setNow(double now);
    // The loader that logos are asked of (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader) { m_images.setLoader(loader); }

    // The pure half: what the row shows for these inputs at this width.
    static MatchRowContent layout(const Match& match, bool showLeague, double now, double width);
    // The status word of the time column ("完场", "点球", the live clock, "VS", ...).
    static QString statusText(const Match& match);
    // The match page on the web site; nothing when the id is not one clean path segment or the
    // address would not be an http or https one.
    static std::optional<QUrl> pageUrl(const QString& matchID);

    // Puts the row's menu items into `menu`; false when it has none.
    bool fillContextMenu(QMenu& menu);
    // Asks the opener to show the match page; false when there is none or it failed.
    bool openPage() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The texts that depend on the clock: day label and countdown.
    static std::pair<QString, QString> clockTexts(const Match& match, double now);
    void relayout();

    Match m_match;
    bool m_showLeague;
    double m_now;
    bool m_hovering = false;
    MatchRowContent m_content;
    std::pair<QString, QString> m_clockTexts;
    ImageWatch m_images{this};
};
