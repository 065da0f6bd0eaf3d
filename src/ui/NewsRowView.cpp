/*
 * Lays out and paints one clickable news row: a thumbnail on the left, and beside it the headline,
 * the description and a bottom line with competition, author and age. The static layout() computes
 * content for an article, a clock reading and a width, and paintEvent() draws what was last
 * stored. heightForWidth() may have to lay out at a width the row does not have yet; it keeps that
 * result in m_measured, and relayout() takes it over if it still fits. A new article must
 * therefore drop m_measured, while a new clock reading leads to a layout only when the age text
 * changes.
 */
#include "NewsRowView.h"

#include "Paint.h"
#include "ShownContent.h"
#include "Theme.h"
#include "model/Catalog.h"
#include "platform/Fonts.h"
#include "platform/ImageLoader.h"
#include "platform/Symbols.h"
#include "platform/UrlOpener.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

using Text = NewsRowContent::Text;
using Weight = Fonts::Weight;

constexpr double kColumnSpacing = 3;
// Used on both sides of the spacer, so the texts end at least 4 + 4 + 4 = 12 before the age.
constexpr double kBottomSpacing = 4;
constexpr double kSpacerMinimum = 4;
constexpr int kMaxLines = 2;

struct RowFonts {
    double dpi = 0;
    QFont headline, description, bottom;
};

// The fonts are built on the first call and again when the logical resolution changes.
const RowFonts& rowFonts()
{
    static RowFonts fonts;
    const double dpi = Fonts::logicalDpi();
    if (fonts.dpi != dpi) {
        fonts.dpi = dpi;
        fonts.headline = Fonts::ui(10.5, Weight::semibold);
        fonts.description = Fonts::ui(8.5);
        fonts.bottom = Fonts::ui(8, Weight::medium);
    }
    return fonts;
}

// A one-line text at its natural width, cut with "…" to `width` when wider.
Text line(const QString& text, const QFont& font, const QColor& color, double x, double top, double width)
{
    const Paint::CutLine line = Paint::cutLine(text, font, width);
    // The box is as wide as the text drawn, so its right edge tells where the next text may start.
    return Text{line.text, font, color, QRectF(x, top, line.width, Paint::lineHeight(font))};
}

// Up to two lines wrapped to `width`, the second cut at its end; returns the height taken.
double paragraph(QList<Text>& out, const QString& text, const QFont& font, const QColor& color, double x,
                 double top, double width)
{
    const QStringList lines = Paint::wrapped(text, font, width, kMaxLines);
    // Lines are set apart by the font's line spacing, but the last one adds only its own height,
    // so no leading is left below the block. With a spacing of 14 and a line height of 13, two
    // lines take 14 + 13 = 27.
    const double pitch = QFontMetricsF(font).lineSpacing();
    double y = top;
    for (const QString& l : lines) {
        out << line(l, font, color, x, y, width);
        y += pitch;
    }
    // Zero tells layout() that nothing was drawn, and it then leaves out the gap after the block
    // too.
    return lines.isEmpty() ? 0 : pitch * double(lines.size() - 1) + Paint::lineHeight(font);
}

bool present(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

} // namespace

// Age in the largest whole unit, rounded down: 5400 seconds are 1.5 hours and give "1小时前". A time
// in the future gives a negative age and so counts as just now. A missing time, or an age that is
// not a number, gives an empty text.
QString NewsRowView::newsTime(std::optional<double> published, double now)
{
    if (!published)
        return {};
    const double s = now - *published;
    if (std::isnan(s))
        return {};
    if (s < 60)
        return QStringLiteral("刚刚");
    const auto [unit, suffix] = s < 3600    ? std::pair(60.0, QStringLiteral("分钟前"))
                                : s < 86400 ? std::pair(3600.0, QStringLiteral("小时前"))
                                            : std::pair(86400.0, QStringLiteral("天前"));
    // Only a count known to fit is converted to an integer.
    const double count = std::trunc(s / unit);
    // The limit is 2 to the power 63, the first value too large for qint64; casting such a double
    // would be undefined behaviour. An infinite age ends here as well.
    if (!(count < 9223372036854775808.0))
        return {};
    return QString::number(static_cast<qint64>(count)) + suffix;
}

