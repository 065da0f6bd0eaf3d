#pragma once
#include <functional>
#include <future>
#include <thread>

// The font work of the start-up, done on a thread of its own beside the main thread: fontconfig
// reads its configuration and font list as soon as the process starts, while the main thread
// connects to the display; once the application object exists, the thread fills Qt's font
// database and then does the further work handed to it (measuring ahead). Qt and fontconfig
// guard their font databases, so whatever the main thread needs before the thread is done, it
// waits for or does itself; the results are the same either way.
class StartupFonts {
public:
    // Starts the thread and fontconfig's set-up.
    StartupFonts();
    // Waits for the thread.
    ~StartupFonts();
    StartupFonts(const StartupFonts&) = delete;
    StartupFonts& operator=(const StartupFonts&) = delete;

    // To be called once, on the main thread, once the QGuiApplication exists: the thread goes on
    // with Qt's font database, then runs `more`. Without this call it stops after fontconfig.
    void applicationReady(std::function<void()> more = {});
    // Waits until the thread has finished (before the application object goes away).
    void wait();

private:
    std::promise<std::function<void()>> m_ready;
    bool m_told = false;
    std::thread m_thread;
};
