#pragma once
#include <functional>
#include <thread>

// The font work of the start-up, done on a thread of its own beside the main thread: fontconfig
// reads its configuration and font list, Qt's font database is filled, then the work handed
// over runs (measuring ahead). Qt and fontconfig guard their font databases, so whatever the
// main thread needs before the thread is done, it waits for or does itself; the results are
// the same either way.
class StartupFonts {
public:
    // Starts the thread. Only once the QGuiApplication exists: fontconfig reads the environment,
    // which the application object still changes while it is made.
    explicit StartupFonts(std::function<void()> work);
    // Waits for the thread.
    ~StartupFonts();
    StartupFonts(const StartupFonts&) = delete;
    StartupFonts& operator=(const StartupFonts&) = delete;

    // Waits until the thread has finished (before the application object goes away).
    void wait();

private:
    std::thread m_thread;
};
