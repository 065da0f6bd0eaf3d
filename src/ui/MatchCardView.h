#pragma once
#include "ImageWatch.h"
#include "MatchCardHeader.h"
#include "ShownContent.h"
#include "model/Match.h"

#include <QPainter>
#include <QResizeEvent>
#include <QWidget>
#include <cmath>
#include <functional>
#include <optional>

// What the prediction and odds cards share: the match, the clock its kick-off day label is
// read against, the logos' loader, and the content, laid out when first asked for and again
// only for a new width or new inputs. `Content` holds the card's `size` and its `header`; a
// card gives its layout and paints what lies below the header.
template <class Content> class MatchCardView : public QWidget {
public:
    using Clock = std::function<double()>; // seconds since 1970

    const Match& match() const { return m_match; }
    // The clock reading of the last build.
    double now() const { return m_now; }
    // What the card shows at its width.
    const Content& content() const
    {
        // Made when first asked for, at the width the card has by then.
        if (!m_shown || m_shownWidth != width()) {
            m_shown = layoutAt(width());
            m_shownWidth = width();
        }
        return *m_shown;
    }

    void setClock(Clock clock)
    {
        m_clock = std::move(clock);
        m_now = readClock();
        relayout(true);
    }
    // The loader that logos are asked of (tests); the shared one otherwise.
    void setLoader(ImageLoader* loader) { m_images.setLoader(loader); }

    QSize sizeHint() const override
    {
        return {int(std::ceil(2 * MatchCardHeader::kLogoSize + 6 * MatchCardHeader::kSpacing)),
                int(std::ceil(content().size.height()))};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // An empty clock means the system clock.
    MatchCardView(const Match& match, Clock clock, QWidget* parent)
        : QWidget(parent), m_match(match), m_clock(std::move(clock))
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_now = readClock();
        m_images.watch({m_match.homeLogo, m_match.awayLogo});
    }

    // What the card shows for its inputs at `width`.
    virtual Content layoutAt(double width) const = 0;
    // Draws what lies below the header.
    virtual void paintBody(QPainter& painter, const Content& content) const = 0;

    // The list sets its card again on every change: the clock is read anew; the card is laid
    // out again only when the match, its day label or (`othersChanged`) another input moved.
    void takeMatch(const Match& match, bool othersChanged)
    {
        const double now = readClock();
        // The common case on every store change: the same match, the same day label.
        if (!othersChanged && match == m_match &&
            MatchCardHeader::kickoffText(match, now) == MatchCardHeader::kickoffText(m_match, m_now)) {
            m_now = now;
            return;
        }
        const bool logosChanged = match.homeLogo != m_match.homeLogo || match.awayLogo != m_match.awayLogo;
        m_match = match;
        m_now = now;
        if (logosChanged)
            m_images.watch({m_match.homeLogo, m_match.awayLogo});
        relayout(true);
    }

    // Lays the card out again at its width after a resize or, with `inputsChanged`, new inputs.
    void relayout(bool inputsChanged)
    {
        if (!m_shown) {
            // Nothing on screen yet to compare with.
            if (inputsChanged)
                updateGeometry();
            return;
        }
        const int w = width();
        if (!inputsChanged && m_shownWidth == w)
            return;
        m_shownWidth = w;
        showContent(*this, *m_shown, layoutAt(w));
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        const Content& c = content();
        c.header.paint(painter, m_images.loader());
        paintBody(painter, c);
    }

    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        relayout(false);
    }

private:
    double readClock() const { return m_clock ? m_clock() : CardLayout::systemNow(); }

    Match m_match;
    Clock m_clock;
    double m_now = 0;
    mutable std::optional<Content> m_shown; // at m_shownWidth
    mutable int m_shownWidth = -1;
    ImageWatch m_images{this};
};
