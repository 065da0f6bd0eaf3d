#include "TestTls.h"

#include "FileBytes.h"

#include <QSslCertificate>
#include <QSslKey>

namespace {
QByteArray file(const char* name)
{
    return FileBytes::read(QStringLiteral(SCORELARK_SOURCE_DIR "/tests/support/tls/") + QLatin1String(name));
}
} // namespace

namespace TestTls {

QByteArray authority()
{
    return file("ca.pem");
}

QSslConfiguration serverConfiguration()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(QSslCertificate(file("server.pem")));
    configuration.setPrivateKey(QSslKey(file("server.key"), QSsl::Ec));
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    return configuration;
}

} // namespace TestTls
