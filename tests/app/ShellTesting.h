#pragma once
// Ground of the shell tests: the widget sandbox and the environment of an AppDelegate over it.
#include "app/AppDelegate.h"
#include "support/MatchSandbox.h"

namespace ShellTesting {

using MatchSandbox::kNow; // 2025-10-15 12:00 UTC
using MatchSandbox::match;

class ShellSandbox : public MatchSandbox::Sandbox {
public:
    AppDelegate::Environment environment()
    {
        AppDelegate::Environment env;
        env.store = storeEnvironment();
        env.tray = false;
        env.watchSleep = false;
        return env;
    }
};

} // namespace ShellTesting
