#pragma once
// The real program on a real X server: Xvfb with openbox as the window manager, driven through
// xdotool as a user would, and checked with xprop, xwininfo and the tests' own X connections.
#include "XClient.h"
#include "fake-espn/FakeEspnServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemWatcher>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSettings>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace ShellOnX11Testing {

// How long a wait for what must come holds out: it ends as soon as that comes, so only a fault
// ever costs this, and a machine busy on every core keeps well within it.
inline constexpr int kPatienceMs = 30000;

inline QString tool(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// Waits until the condition holds, looking again each time something happens that may change
// it: an event on the X server (through the session's XWatch), or in this process (a program's
// output or end, a request to the fake server, a settings file written). The event loop runs in
// between, so the fake server answers.
inline bool poll(const std::function<bool()>& condition, int patienceMs = kPatienceMs)
{
    const QDeadlineTimer deadline(patienceMs);
    // Wakes the last wait when the patience is spent.
    QTimer givingUp;
    givingUp.setSingleShot(true);
    givingUp.start(patienceMs);
    for (;;) {
        if (condition())
            return true;
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

struct Window {
    QString id;
    QPoint position;
    QSize size;
    bool viewable = false;
};

// An X server with a window manager, on a free display number, for one test.
class XSession {
public:
    ~XSession()
    {
        m_watch.reset();
        // Killed, each ends; no bound needed.
        for (QProcess* process : {&m_openbox, &m_xvfb}) {
            process->kill();
            process->waitForFinished(-1);
        }
    }

    // False with the reason when the server or the window manager does not come up.
    bool start(QString& error, const QSize& screen = QSize(1280, 800))
    {
        const QString geometry = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height());
        m_xvfb.start(tool("Xvfb"),
                     {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                      QStringLiteral("0"), geometry, QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                      // Not reset when the last client goes: the window manager may connect just then.
                      QStringLiteral("-noreset")});
        if (!poll([this] { return m_xvfb.canReadLine() || m_xvfb.state() == QProcess::NotRunning; }) ||
            !m_xvfb.canReadLine()) {
            error = QStringLiteral("Xvfb did not start: ") +
                    QString::fromLocal8Bit(m_xvfb.readAllStandardError());
            return false;
        }
        display = QLatin1Char(':') + QString::fromLatin1(m_xvfb.readLine()).trimmed();
        environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("XDG_SESSION_TYPE"));
        environment.insert(QStringLiteral("HOME"), m_home.path());
        // Watching before openbox comes, so that its first property on the root wakes the wait.
        m_watch = std::make_unique<XWatch>(display);
        if (!m_watch->isConnected()) {
            error = QStringLiteral("no watch on ") + display;
            return false;
        }
        m_openbox.setProcessEnvironment(environment);
        m_openbox.start(tool("openbox"), {QStringLiteral("--sm-disable")});
        if (!poll([this] {
                return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
            })) {
            error = QStringLiteral("openbox did not start on ") + display;
            return false;
        }
        // Requests that come while openbox starts can wait for a later event to wake it: a window
        // mapped then may never be managed. Once it answers, it has left its start.
        if (!windowManagerTookIn()) {
            error = QStringLiteral("openbox on ") + display + QStringLiteral(" does not answer");
            return false;
        }
        return true;
    }

    // Whether the window manager has taken in all that came to it before: it takes requests in
    // order, and answers this one. A request can wait in openbox for a later event to wake it, so
    // it is poked until it answers, each poke once the last has gone round.
    bool windowManagerTookIn()
    {
        m_watch->askWindowManager();
        return poll([this] {
            if (m_watch->windowManagerAnswered())
                return true;
            m_watch->pokeWindowManager();
            return false;
        });
    }

    // Whether the program that made the window, and then the window manager, have taken in all
    // that came to them before: the program answers a ping after the events before it.
    bool takenIn(const QString& windowId)
    {
        const uint32_t ping = m_watch->ping(windowId);
        return poll([&] { return m_watch->answered(ping); }) && windowManagerTookIn();
    }

    QString run(const char* program, const QStringList& arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(tool(program), arguments);
        // Each tool ends by itself; only the test's own limit bounds it.
        process.waitForFinished(-1);
        return QString::fromLocal8Bit(process.readAllStandardOutput());
    }

    std::optional<Window> window(const QString& id) const
    {
        const QString text = run("xwininfo", {QStringLiteral("-id"), id});
        const auto number = [&text](const char* label) {
            const QRegularExpression pattern(QString::fromLatin1(label) + QStringLiteral(":\\s+(-?\\d+)"));
            return pattern.match(text).captured(1).toInt();
        };
        if (!text.contains(QLatin1String("Map State")))
            return std::nullopt;
        return Window{id, QPoint(number("Absolute upper-left X"), number("Absolute upper-left Y")),
                      QSize(number("Width"), number("Height")), text.contains(QLatin1String("IsViewable"))};
    }

    bool viewable(const QString& id) const
    {
        const auto w = window(id);
        return w && w->viewable;
    }

    // Where the window is; a point far off every screen when it is gone.
    QPoint position(const QString& id) const
    {
        const auto w = window(id);
        return w ? w->position : QPoint(-100000, -100000);
    }

    // The program's mapped windows: the widget, and the menu while it is open.
    QList<Window> visibleWindows() const
    {
        QList<Window> windows;
        const QStringList ids = run("xdotool", {"search", "--onlyvisible", "--classname", "scorelark"})
                                    .split(u'\n', Qt::SkipEmptyParts);
        for (const QString& id : ids) {
            if (const auto w = window(id); w && w->viewable)
                windows << *w;
        }
        return windows;
    }

    QStringList states(const QString& id) const
    {
        const QString text = run("xprop", {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")});
        const qsizetype equals = text.indexOf(u'=');
        if (equals < 0)
            return {};
        QStringList states = text.mid(equals + 1).split(u',', Qt::SkipEmptyParts);
        for (QString& state : states)
            state = state.trimmed();
        return states;
    }

    void xdotool(const QStringList& arguments) const { run("xdotool", arguments); }

    QString display;
    QProcessEnvironment environment;

private:
    QProcess m_xvfb;
    QProcess m_openbox;
    QTemporaryDir m_home;
    std::unique_ptr<XWatch> m_watch;
};

class ShellOnX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (tool("Xvfb").isEmpty())
            GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
        for (const char* needed : {"openbox", "xprop", "xwininfo", "xdotool", "xev", "stdbuf"})
            ASSERT_FALSE(tool(needed).isEmpty()) << needed << " is missing; scripts/setup installs it";
        QString error;
        ASSERT_TRUE(x.start(error, screenSize)) << error.toStdString();

        env = x.environment;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), data.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), cache.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        // No session bus, so no tray watcher: the menu is reached through the widget.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        const QString base = server.baseUrl().toString();
        env.insert(QStringLiteral("SCORELARK_SITE_API"), base);
        env.insert(QStringLiteral("SCORELARK_CORE_API"), base);
        // The program's settings are written here; each write wakes a wait for one.
        const QString settingsFolder = config.path() + QStringLiteral("/Scorelark");
        ASSERT_TRUE(QDir().mkpath(settingsFolder));
        settingsWritten.addPath(settingsFolder);
        server.setFallback([](const FakeEspnServer::Request& request) {
            if (request.path.endsWith(QLatin1String("/scoreboard")))
                return FakeEspnServer::Response::json(R"({"events":[]})");
            return FakeEspnServer::Response::withStatus(404);
        });
    }

    void launch(QProcess& process)
    {
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QStringLiteral(SCORELARK_BINARY));
    }

    // The widget once it is mapped; fails when it does not come, or comes with company.
    std::optional<Window> widget()
    {
        QList<Window> windows;
        if (!poll([&] { return !(windows = x.visibleWindows()).isEmpty(); }))
            return std::nullopt;
        EXPECT_EQ(windows.size(), 1);
        return windows.first();
    }

    // Right-clicks the widget's background and picks an item with the keyboard; empty when done,
    // else what went wrong.
    std::string chooseFromMenu(const Window& widget, const QStringList& keys)
    {
        const QPoint background = widget.position + QPoint(6, 320);
        x.xdotool(
            {"mousemove", QString::number(background.x()), QString::number(background.y()), "click", "3"});
        QString menu;
        const bool opened = poll([&] {
            for (const Window& w : x.visibleWindows()) {
                if (w.id != widget.id)
                    menu = w.id;
            }
            return !menu.isEmpty();
        });
        if (!opened)
            return "the menu did not open";
        // Straight to the menu's window: its keyboard grab may come a moment after it shows.
        x.xdotool(QStringList{"key", "--window", menu} + keys);
        if (!poll([&] { return !x.viewable(menu); }))
            return "the menu stayed open";
        return {};
    }

    // Picks the menu's last item, quit, and waits for the program to end; empty when it did, else
    // what went wrong.
    std::string quit(const Window& widget, QProcess& app)
    {
        if (std::string failed = chooseFromMenu(widget, {"Up", "Return"}); !failed.empty())
            return failed;
        if (!poll([&] { return app.state() == QProcess::NotRunning; }))
            return "the program did not end";
        return {};
    }

    QVariant setting(const QString& key)
    {
        // A copy under a new name, so nothing comes from QSettings' cache of an earlier read.
        const QString copy =
            config.path() + QStringLiteral("/read-") + QUuid::createUuid().toString(QUuid::Id128);
        QFile::copy(config.path() + QStringLiteral("/Scorelark/Scorelark.conf"), copy);
        return QSettings(copy, QSettings::IniFormat).value(key);
    }

    // The size of the X screen, in device pixels; set before SetUp.
    QSize screenSize{1280, 800};
    XSession x;
    QProcessEnvironment env;
    QTemporaryDir data;
    QTemporaryDir config;
    QTemporaryDir cache;
    QTemporaryDir runtime;
    QFileSystemWatcher settingsWritten;
    FakeEspnServer server;
};

} // namespace ShellOnX11Testing
