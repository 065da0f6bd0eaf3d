/*
 * Lays out and paints one row of a leader board. layout() turns the data and a width into a
 * content value with every text, shape and rectangle, and paintEvent() draws that stored value
 * without measuring again. The constructor, setData() and resizeEvent() bring it up to date, the
 * last two through relayout(), which hands the old and the new content to showContent(). Heights
 * are settled before anything is placed, because the parts are centred on one middle line, while
 * the horizontal places come from columns(). The club logo's url is handed to the image watch
 * separately, at construction and when it changes.
 */
#include "PlayerLeaderRowView.h"

#include "Paint.h"
#include "ShownContent.h"
#include "TableHeader.h"
#include "TeamLogo.h"
#include "Theme.h"
#include "model/TeamNames.h"
#include "platform/Fonts.h"
#include "platform/Symbols.h"

#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

using Text = PlayerLeaderRowContent::Text;
using Weight = Fonts::Weight;
using Design = Fonts::Design;

constexpr double kBlockSpacing = 5;  // avatar to name column
constexpr double kColumnSpacing = 1; // name line to club line
constexpr double kClubSpacing = 3;   // club logo to club name
// Set at 10.5, the name may shrink to 8.4 before it is cut.
constexpr double kNameMinimumScale = 0.8;
constexpr int kFallbackLength = 4; // user-perceived characters of the athlete id

// The row's fonts, made once for the screen's resolution (rows are laid out on the main
// thread only).
struct RowFonts {
    // Differs from any real resolution, so the first call of rowFonts() builds the fonts.
    double dpi = 0;
    QFont rank, jersey, name, club, matches, stat;
};

// Returns one shared set that is rebuilt in place when the logical resolution differs from the
// last one seen. The reference stays valid, but its fonts may change with a later call.
const RowFonts& rowFonts()
{
    static RowFonts fonts;
    const double dpi = Fonts::logicalDpi();
    if (fonts.dpi != dpi) {
        fonts.dpi = dpi;
        fonts.rank = Fonts::ui(9, Weight::bold, Design::rounded);
        fonts.jersey = Fonts::ui(8, Weight::bold, Design::rounded);
        fonts.name = Fonts::ui(10.5, Weight::medium);
        fonts.club = Fonts::ui(8);
        fonts.matches = Fonts::ui(9, Weight::medium, Design::monospaced);
        // The digits of the standard family are all of one width, as monospaced digits ask.
        fonts.stat = Fonts::ui(10, Weight::bold, Design::rounded);
    }
    return fonts;
}

// A one-line text placed in the frame [left, right] (leading, trailing or centred), cut with
// "…" when it is wider, its line box centred on `middle`.
Text framed(const QString& text, const QFont& font, const QColor& color, double left, double right,
            double middle, Qt::Alignment alignment)
{
    // A frame whose right edge lies left of its left edge counts as empty, so cutLine() is not
    // offered a negative width.
    const double available = std::max(0.0, right - left);
    const auto [shown, width] = Paint::cutLine(text, font, available);
    // The box is as wide as the shown text, not as the frame. In a frame from 10 to 34 a text 14
    // wide starts at 10 when leading, at 20 when trailing and at 15 when centred.
    double x = left;
    if (alignment & Qt::AlignRight)
        x = right - width;
    else if (alignment & Qt::AlignHCenter)
        x = left + (available - width) / 2;
    const double height = Paint::lineHeight(font);
    return Text{shown, font, color, QRectF(x, middle - height / 2, width, height)};
}

} // namespace

// layout(), columns() and sizeHint() all ask here, which keeps their number of columns, order and
// widths in step. A new kind of column needs adding in this one place.
QList<PlayerLeaderRowView::StatColumn> PlayerLeaderRowView::statColumns(PlayerStatCategory board)
{
    switch (board) {
    case PlayerStatCategory::goals:
        return {{PlayerStatCategory::goals, true, kPairColumnWidth},
                {PlayerStatCategory::assists, false, kPairColumnWidth}};
    case PlayerStatCategory::assists:
        return {{PlayerStatCategory::assists, true, kPairColumnWidth},
                {PlayerStatCategory::goals, false, kPairColumnWidth}};
    default:
        return {{board, true, kSingleColumnWidth}};
    }
}

