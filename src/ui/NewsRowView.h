#pragma once
#include "ImageWatch.h"
#include "PlacedText.h"
#include "detail/NewsArticle.h"

#include <QAbstractButton>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

class ImageLoader;

// What a news row draws, placed for one width. Rectangles are in row coordinates; every text
// is one line whose rectangle is its line box at its drawn width. Equal contents draw equal
// pixels.
struct NewsRowContent {
    using Text = PlacedText; // as drawn: wrapped or cut to fit

    QSizeF size;
    QRectF thumbnail;
    // The picture to show in the thumbnail; only an address that may be fetched.
    std::optional<QString> imageURL;
    QList<Text> headline;    // one or two lines
    QList<Text> description; // none, one or two lines
    Text competition;
    std::optional<Text> byline; // "· " and the author
    Text age;

    friend bool operator==(const NewsRowContent&, const NewsRowContent&) = default;
};

// One article of the news list: a thumbnail, the headline in up to two lines, an optional
// description, and a line with the competition, the author and the article's age. A click
// anywhere on the row opens the article in the browser, through the URL opener, which only
// ever hands on web addresses.
//
// The row paints everything itself and repaints only when what it shows changes; a clock that
// does not move the age text changes nothing.
class NewsRowView : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr double kThumbnailWidth = 76;
    static constexpr double kThumbnailHeight = 48;
    static constexpr double kCornerRadius = 7;
    static constexpr double kSpacing = 8;
    static constexpr double kVerticalPadding = 7;

    // `now` is the time the age is counted to, in seconds since 1970.
    NewsRowView(const NewsArticle& article, double now, QWidget* parent = nullptr);

    const NewsArticle& article() const { return m_article; }
    double now() const { return m_now; }
    const NewsRowContent& content() const { return m_content; }

    // Each repaints only when the drawing changes.
    void setArticle(const NewsArticle& article, double now);
    void setNow(double now);
    // The loader that the thumbnail is asked of (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader) { m_images.setLoader(loader); }

    // The pure half: what the row shows for this article at this width and time.
    static NewsRowContent layout(const NewsArticle& article, double now, double width);
    // How long ago: "" without a date, "刚刚" under a minute (a date in the future too), then
    // "5分钟前", "3小时前", "2天前". A count too large to write reads as no date.
    static QString newsTime(std::optional<double> published, double now);

    // Hands the article's link to the URL opener; false when there is none, it may not be
    // opened, or the opener failed.
    bool openArticle() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    NewsArticle m_article;
    double m_now;
    QString m_age;
    NewsRowContent m_content;
    ImageWatch m_images{this};
    // What the last height asked for by a layout came from; a resize to that width takes it.
    mutable std::optional<NewsRowContent> m_measured;
};
