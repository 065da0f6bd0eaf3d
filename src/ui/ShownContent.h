#pragma once
#include <QWidget>
#include <cmath>
#include <utility>

// Makes `next` what a view that paints itself shows. Equal contents draw equal pixels, so an
// equal one changes nothing; otherwise the view repaints, and its layout is asked again only
// when its height in whole pixels changed.
template <class Content> void showContent(QWidget& view, Content& shown, Content&& next)
{
    if (next == shown)
        return;
    const bool heightChanged = std::ceil(next.size.height()) != std::ceil(shown.size.height());
    shown = std::move(next);
    if (heightChanged)
        view.updateGeometry();
    view.update();
}
