#pragma once
#include <QByteArray>
#include <QList>
#include <QWindow>

// The window manager's state list (_NET_WM_STATE) of one X11 window, changed without going
// through Qt's window flags: a flag change makes Qt destroy and recreate the native window the
// next time the widget is shown again after being hidden.
namespace X11WindowState {

// True when the application runs on X11 (Qt's xcb platform, also under XWayland).
bool isAvailable();

// Before the window is mapped: rewrites the property, keeping the atoms it already holds except
// those in `remove`, and adding those in `add`. The window manager reads it when it maps.
void setBeforeMap(WId window, const QList<QByteArray>& add, const QList<QByteArray>& remove);

// Before the window is mapped: puts it on every desktop (_NET_WM_DESKTOP 0xFFFFFFFF), the form
// that window managers without the sticky state understand.
void setAllDesktopsBeforeMap(WId window);

// While the window is mapped: asks the window manager to remove and then add these states.
void request(WId window, const QList<QByteArray>& add, const QList<QByteArray>& remove);

} // namespace X11WindowState
