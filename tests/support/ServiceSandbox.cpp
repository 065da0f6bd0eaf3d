#include "ServiceSandbox.h"

ServiceSandbox::ServiceSandbox()
{
    const QByteArray base = server.baseUrl().toString().toUtf8();
    m_environment.emplace_back("XDG_DATA_HOME", data.path().toUtf8());
    m_environment.emplace_back("XDG_CONFIG_HOME", config.path().toUtf8());
    m_environment.emplace_back("SCORELARK_SITE_API", base);
    m_environment.emplace_back("SCORELARK_CORE_API", base);
}

QString ServiceSandbox::cacheDir() const
{
    return data.path() + QStringLiteral("/Scorelark/Cache");
}

QStringList ServiceSandbox::monthRequests() const
{
    QStringList dates;
    for (const FakeEspnServer::Request& r : server.requests()) {
        if (r.queryValue(QStringLiteral("limit")) == QLatin1String("300"))
            dates << r.queryValue(QStringLiteral("dates"));
    }
    return dates;
}
