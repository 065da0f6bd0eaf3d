#include "ShellTesting.h"
#include "mainview/ContentView.h"
#include "platform/LoginItem.h"
#include "platform/SleepWatcher.h"
#include "platform/Tray.h"
#include "support/DarkLook.h"
#include "support/EnvironmentOverride.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

using ShellTesting::ShellSandbox;

// Opens the menu as a click would, so that it refreshes itself, and closes it again.
void openAndClose(QMenu* menu)
{
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(waitUntil([menu] { return menu->isVisible(); }));
    menu->hide();
}

QPoint topRightOfPrimary()
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return {area.x() + area.width() - 424, area.y() + 24};
}

class AppDelegateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        delegate.reset();
        m_home.reset();
    }

    AppDelegate& launch()
    {
        m_home.emplace("HOME", sandbox.data.path().toUtf8());
        delegate = std::make_unique<AppDelegate>(sandbox.environment());
        delegate->applicationDidFinishLaunching();
        return *delegate;
    }

    ShellSandbox sandbox;
    std::unique_ptr<AppDelegate> delegate;

private:
    std::optional<EnvironmentOverride> m_home;
};

TEST_F(AppDelegateTest, MenuHasTheEightItemsWithTheirShortcutsAndTicks)
{
    AppDelegate& app = launch();
    ASSERT_NE(app.menu(), nullptr);
    struct Item {
        QString text;
        QString shortcut;
        bool checkable;
    };
    const Item expected[] = {
        {QStringLiteral("显示 / 隐藏小组件"), {}, false},
        {QStringLiteral("立即刷新"), QStringLiteral("Ctrl+R"), false},
        {QStringLiteral("赛事管理…"), QStringLiteral("Ctrl+,"), false},
        {{}, {}, false},
        {QStringLiteral("置顶显示"), {}, true},
        {QStringLiteral("开机自动启动"), {}, true},
        {{}, {}, false},
        {QStringLiteral("退出云雀比分"), QStringLiteral("Ctrl+Q"), false},
    };
    const QList<QAction*> actions = app.menu()->actions();
    ASSERT_EQ(actions.size(), std::size(expected));
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const Item& item = expected[i];
        EXPECT_EQ(actions[i]->isSeparator(), item.text.isEmpty()) << i;
        EXPECT_EQ(actions[i]->text(), item.text) << i;
        EXPECT_EQ(actions[i]->shortcut().toString(QKeySequence::PortableText), item.shortcut) << i;
        EXPECT_EQ(actions[i]->isCheckable(), item.checkable) << i;
    }
    EXPECT_EQ(actions[4], app.pinMenuItem());
    EXPECT_EQ(actions[5], app.loginMenuItem());
    EXPECT_FALSE(app.pinMenuItem()->isChecked());
    EXPECT_FALSE(app.loginMenuItem()->isChecked());
}

TEST_F(AppDelegateTest, TicksFollowTheStoreAndTheLoginFileEachTimeTheMenuOpens)
{
    AppDelegate& app = launch();
    QMenu* menu = app.menu();

    // Another program writes, and later deletes, the autostart entry.
    QFile entry(LoginItem::agentPath());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(entry).absolutePath()));
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.close();
    app.pinMenuItem()->setChecked(true);
    EXPECT_FALSE(app.loginMenuItem()->isChecked());
    openAndClose(menu);
    EXPECT_TRUE(app.loginMenuItem()->isChecked());
    EXPECT_FALSE(app.pinMenuItem()->isChecked());

    ASSERT_TRUE(entry.remove());
    openAndClose(menu);
    EXPECT_FALSE(app.loginMenuItem()->isChecked());

    // The login item writes and deletes the entry itself.
    app.loginMenuItem()->trigger();
    EXPECT_TRUE(LoginItem::isEnabled());
    EXPECT_TRUE(app.loginMenuItem()->isChecked());
    app.loginMenuItem()->trigger();
    EXPECT_FALSE(LoginItem::isEnabled());
    EXPECT_FALSE(app.loginMenuItem()->isChecked());
}

