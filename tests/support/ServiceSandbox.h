#pragma once
#include "EnvironmentOverride.h"
#include "fake-espn/FakeEspnServer.h"

#include <QStringList>
#include <QTemporaryDir>
#include <list>

// Temporary data and config folders and the fake ESPN server standing in for both services,
// put in place through the environment (XDG_DATA_HOME, XDG_CONFIG_HOME, SCORELARK_SITE_API,
// SCORELARK_CORE_API) while the sandbox lives.
class ServiceSandbox {
public:
    ServiceSandbox();
    ServiceSandbox(const ServiceSandbox&) = delete;
    ServiceSandbox& operator=(const ServiceSandbox&) = delete;

    // Where the program keeps its cache below the data folder.
    QString cacheDir() const;
    // The "dates" of every month request (limit=300) so far, in arrival order; the season-start
    // probe asks for one event and is left out.
    QStringList monthRequests() const;

    QTemporaryDir data;
    QTemporaryDir config;
    FakeEspnServer server;

private:
    // Last, so the variables are restored before the folders and the server go.
    std::list<EnvironmentOverride> m_environment;
};
