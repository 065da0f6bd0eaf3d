#pragma once
#include <QByteArray>
#include <QSslConfiguration>

// The certificates of the tests' TLS hosts: a certificate authority that only the tests trust, and
// a server certificate for 127.0.0.1 and localhost that it signed.
namespace TestTls {
// The authority's certificate, PEM.
QByteArray authority();
// A server configuration presenting the server certificate.
QSslConfiguration serverConfiguration();
} // namespace TestTls