PlayerLeaderRowView::Columns PlayerLeaderRowView::columns(PlayerStatCategory board, double width)
{
    // The table's header row places its labels by the same rule.
    QList<TableColumn> list{{QString(), kRankWidth}, {QString(), 0}, {QString(), kMatchesWidth}};
    // The player column above is listed with width 0 and takes what the others leave.
    for (const StatColumn& stat : statColumns(board))
        list.append({QString(), stat.width});
    const QList<std::pair<double, double>> spans =
        tableColumnSpans(list, kSpacing, kHorizontalPadding, width);
    const auto span = [&](qsizetype i) { return Span{spans[i].first, spans[i].second}; };
    // The indices follow the order in which the list was built: place, player, matches, then the
    // statistics from 3 on. A column inserted before the statistics shifts them and has to be
    // matched here.
    Columns c{span(0), span(1), span(2), {}};
    for (qsizetype i = 3; i < spans.size(); ++i)
        c.stats.append(span(i));
    return c;
}

QString PlayerLeaderRowView::statText(double value)
{
    // Only a value known to fit is converted: casting anything else to an integer is undefined.
    constexpr double kLimit = 9223372036854775808.0; // 2^63
    if (std::isfinite(value) && value == std::round(value) && value >= -kLimit && value < kLimit)
        return QString::number(static_cast<qint64>(value));
    // "%.1f" without the user's locale: the largest double has 309 integer digits.
    char buffer[400];
    // The longest result has 312 characters: a sign, 309 digits, the point and one decimal. The
    // buffer holds that, so the call cannot run out of room.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    // to_chars() writes no terminating zero; the length has to come from the end pointer.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString PlayerLeaderRowView::fallbackName(const QString& athleteID)
{
    // Whole user-perceived characters: an emoji or a letter with its marks is never split.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, athleteID);
    // Holds the last boundary found. An id of three characters gives boundaries for those three
    // and then -1, so it is kept whole; an empty id leaves 0 and the name is the prefix alone.
    qsizetype end = 0;
    for (int i = 0; i < kFallbackLength; ++i) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            break;
        end = next;
    }
    return QStringLiteral("球员 ") + athleteID.left(end);
}

QString PlayerLeaderRowView::playerName(const QString& athleteID, const std::optional<PlayerProfile>& profile)
{
    return profile ? profile->name : fallbackName(athleteID);
}

