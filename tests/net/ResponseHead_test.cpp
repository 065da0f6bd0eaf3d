/*
 * Feeds response head lines one by one to a ResponseHead and checks its verdict: passed, refused
 * with an error, or still open because curl has more to do. The table test runs each case through
 * judge(), which builds a fresh head and returns its state. The other tests keep hold of the head,
 * because what follows the lines matters there: takeBody() and judgeCompleted() settle a verdict
 * the lines left open. No connection is made, so the order of the calls stands in for curl's.
 */
#include "net/ResponseHead.h"

#include <QList>
#include <gtest/gtest.h>
#include <optional>

namespace {

using Error = QNetworkReply::NetworkError;

// Used for the wanted and the actual outcome alike. Passed false with no error is a state of its
// own: the head is not the final answer, as with a redirect curl follows or a lone interim answer.
struct Expected {
    bool passed = false;
    std::optional<FetchError> error; // nullopt: the request goes on
};

// Feeds the lines as curl would, answering for an https address; stops at the first refusal.
Expected judge(const QList<QByteArray>& lines, ResponseHead::Limits request, ResponseHead* head = nullptr)
{
    // Built even when the caller brings a head, which then keeps the limits it was made with. That
    // is why such callers pass {} for the request.
    ResponseHead own(request);
    ResponseHead& judged = head ? *head : own;
    for (const QByteArray& line : lines) {
        if (!judged.take(line, [] { return QByteArray("https://scores.test/apis/x"); }))
            break;
    }
    return {judged.passed(), judged.error()};
}

// Compares kind, status and network error but not the text, so a test that cares about the wording
// must check it separately.
void expectSame(const std::optional<FetchError>& actual, const std::optional<FetchError>& expected)
{
    // Has to be fatal: with one side empty, the comparisons below would dereference an empty
    // optional. It leaves only this helper, and the calling test carries on.
    ASSERT_EQ(actual.has_value(), expected.has_value()) << (actual ? actual->text.toStdString() : "none");
    if (!expected)
        return;
    EXPECT_EQ(actual->kind, expected->kind);
    EXPECT_EQ(actual->status, expected->status);
    EXPECT_EQ(actual->network, expected->network);
}

FetchError transport(Error error)
{
    return FetchError::transport(error, {});
}

} // namespace