// Stacks the text column from the top and moves `y` down only for blocks that took some height.
// Nothing but the bottom line's widths depends on `now`, so the row's height is the same for any
// clock reading.
NewsRowContent NewsRowView::layout(const NewsArticle& article, double now, double width)
{
    const RowFonts& fonts = rowFonts();
    NewsRowContent c;
    c.thumbnail = QRectF(0, kVerticalPadding, kThumbnailWidth, kThumbnailHeight);
    // An address the loader would not take is left out, and paintEvent() draws the placeholder
    // instead.
    if (article.imageURL && ImageLoader::isLoadable(*article.imageURL))
        c.imageURL = article.imageURL;

    const double left = kThumbnailWidth + kSpacing;
    // A row narrower than the thumbnail and its gap gets a column of width 0, not a negative one.
    const double columnWidth = std::max(0.0, width - left);
    double y = kVerticalPadding;

    const double headlineHeight =
        paragraph(c.headline, article.headline, fonts.headline,
                  Paint::withOpacity(Theme::textPrimary(), 0.94), left, y, columnWidth);
    if (headlineHeight > 0)
        y += headlineHeight + kColumnSpacing;
    if (present(article.description)) {
        const double height = paragraph(c.description, *article.description, fonts.description,
                                        Theme::textSecondary(), left, y, columnWidth);
        if (height > 0)
            y += height + kColumnSpacing;
    }

    // The bottom line: the age keeps its width at the trailing edge; the competition and then
    // the author share what the spacer leaves.
    const QFont& bottom = fonts.bottom;
    const QString age = newsTime(article.published, now);
    const double right = left + columnWidth;
    c.age = line(age, bottom, Theme::textTertiary(), 0, y, columnWidth);
    // Placed by its right edge, which is known only after its width has been measured. With the
    // column ending at 300 and an age 40 wide, the age starts at 260 and the other texts must end
    // by 248.
    c.age.rect.moveLeft(right - c.age.rect.width());
    const double textsRight = c.age.rect.left() - kBottomSpacing - kSpacerMinimum - kBottomSpacing;
    c.competition = line(Catalog::nameOrID(article.leagueID), bottom,
                         Paint::withOpacity(Theme::accent(), 0.85), left, y, textsRight - left);
    // The author starts after the competition as drawn, so a long competition name shortens the
    // author and not the other way round.
    if (present(article.byline)) {
        const double bylineLeft = c.competition.rect.right() + kBottomSpacing;
        c.byline = line(QStringLiteral("· ") + *article.byline, bottom, Theme::textTertiary(), bylineLeft, y,
                        textsRight - bylineLeft);
    }
    y += Paint::lineHeight(bottom);

    const double columnHeight = y - kVerticalPadding;
    // The thumbnail sets the least height; a taller text column makes the row grow.
    c.size = QSizeF(std::max(0.0, width), std::max(kThumbnailHeight, columnHeight) + 2 * kVerticalPadding);
    return c;
}

// State

NewsRowView::NewsRowView(const NewsArticle& article, double now, QWidget* parent)
    : QAbstractButton(parent), m_article(article), m_now(now)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Wrapping makes the height depend on the width, and layouts ask heightForWidth() only if the
    // policy says so.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    m_age = newsTime(m_article.published, m_now);
    m_content = layout(m_article, m_now, width());
    m_images.watch({m_article.imageURL});
    // Whether the article could be opened is ignored here; callers of openArticle() can read it
    // from the result.
    connect(this, &QAbstractButton::clicked, this, [this] { openArticle(); });
}

