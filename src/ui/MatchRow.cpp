/*
 * Lays out and paints one row of a match list. A static layout step turns a match, the league
 * choice, a clock reading and a width into a MatchRowContent with the texts, colours and
 * rectangles; painting reads that content and adds the hover tint. New matches and clock readings
 * are stored in the members before relayout() builds fresh content from them and hands it to
 * showContent(); a resize takes the same path. A clock reading that changes neither the day label
 * nor the countdown stops before the layout. The context menu and openPage() share pageUrl(), so
 * both apply the same check to the match id.
 */
#include "MatchRow.h"

#include "Color.h"
#include "Paint.h"
#include "ShownContent.h"
#include "TeamLogo.h"
#include "Theme.h"
#include "model/Catalog.h"
#include "model/Format.h"
#include "model/TeamNames.h"
#include "net/ServiceAddress.h"
#include "platform/DarkPalette.h"
#include "platform/Fonts.h"
#include "platform/UrlOpener.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

using Text = MatchRowContent::Text;
using Weight = Fonts::Weight;
using Design = Fonts::Design;

// Spacings of the row's inner stacks.
constexpr double kTimeLineSpacing = 2;
constexpr double kTeamLineSpacing = 3;
constexpr double kTeamInnerSpacing = 6;
constexpr double kNameMinimumGap = 4; // the spacer between a name and its score
constexpr double kLeagueSpacing = 4;
constexpr double kLeagueDot = 4;
constexpr double kNameMinimumScale = 0.8;
// A status text longer than the time column wraps; the service's texts take one or two lines.
constexpr int kTimeColumnMaxLines = 3;

double lineHeight(const QFont& font)
{
    return QFontMetricsF(font).height();
}

// The row's fonts, made once for the screen's resolution (rows are laid out on the main
// thread only).
struct RowFonts {
    // Zero is no real resolution, so the first call of rowFonts() finds a difference and fills the
    // struct.
    double dpi = 0;
    QFont day, clock, status, countdown, live, league, round, name, winnerName, score;
    // Measured together with the fonts, so teamLineHeight() need not build font metrics for each
    // row.
    double nameHeight = 0, scoreHeight = 0;
};

// Returns one shared set that is rebuilt in place when the logical resolution changes. The
// reference stays valid, but the fonts behind it may change at a later call; the texts of a layout
// therefore keep their own QFont.
const RowFonts& rowFonts()
{
    static RowFonts fonts;
    const double dpi = Fonts::logicalDpi();
    if (fonts.dpi != dpi) {
        fonts.dpi = dpi;
        fonts.day = Fonts::ui(9, Weight::semibold);
        fonts.clock = Fonts::ui(12, Weight::bold, Design::monospaced);
        fonts.status = Fonts::ui(8, Weight::heavy);
        fonts.countdown = Fonts::ui(8, Weight::bold);
        fonts.live = Fonts::ui(8, Weight::heavy);
        fonts.league = Fonts::ui(8, Weight::bold);
        fonts.round = Fonts::ui(8, Weight::medium);
        fonts.name = Fonts::ui(12);
        fonts.winnerName = Fonts::ui(12, Weight::bold);
        fonts.score = Fonts::ui(13, Weight::bold, Design::rounded);
        fonts.nameHeight = lineHeight(fonts.name);
        fonts.scoreHeight = lineHeight(fonts.score);
    }
    return fonts;
}

// A one-line text at its natural width.
Text natural(const QString& text, const QFont& font, const QColor& color)
{
    // The rectangle starts at 0,0 and only its size counts here; layout() and teamLine() move it
    // into place later.
    return Text{text, font, color, QRectF(0, 0, Paint::textWidth(text, font), lineHeight(font))};
}

// A one-line text cut with "…" to fit `width` (a league line that meets a narrow row).
Text cut(const QString& text, const QFont& font, const QColor& color, double width)
{
    const Paint::CutLine line = Paint::cutLine(text, font, width);
    // The box gets the width of the cut text, not the width on offer, so what follows can be
    // placed directly at its right edge.
    return Text{line.text, font, color, QRectF(0, 0, line.width, lineHeight(font))};
}

