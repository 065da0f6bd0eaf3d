#pragma once
#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QWindow>
#include <cstdint>

// Whether a compositing manager draws the X11 screen of a window, followed while the program
// runs: the owner of the screen's _NET_WM_CM_Sn selection, whose changes the X server reports
// through the XFixes extension (no polling).
class X11Compositor : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    // Watches the screen of `window`, which receives the reports and must outlive this object.
    explicit X11Compositor(WId window, QObject* parent = nullptr);
    ~X11Compositor() override;

    bool isRunning() const { return m_running; }

signals:
    void runningChanged(bool running);

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    uint32_t m_selection = 0;
    // The event code of XFixes' selection report; 0 while nothing is watched.
    uint8_t m_notifyEvent = 0;
    bool m_running = false;
};
