// The shared image loader against the fake server on 127.0.0.1: what it refuses to fetch,
// what it keeps, and how it fails.
#include "fake-espn/FakeEspnServer.h"
#include "net/Http.h"
#include "net/TestHooks.h"
#include "platform/ImageLoader.h"
#include "support/HostileLoad.h"
#include "support/HostileServer.h"
#include "support/PngImages.h"
#include "support/TestTls.h"
#include "support/Wait.h"

#include <QImage>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <sys/socket.h>

namespace {

using PngImages::image;
using PngImages::png;

class ImageLoaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.isListening()); }

    QString address(const QString& path) const { return server.baseUrl().toString() + path; }

    // Asks for the image until the loader has settled on it.
    bool settled(const QString& url)
    {
        loader.image(url);
        return waitUntil([&] { return loader.state(url) != ImageLoader::State::loading; });
    }

    FakeEspnServer server;
    ImageLoader loader;
    double now = 1'750'000'000;
};

// A host on the test's own thread that answers with a response head that never ends, header line
// after header line.
class EndlessHead : public QObject {
public:
    EndlessHead()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    if (socket->property("answering").toBool())
                        return;
                    socket->setProperty("answering", true);
                    socket->write("HTTP/1.1 200 OK\r\n");
                    keepFull(socket);
                    ++m_answering;
                });
                connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { keepFull(socket); });
            }
        });
    }

    ~EndlessHead() override
    {
        // Reset, not closed: the reader drops what it has not read yet instead of working through it.
        for (QTcpSocket* socket : m_server.findChildren<QTcpSocket*>()) {
            const linger reset{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            socket->abort();
        }
    }

    QString address(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    int answering() const { return m_answering; }

private:
    static void keepFull(QTcpSocket* socket)
    {
        static const QByteArray lines =
            QByteArray("X-Padding: ").append(100, 'a').append("\r\n").repeated(600);
        while (socket->bytesToWrite() < lines.size())
            socket->write(lines);
    }

    QTcpServer m_server;
    int m_answering = 0;
};

} // namespace

TEST_F(ImageLoaderTest, AnImageHostWhoseHeadNeverEndsHoldsUpNoDataFeed)
{
    EndlessHead hostile;
    const QString logo = hostile.address(QStringLiteral("/logo.png"));
    // The image's time-out alone is short; the data feed keeps its own.
    Http::setTimeoutOverride(std::chrono::milliseconds(2000),
                             [logo](const QUrl& url) { return url == QUrl(logo); });
    const auto restore = qScopeGuard([] { Http::setTimeoutOverride(std::nullopt); });
    loader.image(logo);
    ASSERT_TRUE(waitUntil([&] { return hostile.answering() == 1; }));

    // While the head streams in, a data feed loads from its own host.
    server.route(QStringLiteral("/apis/v2/sports/soccer/eng.1/standings"),
                 FakeEspnServer::Response::json("{}"));
    auto load = [](QUrl url) -> QCoro::Task<std::optional<Result<QByteArray>>> {
        co_return co_await Http::get(std::move(url), Http::Options{});
    };
    const std::optional<Result<QByteArray>> standings =
        QCoro::waitFor(load(QUrl(address(QStringLiteral("/apis/v2/sports/soccer/eng.1/standings")))));
    ASSERT_TRUE(standings.has_value());
    ASSERT_TRUE(standings->ok()) << standings->error().description().toStdString();
    EXPECT_EQ(standings->value(), "{}");

    // The image ends as failed by its deadline.
    EXPECT_TRUE(waitUntil([&] { return loader.state(logo) == ImageLoader::State::failed; }, 30000));
}

