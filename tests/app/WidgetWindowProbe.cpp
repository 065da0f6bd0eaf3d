// A widget window alone on an X server, cut to the card's corners, for what the X11 tests cannot
// make the whole program do: on a line "again" on its input it makes its native window anew, as
// Qt does when a window moves to a screen of another kind. It prints the id of each native
// window it shows, one a line, and ends with its input.
#include "platform/WidgetWindow.h"

#include <QApplication>
#include <QByteArray>
#include <QSocketNotifier>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    WidgetWindow window(false, nullptr);
    window.setCornerRadius(26);
    window.move(100, 100);
    window.orderFront();
    const auto printId = [&window] {
        std::printf("%llu\n", static_cast<unsigned long long>(window.windowHandle()->winId()));
        std::fflush(stdout);
    };
    printId();

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char bytes[256];
        const ssize_t count = ::read(STDIN_FILENO, bytes, sizeof bytes);
        if (count <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(bytes, count);
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            if (pending.left(end) != "again")
                continue;
            QWindow* handle = window.windowHandle();
            handle->destroy();
            handle->setVisible(true);
            printId();
        }
    });
    return app.exec();
}