TEST_F(AppDelegateTest, PinningMovesTheWindowBetweenLevelsAndPersists)
{
    AppDelegate& app = launch();
    WidgetWindow* window = app.window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isPinned());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));

    // Pinning a hidden widget brings it back, at the floating level.
    app.toggleWindow();
    ASSERT_FALSE(window->isVisible());
    app.pinMenuItem()->trigger();
    EXPECT_TRUE(app.store().isPinned());
    EXPECT_TRUE(app.pinMenuItem()->isChecked());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isPinned());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    EXPECT_EQ(sandbox.settings()->value(QStringLiteral("widgetPinned")), QVariant(true));

    // The header's pin button goes through the store; the window and the tick follow.
    app.store().setPinned(false);
    EXPECT_FALSE(window->isPinned());
    EXPECT_FALSE(app.pinMenuItem()->isChecked());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnBottomHint));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(AppDelegateTest, ShowingTheHiddenWidgetAppliesTheCurrentPinLevel)
{
    AppDelegate& app = launch();
    WidgetWindow* window = app.window();
    QAction* toggle = app.menu()->actions().first();

    toggle->trigger();
    EXPECT_FALSE(window->isVisible());
    // The pin changes while hidden without reaching the window (callback not yet run).
    app.store().setOnPinChanged({});
    app.store().setPinned(true);
    EXPECT_FALSE(window->isPinned());

    toggle->trigger();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isPinned());
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(AppDelegateTest, StartingPinnedOpensTheWindowAtTheFloatingLevel)
{
    sandbox.settings()->setValue(QStringLiteral("widgetPinned"), true);
    AppDelegate& app = launch();
    EXPECT_TRUE(app.window()->isPinned());
    EXPECT_TRUE(app.window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(app.pinMenuItem()->isChecked());
}

TEST_F(AppDelegateTest, WindowStartsTopRightAndKeepsItsPlaceAcrossARestart)
{
    AppDelegate& app = launch();
    ASSERT_NE(app.window()->content(), nullptr);
    EXPECT_NE(qobject_cast<ContentView*>(app.window()->content()), nullptr);
    EXPECT_EQ(app.window()->size(), QSize(400, 640));
    EXPECT_EQ(app.window()->pos(), topRightOfPrimary());

    app.window()->move(40, 60);
    delegate.reset();
    EXPECT_EQ(sandbox.settings()->value(WidgetWindow::frameName), QVariant(QPoint(40, 60)));

    EXPECT_EQ(launch().window()->pos(), QPoint(40, 60));

    // A place that no screen shows any more is given up.
    delegate.reset();
    sandbox.settings()->setValue(WidgetWindow::frameName, QPoint(-10000, 60));
    EXPECT_EQ(launch().window()->pos(), topRightOfPrimary());
}

TEST_F(AppDelegateTest, RightClickOnTheWidgetOpensTheMenuWhenThereIsNoTray)
{
    ASSERT_FALSE(Tray::isAvailable()) << "the offscreen platform has no tray";
    AppDelegate& app = launch();
    // A click on the view, which leaves it to the window.
    QWidget* view = app.window()->content();
    const QPoint local(6, 320);
    QContextMenuEvent click(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
    QApplication::sendEvent(view->childAt(local) ? view->childAt(local) : view, &click);
    EXPECT_TRUE(waitUntil([&app] { return app.menu()->isVisible(); }));
    app.menu()->hide();
}

TEST_F(AppDelegateTest, TheWidgetsMenuAndToolTipsAreDarkLikeTheCard)
{
    AppDelegate& app = launch();
    QWidget* view = app.window()->content();
    const QPoint local(6, 320);
    QContextMenuEvent click(QContextMenuEvent::Mouse, local, view->mapToGlobal(local));
    QApplication::sendEvent(view->childAt(local) ? view->childAt(local) : view, &click);
    ASSERT_TRUE(waitUntil([&app] { return app.menu()->isVisible(); }));
    EXPECT_EQ(app.menu()->palette().color(QPalette::Window), QColor::fromRgbF(0.055f, 0.075f, 0.065f));
    EXPECT_LT(DarkLook::backgroundLightness(*app.menu()), 50);
    app.menu()->hide();

    // The header's settings button names what it opens.
    auto* settings = view->findChild<QWidget*>(QStringLiteral("header.settings"));
    ASSERT_NE(settings, nullptr);
    const QPoint centre = settings->rect().center();
    QHelpEvent help(QEvent::ToolTip, centre, settings->mapToGlobal(centre));
    QApplication::sendEvent(settings, &help);
    QWidget* tip = nullptr;
    ASSERT_TRUE(waitUntil([&tip] { return (tip = DarkLook::visibleToolTip()) != nullptr; }));
    EXPECT_EQ(QToolTip::text(), QStringLiteral("赛事管理"));
    EXPECT_LT(DarkLook::backgroundLightness(*tip), 50);
    QToolTip::hideText();
}

TEST_F(AppDelegateTest, TrayIconIsTheBallWithTheTooltip)
{
    const QIcon icon = Tray::icon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes{{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    EXPECT_EQ(icon.availableSizes(), sizes);
    EXPECT_EQ(icon.actualSize(QSize(22, 22)), QSize(22, 22));
    EXPECT_EQ(icon.pixmap(22, 22).size(), QSize(22, 22));
    const QImage image = icon.pixmap(32, 32).toImage();
    int painted = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    }
    // A ball, not an empty square or a full one.
    EXPECT_GT(painted, 32 * 32 / 4);
    EXPECT_LT(painted, 32 * 32);

    QMenu menu;
    Tray tray(&menu);
    EXPECT_EQ(tray.trayIcon()->toolTip(), QStringLiteral("云雀比分"));
    EXPECT_EQ(tray.trayIcon()->contextMenu(), &menu);
}

TEST_F(AppDelegateTest, WakeRefreshesUnforcedAndTheMenuRefreshesForced)
{
    sandbox.writeFreshMonths(QStringLiteral("eng.1"));
    AppDelegate& app = launch();
    int finished = 0;
    QObject::connect(&app.store(), &MatchStore::refreshFinished, [&finished] { ++finished; });
    // The first refresh after launch finds every month fresh.
    ASSERT_TRUE(waitUntil([&finished] { return finished == 1; }));
    EXPECT_EQ(sandbox.monthRequests(), QStringList());

    app.systemDidWake();
    ASSERT_TRUE(waitUntil([&finished] { return finished == 2; }));
    EXPECT_EQ(sandbox.monthRequests(), QStringList());

    app.menu()->actions().at(1)->trigger();
    ASSERT_TRUE(waitUntil([&finished] { return finished == 3; }));
    EXPECT_EQ(sandbox.monthRequests(), QStringList{QStringLiteral("202510")});
}

TEST(SleepWatcher, OnlyTheEndOfASleepCounts)
{
    SleepWatcher watcher;
    int resumed = 0;
    QObject::connect(&watcher, &SleepWatcher::resumed, [&resumed] { ++resumed; });
    watcher.onPrepareForSleep(true);
    EXPECT_EQ(resumed, 0);
    watcher.onPrepareForSleep(false);
    EXPECT_EQ(resumed, 1);
}

} // namespace