TEST(ResponseHead, OnlyTheAnswerIsJudgedAndItsStatusAndSizeDecide)
{
    // The first value caps the announced size: 1000 passes, 1001 is too large. The two flags
    // decide what a 407 means: with both set the verdict stays open for the password, with only
    // the first it is a proxy error, and with neither it is a plain HTTP 407.
    const ResponseHead::Limits direct{1000, false, false};
    const ResponseHead::Limits withPassword{1000, true, true};
    const ResponseHead::Limits withoutPassword{1000, true, false};
    struct Case {
        const char* name;
        QList<QByteArray> lines;
        ResponseHead::Limits request;
        Expected expected;
    };
    const Case cases[] = {
        {"an answer within the cap",
         {"HTTP/1.1 200 OK\r\n", "Content-Length: 1000\r\n", "\r\n"},
         direct,
         {true, {}}},
        {"interim answers first",
         {"HTTP/1.1 100 Continue\r\n", "\r\n", "HTTP/1.1 103 Early Hints\r\n", "Link: </a.png>\r\n", "\r\n",
          "HTTP/1.1 102 Processing\r\n", "\r\n", "HTTP/2 200 \r\n", "\r\n"},
         direct,
         {true, {}}},
        {"an interim answer of another code",
         {"HTTP/1.1 104 Upload Resumption Supported\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "\r\n"},
         direct,
         {true, {}}},
        {"an interim answer of another code, and no answer yet",
         {"HTTP/1.1 104 Upload Resumption Supported\r\n", "\r\n"},
         direct,
         {false, {}}},
        {"a status line in mid-head is a header of no meaning",
         {"HTTP/1.1 302 Found\r\n", "Location: /apis/y\r\n", "HTTP/1.1 200 OK\r\n", "\r\n"},
         direct,
         {false, {}}},
        {"nor does it pass a failing status",
         {"HTTP/1.1 500 Oops\r\n", "HTTP/1.1 200 OK\r\n", "\r\n"},
         direct,
         {false, FetchError::http(500)}},
        {"a switch nobody asked for",
         {"HTTP/1.1 101 Switching Protocols\r\n", "\r\n"},
         direct,
         {false, FetchError::http(101)}},
        {"a failing status",
         {"HTTP/1.1 404 Not Found\r\n", "Content-Length: 5\r\n", "\r\n"},
         direct,
         {false, FetchError::http(404)}},
        {"announced over the cap",
         {"HTTP/1.1 200 OK\r\n", "Content-Length: 1001\r\n", "\r\n"},
         direct,
         {false, FetchError::tooLarge()}},
        {"encoded: counted once decoded",
         {"HTTP/1.1 200 OK\r\n", "Content-Encoding: gzip\r\n", "Content-Length: 5000\r\n", "\r\n"},
         direct,
         {true, {}}},
        {"a redirect curl follows",
         {"HTTP/1.1 302 Found\r\n", "Location: /apis/y\r\n", "\r\n"},
         direct,
         {false, {}}},
        {"a redirect down to http",
         {"HTTP/1.1 301 Moved\r\n", "Location: http://scores.test/\r\n", "\r\n"},
         direct,
         {false, transport(Error::InsecureRedirectError)}},
        {"a redirect without a place",
         {"HTTP/1.1 302 Found\r\n", "\r\n"},
         direct,
         {false, FetchError::http(302)}},
        {"the proxy asks for the password curl has",
         {"HTTP/1.1 407 Proxy Authentication Required\r\n", "Proxy-Authenticate: Basic\r\n", "\r\n"},
         withPassword,
         {false, {}}},
        {"then lets it through",
         {"HTTP/1.1 407 Proxy Authentication Required\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "\r\n"},
         withPassword,
         {true, {}}},
        {"the proxy asks and there is no password",
         {"HTTP/1.1 407 Proxy Authentication Required\r\n", "\r\n"},
         withoutPassword,
         {false, transport(Error::ProxyAuthenticationRequiredError)}},
        {"407 from a host, not a proxy",
         {"HTTP/1.1 407 Proxy Authentication Required\r\n", "\r\n"},
         direct,
         {false, FetchError::http(407)}},
    };
    for (const Case& c : cases) {
        // Names the case in failures reported from inside expectSame too, whose own lines are the
        // same for every case.
        SCOPED_TRACE(c.name);
        const Expected judged = judge(c.lines, c.request);
        EXPECT_EQ(judged.passed, c.expected.passed);
        expectSame(judged.error, c.expected.error);
    }
}

TEST(ResponseHead, WhatCurlEndsWithIsJudgedAsTheLastHeadWouldBe)
{
    // curl gave up on the password: the proxy's refusal arrives as the body, or as the last status.
    ResponseHead refused({1000, true, true});
    judge({"HTTP/1.1 407 Proxy Authentication Required\r\n", "\r\n"}, {}, &refused);
    // The 407 alone left the verdict open, since the password could still be sent. A body arriving
    // now means no further head follows, so the refusal becomes final.
    EXPECT_FALSE(refused.takeBody());
    expectSame(refused.error(), transport(Error::ProxyAuthenticationRequiredError));
    expectSame(refused.judgeCompleted(407), transport(Error::ProxyAuthenticationRequiredError));

    ResponseHead answered({1000, false, false});
    judge({"HTTP/1.1 200 OK\r\n", "Content-Length: 600\r\n", "\r\n"}, {}, &answered);
    EXPECT_TRUE(answered.takeBody());
    EXPECT_EQ(answered.announced(), 600);
    expectSame(answered.judgeCompleted(200), std::nullopt);
    // The status handed over decides, not the one in the head: the same head that read 200 yields
    // no error for 200 and an HTTP error for 500.
    expectSame(answered.judgeCompleted(500), FetchError::http(500));
}

TEST(ResponseHead, EveryHeadCountsAgainstOneLimit)
{
    // Interim heads, header lines: one limit over them all, however they are split.
    const QByteArray hint = "Link: <" + QByteArray(90, 'a') + ">\r\n";
    ResponseHead head({1000, false, false});
    qint64 sent = 0;
    bool goesOn = true;
    // The second condition ends the loop even if no line is ever refused; goesOn is then still
    // true and the assertion below fails instead of the test hanging.
    while (goesOn && sent <= ResponseHead::kMaxBytes) {
        // Each round is a complete interim head of 128 bytes (26 + 100 + 2). A count that
        // restarted with each head would never reach the limit.
        const QByteArray lines[] = {"HTTP/1.1 103 Early Hints\r\n", hint, "\r\n"};
        for (const QByteArray& line : lines) {
            // Counted before the line is taken, so the total includes the refused line.
            sent += line.size();
            goesOn = head.take(line, [] { return QByteArray("https://scores.test/"); });
            if (!goesOn)
                break;
        }
    }
    ASSERT_FALSE(goesOn);
    EXPECT_GT(sent, ResponseHead::kMaxBytes);
    // The refusal must come on the very line that crosses the limit, so the overshoot is at most
    // the longest line, the 100 bytes of hint.
    EXPECT_LE(sent, ResponseHead::kMaxBytes + hint.size());
    expectSame(head.error(), transport(Error::ProtocolFailure));
    EXPECT_EQ(head.error()->text, ResponseHead::tooLargeHead().text);
}
