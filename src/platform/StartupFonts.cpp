#include "StartupFonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <fontconfig/fontconfig.h>

StartupFonts::StartupFonts(std::function<void()> work)
    : m_thread([work = std::move(work)] {
          // The same set-up Qt's font database starts with; the first caller loads it, later ones
          // find it made.
          FcInit();
          QFontDatabase::families();
          if (work)
              work();
      })
{
}

StartupFonts::~StartupFonts()
{
    wait();
}

void StartupFonts::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