TEST_F(ImageLoaderTest, ImageHostsSendingHeadsWithoutEndFailAtOnceWithoutTakingMemory)
{
    // The loader's own time-outs stay: only the head's limit may end these loads early.
    Http::setCertificateOverride(TestTls::authority());
    const auto restore = qScopeGuard([] { Http::setCertificateOverride({}); });
    const auto hosts = HostileLoad::endlessHeads();
    server.route(QStringLiteral("/logo.png"), image(png(16, 16)));
    const HostileLoad::Start load = [this](const QString& address, std::function<void(bool)> done) {
        auto report = std::make_shared<std::function<void(bool)>>(std::move(done));
        auto connections = std::make_shared<std::vector<QMetaObject::Connection>>();
        auto settle = [address, report, connections](const QString& settled, bool ok) {
            if (settled != address || !*report)
                return;
            for (const QMetaObject::Connection& connection : *connections)
                QObject::disconnect(connection);
            std::exchange(*report, nullptr)(ok);
        };
        connections->push_back(
            QObject::connect(&loader, &ImageLoader::loaded, [settle](const QString& a) { settle(a, true); }));
        connections->push_back(QObject::connect(&loader, &ImageLoader::failed,
                                                [settle](const QString& a) { settle(a, false); }));
        loader.image(address);
    };
    HostileLoad::expectHeld(
        HostileLoad::run(HostileLoad::addresses(hosts), address(QStringLiteral("/logo.png")), 40, load));
    for (const auto& host : hosts)
        EXPECT_TRUE(waitUntil([&] { return host->openNow() == 0; })) << "a connection stayed open";
}

TEST_F(ImageLoaderTest, AnImageHostTricklingItsHeadFailsAtTheDeadline)
{
    Http::setTimeoutOverride(std::chrono::milliseconds(300));
    Http::setCertificateOverride(TestTls::authority());
    const auto restore = qScopeGuard([] {
        Http::setTimeoutOverride(std::nullopt);
        Http::setCertificateOverride({});
    });
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls ? "https" : "http");
        HostileServer host(HostileServer::Answer::trickledHead, tls);
        const QString logo = host.address(QStringLiteral("/logo.png"));
        loader.image(logo);
        // Only its time-out ends it this side of twenty minutes (the head's limit), far past this
        // patience; and the client lets go of the connection the host still trickles on.
        ASSERT_TRUE(waitUntil([&] { return loader.state(logo) != ImageLoader::State::loading; }, 30000));
        EXPECT_EQ(loader.state(logo), ImageLoader::State::failed);
        EXPECT_TRUE(waitUntil([&] { return host.openNow() == 0; })) << "the connection outlived the deadline";
    }
}

TEST_F(ImageLoaderTest, OnlyHttpAndHttpsAddressesWithAHostAreFetched)
{
    const char* refused[] = {
        "",
        "logo.png",
        "/logo.png",
        "//127.0.0.1/logo.png",
        "file:///etc/passwd",
        "file://localhost/etc/hosts",
        "qrc:/logo.png",
        "data:image/png;base64,iVBORw0KGgo=",
        "ftp://127.0.0.1/logo.png",
        "javascript:alert(1)",
        "http://",
        "https:///logo.png",
        "http://exa mple.com/logo.png",
    };
    for (const char* text : refused) {
        const QString url = QString::fromLatin1(text);
        EXPECT_FALSE(ImageLoader::isLoadable(url)) << text;
        EXPECT_TRUE(loader.image(url).isNull()) << text;
        EXPECT_NE(loader.state(url), ImageLoader::State::loading) << text;
    }
    EXPECT_EQ(loader.requestsSent(), 0);
    EXPECT_TRUE(server.requests().isEmpty());

    for (const char* text :
         {"http://a.espncdn.com/i/teamlogos/soccer/500/364.png", "HTTPS://example.com/x.png"})
        EXPECT_TRUE(ImageLoader::isLoadable(QString::fromLatin1(text))) << text;
}

TEST_F(ImageLoaderTest, LoadsOnceAndServesLaterRequestsFromMemory)
{
    server.route(QStringLiteral("/logo.png"), image(png(40, 20)));
    const QString url = address(QStringLiteral("/logo.png"));
    int loadedSignals = 0;
    QObject::connect(&loader, &ImageLoader::loaded, [&](const QString& a) { loadedSignals += a == url; });

    EXPECT_TRUE(loader.image(url).isNull());
    EXPECT_EQ(loader.state(url), ImageLoader::State::loading);
    // Asking again while it loads sends nothing more.
    loader.image(url);
    ASSERT_TRUE(settled(url));
    EXPECT_EQ(loader.state(url), ImageLoader::State::loaded);
    EXPECT_EQ(loadedSignals, 1);

    const QImage first = loader.image(url);
    EXPECT_EQ(first.size(), QSize(40, 20));
    EXPECT_EQ(loader.image(url).size(), QSize(40, 20));
    EXPECT_EQ(server.requests(QStringLiteral("/logo.png")).size(), 1);
    EXPECT_EQ(loader.requestsSent(), 1);
}