// Lines of at most `width`, broken between words (and between Chinese characters) only: a
// single word that is too long keeps its line and overhangs a little. At most `maxLines`.
QStringList wordLines(const QString& text, const QFont& font, double width, int maxLines)
{
    // QTextLayout finds the breaks one line at a time. The lines before the last permitted one are
    // copied as they fall; the last one takes all the text that remains and is elided. With a
    // limit of 3, a text that needs five lines gives lines one and two whole and lines three to
    // five as one shortened line.
    QStringList lines;
    QTextLayout layout(text, font);
    QTextOption option;
    // WordWrap breaks at word boundaries only; a mode that may break anywhere would split a long
    // word instead of letting it overhang.
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's text range is read, since it decides where the
        // line ends.
        line.setLineWidth(width);
        if (lines.size() == maxLines - 1) {
            lines << Paint::elided(text.mid(line.textStart()).trimmed(), font, width);
            break;
        }
        // Trimming drops the space at the break, which would otherwise push the centred line off
        // the middle.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

// A text of the time column: centred in its 46 wide box, wrapping when too long.
Text centred(const QString& text, const QFont& font, const QColor& color)
{
    QStringList lines{text};
    if (Paint::textWidth(text, font) > MatchRow::kTimeColumnWidth)
        lines = wordLines(text, font, MatchRow::kTimeColumnWidth, kTimeColumnMaxLines);
    // Counts at least one line, so the box never collapses to zero height even if the wrapping
    // yields nothing.
    const double height = lineHeight(font) * std::max<qsizetype>(1, lines.size());
    return Text{lines.join(QLatin1Char('\n')), font, color, QRectF(0, 0, MatchRow::kTimeColumnWidth, height)};
}

// Tests live first and finished second; every other state falls through to the softened accent
// colour, just as statusText() gives those states "VS".
QColor statusColor(const Match& match)
{
    if (match.isLive())
        return Theme::live();
    if (match.isFinished())
        return Theme::textTertiary();
    return Paint::withOpacity(Theme::accent(), 0.75);
}

// One side of a match, so that teamLine() can place home and away with the same code.
struct TeamInput {
    QString name;
    std::optional<QString> logo;
    std::optional<QString> color;
    std::optional<qint64> score;
    bool winner = false;
};

// One team line placed with its top at `top`, from `left` to `right`.
MatchRowContent::Team teamLine(const TeamInput& in, bool finished, bool showScore, double left, double right,
                               double top, double height)
{
    MatchRowContent::Team team;
    // Logo, name and score are each centred on this line, so their different heights do not shift
    // them against one another.
    const double middle = top + height / 2;
    team.logo = MatchRowContent::Logo{
        in.logo, in.color, in.name,
        QRectF(left, middle - MatchRow::kLogoSize / 2, MatchRow::kLogoSize, MatchRow::kLogoSize)};

    // Without a score the name ends 6 + 4 = 10 before `right`.
    double nameRight = right - kTeamInnerSpacing - kNameMinimumGap;
    if (showScore && in.score) {
        const QColor color = in.winner ? Theme::accent() : Theme::textSecondary();
        Text score = natural(QString::number(*in.score), rowFonts().score, color);
        // The score is placed before the name because its width decides how much the name may
        // take. With `right` at 200 and a score 8 wide, the score starts at 192 and the name must
        // end by 192 - 6 - 4 - 6 = 176.
        score.rect.moveTopLeft(QPointF(right - score.rect.width(), middle - score.rect.height() / 2));
        nameRight = score.rect.left() - kTeamInnerSpacing - kNameMinimumGap - kTeamInnerSpacing;
        team.score = score;
    }

    // Bold needs both a finished match and the winner flag, whereas the score's colour follows the
    // flag alone. In a finished match where neither side has the flag, both names are dimmed.
    const QFont& font = finished && in.winner ? rowFonts().winnerName : rowFonts().name;
    const QColor color = Paint::withOpacity(Theme::textPrimary(), finished && !in.winner ? 0.78 : 0.95);
    const double nameLeft = left + MatchRow::kLogoSize + kTeamInnerSpacing;
    // A narrow row can put the right limit left of the name's start; the width is then 0 instead
    // of negative.
    const double available = std::max(0.0, nameRight - nameLeft);
    const Paint::FittedLine fitted = Paint::fitLine(in.name, font, available, kNameMinimumScale);
    // Measured from the fitted font, which may be smaller than the one asked for; the height of
    // the original font would put a shrunk name off the middle.
    const double nameHeight = lineHeight(fitted.font);
    team.name = Text{fitted.text, fitted.font, color,
                     QRectF(nameLeft, middle - nameHeight / 2,
                            std::min(Paint::textWidth(fitted.text, fitted.font), available), nameHeight)};
    return team;
}

// Height of one team line: the tallest of logo, name and, if it is shown, score. It uses the
// regular name font and must count the same parts that teamLine() places, or a score could reach
// beyond its line.
double teamLineHeight(bool withScore)
{
    double height = std::max(MatchRow::kLogoSize, rowFonts().nameHeight);
    if (withScore)
        height = std::max(height, rowFonts().scoreHeight);
    return height;
}

} // namespace

