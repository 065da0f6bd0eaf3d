// Scorelark: the desktop widget. One process per user session; the tray menu's quit item ends it.
#include "AppDelegate.h"
#include "mainview/CompetitionChips.h"
#include "net/Http.h"
#include "platform/Fonts.h"
#include "platform/SessionPlatform.h"
#include "platform/SingleInstance.h"
#include "platform/StartupFonts.h"
#include "platform/WidgetWindow.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>

namespace {

int run(int argc, char** argv)
{
    SessionPlatform::apply();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Scorelark"));
    QCoreApplication::setApplicationName(QStringLiteral("Scorelark"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.vantorel.scorelark"));
    // Hiding the widget or closing the settings window must not end the process.
    QApplication::setQuitOnLastWindowClosed(false);

    SingleInstance instance;
    if (!instance.claim())
        return 0;
    // This process shows the widget: fontconfig, Qt's font database and the chips' badges are
    // made ready beside the main thread, which meanwhile reads the cache. Not before this point:
    // fontconfig reads the environment, which the application object changes while it is made,
    // and a second start has no use for fonts. Declared after `app`, so joined before it goes.
    StartupFonts fonts([dpi = Fonts::logicalDpi()] { CompetitionChipRow::measureBadgesAhead(dpi); });

    AppDelegate delegate;
    QObject::connect(&instance, &SingleInstance::activationRequested, &delegate, &AppDelegate::showWindow);
    QTimer::singleShot(0, &delegate, [&delegate] {
        delegate.applicationDidFinishLaunching();
        // For start-up measurements: one line once the first frame is on the screen.
        if (qEnvironmentVariableIsSet("SCORELARK_REPORT_FIRST_FRAME") && delegate.window()) {
            QObject::connect(delegate.window(), &WidgetWindow::firstFramePainted, [] {
                std::fputs("first-frame\n", stdout);
                std::fflush(stdout);
            });
        }
    });
    const int status = app.exec();
    // What follows still ends requests and threads; no second start may run beside it meanwhile.
    instance.holdUntilExit();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    const int status = run(argc, argv);
    Http::endIfHeld(status);
    return status;
}