PlayerLeaderRowContent PlayerLeaderRowView::layout(int rank, const PlayerLeaderEntry& entry,
                                                   const std::optional<PlayerProfile>& profile,
                                                   const std::optional<StandingRow>& team,
                                                   PlayerStatCategory category, double width)
{
    const RowFonts& fonts = rowFonts();
    PlayerLeaderRowContent c;

    // Heights first: every part is centred on the row's middle.
    const double nameHeight = Paint::lineHeight(fonts.name);
    const double clubTextHeight = Paint::lineHeight(fonts.club);
    // The logo counts towards the height only when there is a club to show it for.
    const double clubHeight = team ? std::max(kLogoSize, clubTextHeight) : clubTextHeight;
    const double columnHeight = nameHeight + kColumnSpacing + clubHeight;
    const double blockHeight = std::max(kAvatarSize, columnHeight);
    // The tallest part sets the row's height. With a name line of 13 and a club line of 10 the
    // column is 13 + 1 + 10 = 24, more than the avatar's 16; if no other line is taller, the row
    // is 24 + 10 = 34 high and its middle lies at 17.
    const double contentHeight = std::max({Paint::lineHeight(fonts.rank), blockHeight,
                                           Paint::lineHeight(fonts.matches), Paint::lineHeight(fonts.stat)});
    c.size = QSizeF(std::max(0.0, width), contentHeight + 2 * kVerticalPadding);
    const double middle = kVerticalPadding + contentHeight / 2;

    const Columns spans = columns(category, width);
    c.rank = framed(QString::number(rank), fonts.rank, rank <= 3 ? Theme::accent() : Theme::textTertiary(),
                    spans.rank.left, spans.rank.right, middle, Qt::AlignLeft);
    const QList<StatColumn> stats = statColumns(category);
    // One index serves both lists, since columns() builds its statistic spans from the same
    // statColumns() result.
    for (qsizetype i = 0; i < stats.size(); ++i) {
        const QColor color = stats[i].accent ? Theme::accent() : Theme::textSecondary();
        // The value is looked up by the column's category, not the board's, so the second column
        // of a pair shows the other statistic.
        c.stats << framed(statText(entry.value(stats[i].category)), fonts.stat, color, spans.stats[i].left,
                          spans.stats[i].right, middle, Qt::AlignRight);
    }
    c.matches = framed(QString::number(entry.matches), fonts.matches, Theme::textSecondary(),
                       spans.matches.left, spans.matches.right, middle, Qt::AlignRight);
    const double blockLeft = spans.player.left;
    const double blockRight = spans.player.right;

    // Avatar.
    c.avatar.circle = QRectF(blockLeft, middle - kAvatarSize / 2, kAvatarSize, kAvatarSize);
    // An empty number is treated like a missing one. Exactly one of jersey and symbol gets set,
    // and paintEvent() goes by these two alone without looking at the profile.
    if (profile && profile->jersey && !profile->jersey->isEmpty()) {
        c.avatar.fill = Paint::white(0.07);
        c.avatar.jersey = framed(*profile->jersey, fonts.jersey, Theme::textSecondary(),
                                 c.avatar.circle.left(), c.avatar.circle.right(), middle, Qt::AlignHCenter);
    } else {
        c.avatar.fill = Paint::white(0.06);
        c.avatar.symbol = PlayerLeaderRowContent::Symbol{QStringLiteral("person.fill"), 8,
                                                         Theme::textTertiary(), c.avatar.circle};
    }

    // Name over club.
    const double columnLeft = c.avatar.circle.right() + kBlockSpacing;
    // In a very narrow row the avatar can use up the whole block; the column is then 0 wide, not
    // negative.
    const double columnWidth = std::max(0.0, blockRight - columnLeft);
    // Name and club are centred together as one block, so the name itself sits above the row's
    // middle.
    const double columnTop = middle - columnHeight / 2;

    const Paint::FittedLine fitted =
        Paint::fitLine(playerName(entry.id, profile), fonts.name, columnWidth, kNameMinimumScale);
    // A shrunk font has a lower line. It is centred in the full name height, so the club line
    // stays where it is however far the name shrinks: a line of 11 in a height of 13 moves down by
    // 1.
    const double fittedHeight = Paint::lineHeight(fitted.font);
    c.name = Text{fitted.text, fitted.font, Paint::withOpacity(Theme::textPrimary(), 0.94),
                  QRectF(columnLeft, columnTop + (nameHeight - fittedHeight) / 2,
                         std::min(Paint::textWidth(fitted.text, fitted.font), columnWidth), fittedHeight)};

    // Logo and club name share this middle, whichever of them is taller. With the heights of 13
    // and 10 above, the column starts at 5 and the club's middle is 5 + 13 + 1 + 5 = 24.
    const double clubMiddle = columnTop + nameHeight + kColumnSpacing + clubHeight / 2;
    if (team) {
        const QString clubName = TeamNames::localized(team->team, team->teamShort);
        // The localized name serves twice: as the club line and as the fallback handed on with the
        // logo.
        c.clubLogo = PlayerLeaderRowContent::Logo{
            team->logo, clubName, QRectF(columnLeft, clubMiddle - kLogoSize / 2, kLogoSize, kLogoSize)};
        // The name starts 12 after the column's leading edge, 9 for the logo and 3 for the gap. In
        // a narrower column the frame's edges cross, which framed() treats as no room.
        c.club = framed(clubName, fonts.club, Theme::textTertiary(), columnLeft + kLogoSize + kClubSpacing,
                        columnLeft + columnWidth, clubMiddle, Qt::AlignLeft);
    } else {
        c.club = framed(QStringLiteral("—"), fonts.club, Theme::textTertiary(), columnLeft,
                        columnLeft + columnWidth, clubMiddle, Qt::AlignLeft);
    }
    return c;
}

