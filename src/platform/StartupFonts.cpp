#include "StartupFonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>

StartupFonts::StartupFonts()
{
    std::future<std::function<void()>> ready = m_ready.get_future();
    m_thread = std::thread([ready = std::move(ready)]() mutable {
        // The same set-up Qt's font database starts with; the first caller loads it, later ones
        // find it made.
        FcInit();
        const std::function<void()> more = ready.get();
        if (!more)
            return;
        QFontDatabase::families();
        more();
    });
}

StartupFonts::~StartupFonts()
{
    wait();
}

void StartupFonts::applicationReady(std::function<void()> more)
{
    if (m_told)
        return;
    m_told = true;
    // An empty function stops the thread; "nothing more" is a function that does nothing.
    m_ready.set_value(more ? std::move(more) : std::function<void()>([] {}));
}

void StartupFonts::wait()
{
    if (!m_told) {
        m_told = true;
        m_ready.set_value({});
    }
    if (m_thread.joinable())
        m_thread.join();
}
