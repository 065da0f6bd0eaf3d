#pragma once
#include <QList>
#include <QRect>
#include <QWindow>

// The outline of one X11 window (the X Shape extension), in the window's device pixels. The
// outline also takes the clicks: outside it they reach what lies beneath.
namespace X11Shape {

// Cuts the window to these rectangles.
void set(WId window, const QList<QRect>& rectangles);
// Gives the window its whole rectangle back.
void clear(WId window);

} // namespace X11Shape
