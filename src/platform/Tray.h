#pragma once
#include <QIcon>
#include <QObject>

class QMenu;
class QSystemTrayIcon;

// The tray icon (the status item): a soccer ball with the tooltip "云雀比分" that opens the
// status menu on either click. Where the desktop has no tray the icon stays invisible, and the
// widget offers the same menu on a right click instead.
class Tray : public QObject {
    Q_OBJECT
public:
    Tray(QMenu* menu, QObject* parent = nullptr);
    ~Tray() override;

    // True when the desktop shows tray icons now (it may start one later).
    static bool isAvailable();
    // The ball drawn in the widget's accent colour at the usual tray sizes, each picture drawn
    // when first asked for.
    static QIcon icon();

    QSystemTrayIcon* trayIcon() const { return m_icon; }

private:
    QMenu* m_menu;
    QSystemTrayIcon* m_icon;
};