MatchRow::MatchRow(const Match& match, bool showLeague, double now, QWidget* parent)
    : QWidget(parent), m_match(match), m_showLeague(showLeague), m_now(now)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The row does not fill its whole area when it paints, so Qt has to keep drawing what lies
    // behind it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_clockTexts = clockTexts(m_match, m_now);
    // The width here is provisional; resizeEvent() lays the row out again once the real one is
    // known. Doing it now gives sizeHint() a height from the start.
    m_content = layout(m_match, m_showLeague, m_now, width());
    m_images.watch({m_match.homeLogo, m_match.awayLogo});
}

QString MatchRow::statusText(const Match& match)
{
    if (match.isLive())
        return match.detail;
    // Any match that is neither live nor finished gets "VS", whatever its detail says.
    if (!match.isFinished())
        return QStringLiteral("VS");
    if (match.detail == QLatin1String("FT"))
        return QStringLiteral("完场");
    if (match.detail == QLatin1String("AET"))
        return QStringLiteral("加时");
    if (match.detail == QLatin1String("FT-Pens"))
        return QStringLiteral("点球");
    // A finished match with a detail other than the three above shows that detail unchanged.
    return match.detail;
}

// Works in two passes. The first builds the time texts and the capsule at 0,0 and adds up the
// column heights, because the tallest part sets the row's height. The second moves those parts to
// their places, each block centred vertically, and fits the league and team lines into the width
// left between the rule and the capsule.
MatchRowContent MatchRow::layout(const Match& match, bool showLeague, double now, double width)
{
    const RowFonts& fonts = rowFonts();
    MatchRowContent c;
    c.padding = showLeague ? 7 : 6;
    const double kickoff = match.timestamp;

    // Time column.
    c.day = centred(Format::dayLabel(kickoff, now), fonts.day, Theme::textTertiary());
    c.clock = centred(Format::time(kickoff), fonts.clock, Theme::textPrimary());
    c.status = centred(statusText(match), fonts.status, statusColor(match));
    const double timeHeight = c.day.rect.height() + kTimeLineSpacing + c.clock.rect.height() +
                              kTimeLineSpacing + c.status.rect.height();

    // Trailing capsule (its height may set the row's).
    if (match.isUpcoming()) {
        MatchRowContent::Capsule capsule;
        capsule.kind = MatchRowContent::Capsule::Kind::countdown;
        capsule.label = natural(Format::relative(kickoff, now), fonts.countdown, Theme::accent());
        capsule.fill = Paint::withOpacity(Theme::accent(), 0.1);
        // The added 12 and 6 are twice the insets 6 and 3 by which the label is moved further
        // down; change them together or the label leaves the middle of its capsule.
        capsule.rect = QRectF(0, 0, capsule.label.rect.width() + 12, capsule.label.rect.height() + 6);
        c.trailing = capsule;
    } else if (match.isLive()) {
        MatchRowContent::Capsule capsule;
        capsule.kind = MatchRowContent::Capsule::Kind::live;
        capsule.label = natural(QStringLiteral("LIVE"), fonts.live, Theme::live());
        capsule.fill = Paint::withOpacity(Theme::live(), 0.14);
        // Here the insets are 5 and 2, hence 10 and 4.
        capsule.rect = QRectF(0, 0, capsule.label.rect.width() + 10, capsule.label.rect.height() + 4);
        c.trailing = capsule;
    }

    // Team column height.
    const bool showScore = !match.isUpcoming();
    const QFont& leagueFont = fonts.league;
    const QFont& roundFont = fonts.round;
    double leagueHeight = 0;
    if (showLeague) {
        // The round's font counts only when there is a round, so a league line without one is no
        // taller than it needs to be.
        leagueHeight = std::max(kLeagueDot, lineHeight(leagueFont));
        if (match.round)
            leagueHeight = std::max(leagueHeight, lineHeight(roundFont));
    }
    // The two lines are measured separately: if just one side has a score, only that line can grow
    // for it.
    const double homeHeight = teamLineHeight(showScore && match.homeScore);
    const double awayHeight = teamLineHeight(showScore && match.awayScore);
    const double teamHeight =
        (showLeague ? leagueHeight + kTeamLineSpacing : 0) + homeHeight + kTeamLineSpacing + awayHeight;

    // The rule's 34 is a lower bound, so a row is never less than 34 + 2 * 6 = 46 high, or 48 with
    // the league line.
    double contentHeight = std::max({timeHeight, kRuleHeight, teamHeight});
    if (c.trailing)
        contentHeight = std::max(contentHeight, c.trailing->rect.height());
    c.size = QSizeF(std::max(0.0, width), contentHeight + 2 * c.padding);
    const double top = c.padding;
    // Top of a block centred in the content area. With padding 7 and a content height of 50, the
    // 34 high rule starts at 7 + (50 - 34) / 2 = 15.
    const auto centreTop = [&](double height) { return top + (contentHeight - height) / 2; };

    // Time column, centred as a block.
    double y = centreTop(timeHeight);
    c.day.rect.moveTop(y);
    y += c.day.rect.height() + kTimeLineSpacing;
    c.clock.rect.moveTop(y);
    y += c.clock.rect.height() + kTimeLineSpacing;
    c.status.rect.moveTop(y);

    // At x = 46 + 10 = 56 and 1 wide, so the team column starts at 57 + 10 = 67 whatever the row's
    // width.
    c.rule = QRectF(kTimeColumnWidth + kSpacing, centreTop(kRuleHeight), 1, kRuleHeight);

    // The team column stretches from after the rule to the trailing part, less the spacings
    // around the spacer between them.
    const double teamLeft = c.rule.right() + kSpacing;
    double teamRight = width - kSpacing;
    if (c.trailing) {
        // The capsule ends at the row's right edge. In a row 300 wide, a capsule 50 wide starts at
        // 250 and the team column ends at 250 - 2 * 10 = 230.
        c.trailing->rect.moveTopLeft(
            QPointF(width - c.trailing->rect.width(), centreTop(c.trailing->rect.height())));
        const double h = c.trailing->kind == MatchRowContent::Capsule::Kind::live ? 5 : 6;
        const double v = c.trailing->kind == MatchRowContent::Capsule::Kind::live ? 2 : 3;
        c.trailing->label.rect.moveTopLeft(c.trailing->rect.topLeft() + QPointF(h, v));
        teamRight = c.trailing->rect.left() - 2 * kSpacing;
    }
    // In a very narrow row the capsule would push the right limit past the left one; the column
    // then has no width instead of a negative one.
    teamRight = std::max(teamLeft, teamRight);

    y = centreTop(teamHeight);
    if (showLeague) {
        const Competition* competition = Catalog::byID(match.leagueID);
        MatchRowContent::League league;
        // A league id that the catalogue does not know gets a grey dot.
        league.dotColor = colorFromHex(competition ? competition->colorHex : QStringLiteral("888888"));
        league.dot = QRectF(teamLeft, y + (leagueHeight - kLeagueDot) / 2, kLeagueDot, kLeagueDot);
        const double nameLeft = league.dot.right() + kLeagueSpacing;
        league.name =
            cut(Catalog::nameOrID(match.leagueID), leagueFont, Theme::textTertiary(), teamRight - nameLeft);
        league.name.rect.moveTopLeft(QPointF(nameLeft, y + (leagueHeight - league.name.rect.height()) / 2));
        if (match.round) {
            // The round starts where the cut name ends and gets only the rest of the line, so the
            // league name has precedence.
            const double roundLeft = league.name.rect.right() + kLeagueSpacing;
            Text round = cut(*match.round, roundFont, Paint::withOpacity(Theme::textTertiary(), 0.72),
                             teamRight - roundLeft);
            round.rect.moveTopLeft(QPointF(roundLeft, y + (leagueHeight - round.rect.height()) / 2));
            league.round = round;
        }
        c.league = league;
        y += leagueHeight + kTeamLineSpacing;
    }

    const TeamInput home{TeamNames::localized(match.home, match.homeShort), match.homeLogo, match.homeColor,
                         match.homeScore, match.homeWinner};
    const TeamInput away{TeamNames::localized(match.away, match.awayShort), match.awayLogo, match.awayColor,
                         match.awayScore, match.awayWinner};
    c.home = teamLine(home, match.isFinished(), showScore, teamLeft, teamRight, y, homeHeight);
    y += homeHeight + kTeamLineSpacing;
    c.away = teamLine(away, match.isFinished(), showScore, teamLeft, teamRight, y, awayHeight);
    return c;
}

