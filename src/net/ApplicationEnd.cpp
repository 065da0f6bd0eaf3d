/*
 * Registers a function once for both aboutToQuit and the application object's destruction; after a
 * finished event loop it runs at both.
 */
#include "ApplicationEnd.h"

#include <QCoreApplication>
#include <QSet>

namespace ApplicationEnd {

void arrange(void (*end)())
{
    static QSet<void (*)()> arranged;
    if (arranged.contains(end))
        return;
    arranged.insert(end);
    if (QCoreApplication* const app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, end);
    qAddPostRoutine(end);
}

} // namespace ApplicationEnd