void NewsRowView::setArticle(const NewsArticle& article, double now)
{
    if (article == m_article) {
        setNow(now);
        return;
    }
    const bool imageChanged = article.imageURL != m_article.imageURL;
    m_article = article;
    m_now = now;
    // relayout() checks a measured layout only for its width and age text, so one made for the old
    // article could otherwise be shown for the new one.
    m_measured.reset();
    if (imageChanged)
        m_images.watch({m_article.imageURL});
    relayout();
}

void NewsRowView::setNow(double now)
{
    if (now == m_now)
        return;
    m_now = now;
    // Only the age reads the clock; a layout only when its text moves.
    if (newsTime(m_article.published, now) == m_age)
        return;
    relayout();
}

bool NewsRowView::openArticle() const
{
    // The opener refuses anything but an absolute web address with a host.
    return m_article.link && UrlOpener::open(*m_article.link);
}

void NewsRowView::relayout()
{
    m_age = newsTime(m_article.published, m_now);
    // Reuses the layout that heightForWidth() made for this width, so a resize need not lay out
    // the same text twice.
    NewsRowContent next = m_measured && m_measured->size.width() == width() && m_measured->age.text == m_age
                              ? std::move(*m_measured)
                              : layout(m_article, m_now, width());
    // Its content may have been moved out, and if it did not fit it is of no more use.
    m_measured.reset();
    showContent(*this, m_content, std::move(next));
}

QSize NewsRowView::sizeHint() const
{
    return {int(kThumbnailWidth + kSpacing + kThumbnailWidth), int(std::ceil(m_content.size.height()))};
}

QSize NewsRowView::minimumSizeHint() const
{
    return sizeHint();
}

// The shown content answers for the current width, provided it was really laid out at that width;
// the widget's width can change before resizeEvent() has run. For any other width one measured
// layout is kept, so repeated questions about the same width cost nothing more.
int NewsRowView::heightForWidth(int width) const
{
    if (width == this->width() && m_content.size.width() == width)
        return int(std::ceil(m_content.size.height()));
    if (!m_measured || m_measured->size.width() != width)
        m_measured = layout(m_article, m_now, width);
    return int(std::ceil(m_measured->size.height()));
}

void NewsRowView::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    relayout();
}

// Painting

namespace {

// The part of the image that, scaled to cover `target` with its proportions kept, shows in it.
QRectF coverSource(const QSizeF& image, const QSizeF& target)
{
    // The larger ratio makes the image fill the target both ways, and the surplus is cut evenly
    // from both sides. An image of 200 by 100 for a target of 50 by 50 gives a scale of 0.5, a
    // part of 100 by 100 and a start at 50, 0. The image must not be empty, since its size is a
    // divisor.
    const double scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    return QRectF(QPointF((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2), shown);
}

} // namespace

void NewsRowView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const NewsRowContent& c = m_content;

    const QPainterPath clip = Paint::roundedRect(c.thumbnail, kCornerRadius);
    const QImage image = c.imageURL ? m_images.loader().image(*c.imageURL) : QImage();
    // Also covers an address whose image the loader cannot give at the moment. Past this test the
    // image has a size, as coverSource() needs.
    if (image.isNull()) {
        painter.fillPath(clip, Paint::white(0.05));
        Symbols::paint(painter, c.thumbnail, QStringLiteral("newspaper"), 14, Theme::textTertiary());
    } else {
        // Saved and restored so that the rounded clip applies to the image alone; the texts lie
        // outside it and would vanish.
        painter.save();
        painter.setClipPath(clip);
        painter.drawImage(c.thumbnail, image, coverSource(image.size(), c.thumbnail.size()));
        painter.restore();
    }

    for (const Text& text : c.headline)
        text.draw(painter);
    for (const Text& text : c.description)
        text.draw(painter);
    c.competition.draw(painter);
    if (c.byline)
        c.byline->draw(painter);
    c.age.draw(painter);
}