// Gives nothing for an id that fails the check and for an address the opener would not accept.
// Callers use the empty result to leave the menu item out or to report failure.
std::optional<QUrl> MatchRow::pageUrl(const QString& matchID)
{
    // The id comes from the data service: it may only ever name a match, never another path.
    if (!ServiceAddress::isPathSegment(matchID))
        return std::nullopt;
    const QUrl url = UrlOpener::openableUrl(ServiceAddress::webSite() +
                                            QStringLiteral("/soccer/match/_/gameId/") + matchID);
    if (url.isEmpty())
        return std::nullopt;
    return url;
}

// State

void MatchRow::setMatch(const Match& match, bool showLeague, double now)
{
    // The common case on every store change: the same match, perhaps a later clock.
    if (showLeague == m_showLeague && match == m_match) {
        setNow(now);
        return;
    }
    // Compared before m_match is overwritten; afterwards the old addresses are gone. Logos that
    // stay the same are not watched anew.
    const bool logosChanged = match.homeLogo != m_match.homeLogo || match.awayLogo != m_match.awayLogo;
    m_match = match;
    m_showLeague = showLeague;
    m_now = now;
    if (logosChanged)
        m_images.watch({m_match.homeLogo, m_match.awayLogo});
    relayout();
}

void MatchRow::setNow(double now)
{
    // The new reading is kept even when no text moves, so now() and the next layout use the latest
    // clock.
    if (now == m_now)
        return;
    m_now = now;
    // Only the day label and the countdown read the clock; a full layout only when one moves.
    if (clockTexts(m_match, now) == m_clockTexts)
        return;
    relayout();
}