// State

PlayerLeaderRowView::PlayerLeaderRowView(int rank, const PlayerLeaderEntry& entry,
                                         const std::optional<PlayerProfile>& profile,
                                         const std::optional<StandingRow>& team, PlayerStatCategory category,
                                         QWidget* parent)
    : QWidget(parent), m_rank(rank), m_entry(entry), m_profile(profile), m_team(team), m_category(category)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Filled at once because sizeHint() reads the row's height from it, and a default content has
    // no valid size. There is no earlier drawing to compare with, so relayout() is not needed.
    m_content = layout(m_rank, m_entry, m_profile, m_team, m_category, width());
    m_images.watch({m_team ? m_team->logo : std::nullopt});
}

void PlayerLeaderRowView::setData(int rank, const PlayerLeaderEntry& entry,
                                  const std::optional<PlayerProfile>& profile,
                                  const std::optional<StandingRow>& team, PlayerStatCategory category)
{
    // The common case on every store change: nothing new for this row.
    if (rank == m_rank && category == m_category && entry == m_entry && profile == m_profile &&
        team == m_team)
        return;
    // No team and a team without a logo both give no url, so going from one to the other does not
    // count as a new logo.
    const auto logoOf = [](const std::optional<StandingRow>& row) {
        return row ? row->logo : std::optional<QString>();
    };
    // Has to be worked out before m_team is overwritten below, when the old url is lost.
    const bool logoChanged = logoOf(team) != logoOf(m_team);
    m_rank = rank;
    m_entry = entry;
    m_profile = profile;
    m_team = team;
    m_category = category;
    if (logoChanged)
        m_images.watch({m_team ? m_team->logo : std::nullopt});
    // Comes after the assignments, because relayout() reads the members and not the arguments.
    relayout();
}

void PlayerLeaderRowView::relayout()
{
    // Whatever else the row is to draw from its data belongs in PlayerLeaderRowContent: the old
    // and new drawings are told apart by their contents, and paintEvent() reads nothing else of
    // the data.
    showContent(*this, m_content, layout(m_rank, m_entry, m_profile, m_team, m_category, width()));
}

QSize PlayerLeaderRowView::sizeHint() const
{
    // The avatar alone stands for the player block, since name and club can be cut. A goals or
    // assists board comes to 144, a board with a single statistic to 126.
    double fixed = 2 * kHorizontalPadding + kRankWidth + kAvatarSize + kMatchesWidth + 3 * kSpacing;
    for (const StatColumn& column : statColumns(m_category))
        fixed += column.width + kSpacing;
    // Rounded up, so that a fractional line height does not lose its last pixel row.
    return {int(std::ceil(fixed)), int(std::ceil(m_content.size.height()))};
}

QSize PlayerLeaderRowView::minimumSizeHint() const
{
    return sizeHint();
}

void PlayerLeaderRowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // width() already gives the new width here, and the spans and cut texts depend on it.
    relayout();
}

// Painting

void PlayerLeaderRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const PlayerLeaderRowContent& c = m_content;

    c.rank.draw(painter);

    painter.setPen(Qt::NoPen);
    painter.setBrush(c.avatar.fill);
    // Drawn before the number or symbol, which lies on top of the circle.
    painter.drawEllipse(c.avatar.circle);
    if (c.avatar.jersey)
        c.avatar.jersey->draw(painter);
    if (c.avatar.symbol)
        Symbols::paint(painter, c.avatar.symbol->rect, c.avatar.symbol->name, c.avatar.symbol->size,
                       c.avatar.symbol->color);

    c.name.draw(painter);
    // The content holds only the logo's url. The image is asked of the loader while painting, so
    // one that arrives later needs a repaint but no new layout.
    if (c.clubLogo)
        TeamLogo::paint(painter, c.clubLogo->rect, c.clubLogo->url, std::nullopt, c.clubLogo->fallback,
                        m_images.loader());
    c.club.draw(painter);

    c.matches.draw(painter);
    for (const Text& stat : c.stats)
        stat.draw(painter);
}
