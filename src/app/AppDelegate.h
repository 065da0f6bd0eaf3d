#pragma once
#include "feed/MatchStore.h"
#include "platform/WidgetWindow.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <memory>

class CompetitionSettingsWindow;
class ContentView;
class QAction;
class QMenu;
class QSettings;
class SleepWatcher;
class Tray;

// The application's shell: owns the one MatchStore, the widget window hosting ContentView, the
// tray icon with the status menu, and keeps the window's level in step with the pin state. It
// starts the store once launching has finished and refreshes when the computer wakes.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Environment {
        // The store's outside world; its settings also keep the window position.
        MatchStore::Environment store;
        // Whether the tray icon is made (tests make the menu only).
        bool tray = true;
        // Whether the system bus is watched for wake-ups.
        bool watchSleep = true;
    };

    // Creates the store, which reads the cached matches and chooses the selection.
    AppDelegate();
    explicit AppDelegate(Environment environment, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Once the event loop runs: pin callback, window, status menu, store start, wake refresh.
    void applicationDidFinishLaunching();

    MatchStore& store() { return *m_store; }
    WidgetWindow* window() const { return m_window; }
    ContentView* contentView() const { return m_contentView; }
    CompetitionSettingsWindow* competitionSettingsWindow() const { return m_settingsWindow.get(); }
    QMenu* menu() const { return m_menu.get(); }
    QAction* pinMenuItem() const { return m_pinMenuItem; }
    QAction* loginMenuItem() const { return m_loginMenuItem; }
    Tray* tray() const { return m_tray; }
    SleepWatcher* sleepWatcher() const { return m_sleepWatcher; }

    // Sets the window's level for the pin state and brings it to the front; ticks the pin item.
    void applyWindowLevel(bool pinned);
    // Opens the competition settings (the header's gear button and the status menu).
    void showCompetitionSettings();

public slots:
    // The status menu's actions.
    void toggleWindow();
    void refreshNow();
    void togglePin();
    void toggleLogin();
    void quit();
    // An unforced refresh after the computer woke.
    void systemDidWake();
    // Shows the widget at its level (a second start of the program asks for this).
    void showWindow();

private:
    void createWindow();
    void createStatusItem();
    void menuWillOpen();
    void onWindowContextMenu(const QPoint& globalPos);

    std::shared_ptr<QSettings> m_settings;
    std::unique_ptr<MatchStore> m_store;
    const bool m_makeTray;
    const bool m_watchSleep;
    QPointer<WidgetWindow> m_window;
    ContentView* m_contentView = nullptr;
    std::unique_ptr<CompetitionSettingsWindow> m_settingsWindow;
    std::unique_ptr<QMenu> m_menu;
    QAction* m_pinMenuItem = nullptr;
    QAction* m_loginMenuItem = nullptr;
    Tray* m_tray = nullptr;
    SleepWatcher* m_sleepWatcher = nullptr;
};