// The countdown is empty for a match that is not upcoming, so for such a match only a new day
// label can cause a layout.
std::pair<QString, QString> MatchRow::clockTexts(const Match& match, double now)
{
    return {Format::dayLabel(match.timestamp, now),
            match.isUpcoming() ? Format::relative(match.timestamp, now) : QString()};
}

void MatchRow::relayout()
{
    // Stored along with the content they belong to. If they stayed behind, setNow() would compare
    // with texts that are no longer on screen.
    m_clockTexts = clockTexts(m_match, m_now);
    showContent(*this, m_content, layout(m_match, m_showLeague, m_now, width()));
}

QSize MatchRow::sizeHint() const
{
    // The width leaves room for the fixed parts and two logo widths: 46 + 20 + 1 + 30 = 97. The
    // height is that of the last layout, rounded up so a fractional height loses no pixels.
    return {int(std::ceil(kTimeColumnWidth + 2 * kSpacing + 1 + 2 * kLogoSize)),
            int(std::ceil(m_content.size.height()))};
}

QSize MatchRow::minimumSizeHint() const
{
    return sizeHint();
}

void MatchRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Pointer

void MatchRow::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // The tint is not part of the content that relayout() passes on, so entering and leaving must
    // ask for the repaint themselves.
    if (!m_hovering) {
        m_hovering = true;
        update();
    }
}