TEST_F(ImageLoaderTest, LargePicturesAreKeptSmall)
{
    server.route(QStringLiteral("/big.png"), image(png(1000, 500)));
    const QString url = address(QStringLiteral("/big.png"));
    ASSERT_TRUE(settled(url));
    EXPECT_EQ(loader.image(url).size(), QSize(ImageLoader::kMaxEdge, ImageLoader::kMaxEdge / 2));
}

TEST_F(ImageLoaderTest, FailuresShowTheFallbackAndAreRetriedOnlyLater)
{
    loader.setClock([this] { return now; });
    // A short time-out for the trickle alone, so it ends at its deadline in moments; the answers
    // that must arrive keep their own.
    Http::setTimeoutOverride(std::chrono::milliseconds(300),
                             [](const QUrl& url) { return url.path() == QLatin1String("/trickle.png"); });
    const auto restore = qScopeGuard([] { Http::setTimeoutOverride(std::nullopt); });
    FakeEspnServer::Response trickled = image(png(64, 64));
    trickled.trickleMs = 50; // never idle for long, never done either
    FakeEspnServer::Response cut = image(png(64, 64));
    cut.cutAfter = 20;
    const struct {
        const char* path;
        FakeEspnServer::Response response;
    } failures[] = {
        {"/missing.png", FakeEspnServer::Response::withStatus(404)},
        {"/error.png", FakeEspnServer::Response::withStatus(500, png(4, 4))},
        {"/notimage.png", image("this is not a picture")},
        {"/huge.png", image(QByteArray(int(ImageLoader::kMaxBytes) + 1, 'x'))},
        {"/reset.png", FakeEspnServer::Response::resetConnection()},
        {"/trickle.png", trickled},
        {"/cut.png", cut},
    };
    for (const auto& f : failures) {
        const QString path = QString::fromLatin1(f.path);
        server.route(path, f.response);
        const QString url = address(path);
        ASSERT_TRUE(settled(url)) << f.path;
        EXPECT_EQ(loader.state(url), ImageLoader::State::failed) << f.path;
        EXPECT_TRUE(loader.image(url).isNull()) << f.path;
    }
    const int sent = loader.requestsSent();
    now += ImageLoader::kRetryAfter - 1;
    loader.image(address(QStringLiteral("/missing.png")));
    EXPECT_EQ(loader.requestsSent(), sent);

    // Later the address is tried again, and a recovered server is served.
    now += 2;
    server.route(QStringLiteral("/missing.png"), image(png(8, 8)));
    ASSERT_TRUE(settled(address(QStringLiteral("/missing.png"))));
    EXPECT_EQ(loader.requestsSent(), sent + 1);
    EXPECT_EQ(loader.state(address(QStringLiteral("/missing.png"))), ImageLoader::State::loaded);
}

TEST(ImageLoader, LoadsUnderWayEndWithTheLoaderOrTheApplication)
{
    FakeEspnServer server;
    server.route(QStringLiteral("/slow.png"), FakeEspnServer::Response::held(QByteArray("x")));
    const QString url = server.baseUrl().toString() + QStringLiteral("/slow.png");
    // A loader that goes away lets go of its requests.
    {
        ImageLoader loader;
        loader.image(url);
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    }
    EXPECT_TRUE(waitUntil([&] { return server.openNow() == 0; }));

    // As the application goes away the transport closes first: the load ends as failed at once
    // and nothing more is sent.
    ImageLoader loader;
    loader.image(url);
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));
    const auto reopen = qScopeGuard([] { Http::reopen(); });
    Http::close();
    EXPECT_EQ(loader.state(url), ImageLoader::State::failed);
    const QString other = server.baseUrl().toString() + QStringLiteral("/other.png");
    loader.image(other);
    EXPECT_NE(loader.state(other), ImageLoader::State::loading);
    EXPECT_EQ(loader.requestsSent(), 1);
    EXPECT_TRUE(waitUntil([&] { return server.openNow() == 0; }));
    EXPECT_EQ(server.requests(QStringLiteral("/other.png")).size(), 0);
}
