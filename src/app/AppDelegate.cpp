#include "AppDelegate.h"

#include "mainview/Chrome.h"
#include "mainview/ContentView.h"
#include "net/SettingsFile.h"
#include "platform/DarkPalette.h"
#include "platform/LoginItem.h"
#include "platform/SleepWatcher.h"
#include "platform/Tray.h"
#include "settings/CompetitionSettingsWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>
#include <QSettings>

namespace {

std::shared_ptr<QSettings> sharedSettings(const MatchStore::Environment& environment)
{
    if (environment.settings)
        return environment.settings;
    return SettingsFile::open();
}

MatchStore::Environment withSettings(MatchStore::Environment environment, std::shared_ptr<QSettings> settings)
{
    environment.settings = std::move(settings);
    return environment;
}

} // namespace

AppDelegate::AppDelegate() : AppDelegate(Environment{}) {}

AppDelegate::AppDelegate(Environment environment, QObject* parent)
    : QObject(parent), m_settings(sharedSettings(environment.store)),
      m_store(std::make_unique<MatchStore>(withSettings(std::move(environment.store), m_settings))),
      m_makeTray(environment.tray), m_watchSleep(environment.watchSleep)
{
}

AppDelegate::~AppDelegate()
{
    m_store->setOnPinChanged({});
    m_settingsWindow.reset();
    // The window hosts views that read the store, and the tray shows the menu; both go first.
    delete m_window.data();
    delete m_tray;
}

void AppDelegate::applicationDidFinishLaunching()
{
    m_store->setOnPinChanged([self = QPointer<AppDelegate>(this)](bool pinned) {
        if (self)
            self->applyWindowLevel(pinned);
    });
    // Tool tips are drawn by the program: dark like the card.
    DarkPalette::applyToToolTips();
    createWindow();
    createStatusItem();
    m_store->start();
    if (m_watchSleep) {
        m_sleepWatcher = new SleepWatcher(this);
        connect(m_sleepWatcher, &SleepWatcher::resumed, this, &AppDelegate::systemDidWake);
    }
}

void AppDelegate::createWindow()
{
    auto* window = new WidgetWindow(m_store->isPinned(), m_settings);
    m_contentView = new ContentView(*m_store, ContentView::Pages::own);
    installChrome(*m_contentView);
    connect(m_contentView, &ContentView::settingsRequested, this, &AppDelegate::showCompetitionSettings);
    window->setContent(m_contentView);
    window->setCornerRadius(ContentView::kCornerRadius);
    connect(window, &WidgetWindow::contextMenuRequested, this, &AppDelegate::onWindowContextMenu);
    window->restorePosition();
    window->orderFront();
    m_window = window;
}

void AppDelegate::createStatusItem()
{
    m_menu = std::make_unique<QMenu>();
    // Dark like the card it opens over when there is no tray; a desktop tray that draws the
    // menu itself keeps its own look.
    DarkPalette::apply(m_menu.get());
    auto add = [this](const QString& title, const QKeySequence& shortcut, void (AppDelegate::*slot)()) {
        QAction* action = m_menu->addAction(title);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    add(QStringLiteral("显示 / 隐藏小组件"), {}, &AppDelegate::toggleWindow);
    QAction* refresh =
        add(QStringLiteral("立即刷新"), QKeySequence(QStringLiteral("Ctrl+R")), &AppDelegate::refreshNow);
    QAction* settings = add(QStringLiteral("赛事管理…"), QKeySequence(QStringLiteral("Ctrl+,")),
                            &AppDelegate::showCompetitionSettings);
    m_menu->addSeparator();
    m_pinMenuItem = add(QStringLiteral("置顶显示"), {}, &AppDelegate::togglePin);
    m_pinMenuItem->setCheckable(true);
    m_pinMenuItem->setChecked(m_store->isPinned());
    m_loginMenuItem = add(QStringLiteral("开机自动启动"), {}, &AppDelegate::toggleLogin);
    m_loginMenuItem->setCheckable(true);
    m_loginMenuItem->setChecked(LoginItem::isEnabled());
    m_menu->addSeparator();
    QAction* quitAction =
        add(QStringLiteral("退出云雀比分"), QKeySequence(QStringLiteral("Ctrl+Q")), &AppDelegate::quit);
    connect(m_menu.get(), &QMenu::aboutToShow, this, &AppDelegate::menuWillOpen);

    // The shortcuts also work while the widget has the keyboard.
    if (m_window) {
        for (QAction* action : {refresh, settings, quitAction})
            m_window->addAction(action);
    }
    if (m_makeTray)
        m_tray = new Tray(m_menu.get(), this);
}

void AppDelegate::menuWillOpen()
{
    if (m_pinMenuItem)
        m_pinMenuItem->setChecked(m_store->isPinned());
    if (m_loginMenuItem)
        m_loginMenuItem->setChecked(LoginItem::isEnabled());
}

void AppDelegate::onWindowContextMenu(const QPoint& globalPos)
{
    // Without a tray the menu would be out of reach; a right click on the widget opens it.
    if (!m_menu || (m_tray && Tray::isAvailable()))
        return;
    // Once the click is fully handled: a menu opened inside it is closed again when the click
    // turns out to be the second of a double click.
    QMetaObject::invokeMethod(
        m_menu.get(), [menu = m_menu.get(), globalPos] { menu->popup(globalPos); }, Qt::QueuedConnection);
}

void AppDelegate::applyWindowLevel(bool pinned)
{
    if (m_window) {
        m_window->setPinned(pinned);
        m_window->orderFront();
    }
    if (m_pinMenuItem)
        m_pinMenuItem->setChecked(pinned);
}

void AppDelegate::showCompetitionSettings()
{
    // Made on first use and kept: closing only hides it, so it reopens as it was.
    if (!m_settingsWindow)
        m_settingsWindow = std::make_unique<CompetitionSettingsWindow>(*m_store, m_settings);
    m_settingsWindow->showAndRaise();
}

void AppDelegate::toggleWindow()
{
    if (!m_window)
        return;
    if (m_window->isVisible()) {
        m_window->hide();
        return;
    }
    showWindow();
}

void AppDelegate::showWindow()
{
    if (!m_window)
        return;
    m_window->setPinned(m_store->isPinned());
    m_window->orderFront();
}

void AppDelegate::refreshNow()
{
    m_store->manualRefresh();
}

void AppDelegate::togglePin()
{
    m_store->setPinned(!m_store->isPinned());
    if (m_pinMenuItem)
        m_pinMenuItem->setChecked(m_store->isPinned());
}

void AppDelegate::toggleLogin()
{
    LoginItem::toggle();
    if (m_loginMenuItem)
        m_loginMenuItem->setChecked(LoginItem::isEnabled());
}

void AppDelegate::quit()
{
    QCoreApplication::quit();
}

void AppDelegate::systemDidWake()
{
    // A task of its own, like every refresh started here; nothing waits for it.
    MatchStore* store = m_store.get();
    QMetaObject::invokeMethod(
        store, [store] { store->refresh(false); }, Qt::QueuedConnection);
}