void MatchRow::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (m_hovering) {
        m_hovering = false;
        update();
    }
}

// Leaves the menu untouched when the match has no page; contextMenuEvent() then shows no menu at
// all.
bool MatchRow::fillContextMenu(QMenu& menu)
{
    if (!pageUrl(m_match.id))
        return false;
    QAction* action = menu.addAction(QStringLiteral("在浏览器中查看比赛"));
    // The id, not the row: the list may replace the row while the menu is open.
    connect(action, &QAction::triggered, action, [id = m_match.id] {
        if (const std::optional<QUrl> url = pageUrl(id))
            UrlOpener::open(url->toString(QUrl::FullyEncoded));
    });
    return true;
}

bool MatchRow::openPage() const
{
    const std::optional<QUrl> url = pageUrl(m_match.id);
    // Without an address the opener is not called at all.
    return url && UrlOpener::open(url->toString(QUrl::FullyEncoded));
}

void MatchRow::contextMenuEvent(QContextMenuEvent* event)
{
    // Not the row's child and not modal: the list may delete the row while the menu is open.
    auto* menu = new QMenu;
    DarkPalette::apply(menu);
    if (!fillContextMenu(*menu)) {
        // Nothing else owns the menu at this point, so it has to be deleted here.
        delete menu;
        return;
    }
    event->accept();
    // With no parent to free it, the menu deletes itself on closing. popup() returns at once, so a
    // menu on the stack would be gone before the user could choose.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Painting

namespace {

// Centres each line in its box, which matters for the time column, whose boxes are wider than
// their texts. TextDontClip lets an overlong word overhang instead of being cut off.
void drawText(QPainter& painter, const Text& text)
{
    painter.setFont(text.font);
    painter.setPen(text.color);
    painter.drawText(text.rect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text.text);
}

} // namespace

void MatchRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const MatchRowContent& c = m_content;

    // Drawn first, so the tint lies beneath the texts and logos.
    if (m_hovering)
        painter.fillRect(rect(), Paint::white(0.035));

    drawText(painter, c.day);
    drawText(painter, c.clock);
    drawText(painter, c.status);
    painter.fillRect(c.rule, Theme::separator());

    if (c.league) {
        // Without this the dot would get an outline in the colour of the text drawn before it.
        // drawText() sets its own pen again.
        painter.setPen(Qt::NoPen);
        painter.setBrush(c.league->dotColor);
        painter.drawEllipse(c.league->dot);
        drawText(painter, c.league->name);
        if (c.league->round)
            drawText(painter, *c.league->round);
    }

    for (const MatchRowContent::Team* team : {&c.home, &c.away}) {
        TeamLogo::paint(painter, team->logo.rect, team->logo.url, team->logo.colorHex, team->logo.fallback,
                        m_images.loader());
        drawText(painter, team->name);
        if (team->score)
            drawText(painter, *team->score);
    }

    if (c.trailing) {
        // The fill has to come before the label, which it would otherwise cover.
        painter.fillPath(Paint::capsule(c.trailing->rect), c.trailing->fill);
        drawText(painter, c.trailing->label);
    }
}
