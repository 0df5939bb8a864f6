/*
 * Checks the HTTP client at two levels: the pure text helpers that split a host and port and look
 * up a header, and whole exchanges over loopback. For the exchanges a raw peer sends back fixed
 * bytes and records the requests it got, so tests can judge the exact text on the wire. Each such
 * test sets the peer's answer first, then aims and configures an HttpExchange, calls perform(),
 * and finally reads the outcome, the data its handlers collected or the recorded request. The
 * handlers capture local variables by reference, which therefore have to live until perform()
 * returns.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/http.h"
#include "testsupport/fundservice/recordingrelay.h"

namespace {

using net::HttpExchange;

TEST(HostAndPort, SplitsAtFirstColonAndRefusesWhatCouldRedirectTheRequest)
{
    // When ok is false, host and port are only fillers: the result is not compared after a
    // refusal.
    struct Case
    {
        const char *name;
        const char *text;
        bool https;
        bool ok;
        const char *host;
        int port;
    };
    const Case cases[] = {
        {"explicit port", "files.example:8443", true, true, "files.example", 8443},
        {"https default", "files.example", true, true, "files.example", 443},
        {"http default", "files.example", false, true, "files.example", 80},
        {"empty port text", "files.example:", true, true, "files.example", 443},
        {"empty port text plain", "files.example:", false, true, "files.example", 80},
        {"address", "127.0.0.1:81", false, true, "127.0.0.1", 81},
        {"port not a number", "files.example:8o", true, false, "", 0},
        {"port too large", "files.example:70000", true, false, "", 0},
        {"port zero", "files.example:0", true, false, "", 0},
        {"path in host", "files.example/x?y", true, false, "", 0},
        {"user part", "me@files.example", true, false, "", 0},
        {"blank", "files example", true, false, "", 0},
        {"empty", "", true, false, "", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        net::HttpEndpoint e;
        ASSERT_EQ(net::parseHostAndPort(c.text, c.https, &e), c.ok);
        if (c.ok) {
            EXPECT_EQ(e.host, c.host);
            EXPECT_EQ(e.port, c.port);
            EXPECT_EQ(e.https, c.https);
        }
    }
}

TEST(FindHeader, ReadsLinesWithoutRegardToCase)
{
    // The lines differ in letter case and in the blanks around the value: "  523 " must come back
    // as "523", and "X-Tidx:S9" must be found although nothing separates the colon from the value.
    const std::string raw = "HTTP/1.1 200 OK\r\nX-Error-Message: Folder locked\r\nx-error:  523 \r\n"
                            "X-Error: 77\r\nX-Tidx:S9\r\n";
    std::string value;
    ASSERT_TRUE(net::findHeader(raw, "X-Error", &value));
    EXPECT_EQ(value, "523"); // the first of the name, not the longer name before it
    ASSERT_TRUE(net::findHeader(raw, "X-ERROR-MESSAGE", &value));
    EXPECT_EQ(value, "Folder locked");
    ASSERT_TRUE(net::findHeader(raw, "X-Tidx", &value));
    EXPECT_EQ(value, "S9");
    EXPECT_FALSE(net::findHeader(raw, "X-Upload-Success", &value));
    // The status line holds no colon and is not a header, so even its full text must not match as
    // a name.
    EXPECT_FALSE(net::findHeader("HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK", &value));
}

class ExchangeWithRawPeer : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(peer.start()); }

    // Usable only after SetUp() has started the peer and its port is known. The cast is needed
    // because brace initialisation does not allow an int to be narrowed to 16 bits.
    void aim(HttpExchange &e, const std::string &method = "GET")
    {
        e.setEndpoint({"127.0.0.1", std::uint16_t(peer.port()), false});
        e.setMethod(method);
    }

    testsupport::RawHttpPeer peer;
};

TEST_F(ExchangeWithRawPeer, SendsHttp11AndHeaderLinesInTheOrderAdded)
{
    // The zero length ends the answer at once, so the client need not wait for the connection to
    // close.
    peer.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    HttpExchange e;
    aim(e);
    e.setTarget("/svc?a=1&b=%41");
    e.setUserAgent("Agent");
    e.setAccept("*/*");
    e.addHeader("Zeta: 1");
    e.addHeader("Alpha: 2");
    ASSERT_EQ(e.perform().outcome, HttpExchange::Outcome::Completed);
    ASSERT_EQ(peer.requests().size(), 1u);
    const std::string raw = peer.requests()[0];
    // rfind with position 0 tests for a prefix. The target must arrive untouched: %41 neither
    // decoded to "A" nor escaped again to %2541.
    EXPECT_EQ(raw.rfind("GET /svc?a=1&b=%41 HTTP/1.1\r\n", 0), 0u) << raw;
    const auto zeta = raw.find("Zeta: 1\r\n");
    const auto alpha = raw.find("Alpha: 2\r\n");
    ASSERT_NE(zeta, std::string::npos);
    ASSERT_NE(alpha, std::string::npos);
    EXPECT_LT(zeta, alpha);
    EXPECT_NE(raw.find("User-Agent: Agent\r\n"), std::string::npos);
    EXPECT_EQ(raw.find("Expect:"), std::string::npos);
}

TEST_F(ExchangeWithRawPeer, TargetBytesThatCannotStandInAUrlAreEncoded)
{
    peer.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    HttpExchange e;
    aim(e);
    // Three repairs in one target: the missing leading slash is added, the blank becomes %20 and #
    // becomes %23. A bare # would start a fragment, which is not sent to a server, and the request
    // would lose "#y".
    e.setTarget("svc dir/x#y");
    ASSERT_EQ(e.perform().outcome, HttpExchange::Outcome::Completed);
    EXPECT_EQ(peer.requests().at(0).rfind("GET /svc%20dir/x%23y HTTP/1.1\r\n", 0), 0u);
}

TEST_F(ExchangeWithRawPeer, UploadBodyIsPulledWithItsLengthDeclared)
{
    peer.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
    HttpExchange e;
    aim(e, "POST");
    const std::string body(70000, 'q');
    std::size_t given = 0;
    // Hands out at most 1000 bytes a call, so the client has to ask at least 70 times for the
    // 70000 and must cope with less than its buffer holds. Once everything is given, n is 0.
    e.setUploadBody(std::int64_t(body.size()), [&](char *buffer, std::size_t capacity) -> std::int64_t {
        const std::size_t n = std::min<std::size_t>({capacity, 1000, body.size() - given});
        std::copy_n(body.data() + given, n, buffer);
        given += n;
        return std::int64_t(n);
    });
    ASSERT_EQ(e.perform().outcome, HttpExchange::Outcome::Completed);
    const std::string raw = peer.requests().at(0);
    EXPECT_NE(raw.find("Content-Length: 70000\r\n"), std::string::npos);
    EXPECT_EQ(raw.substr(raw.find("\r\n\r\n") + 4), body);
    // With an Expect header the client would hold the body back until an interim answer came or a
    // wait ran out.
    EXPECT_EQ(raw.find("Expect:"), std::string::npos);
}

TEST_F(ExchangeWithRawPeer, InterimAnswerIsSkippedAndTheFinalOneJudged)
{
    // Two header blocks in one answer: the handler must end up with the 200 block alone, and the 3
    // bytes after it are the body.
    peer.setAnswer("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nX-Tidx: Z\r\nContent-Length: 3\r\n\r\nabc");
    HttpExchange e;
    aim(e);
    int status = 0;
    std::string headers, body;
    e.setHeadersHandler([&](int s, const std::string &raw) {
        status = s;
        headers = raw;
        return true;
    });
    e.setBodyHandler([&](const char *d, std::size_t n) {
        body.append(d, n);
        return true;
    });
    ASSERT_EQ(e.perform().outcome, HttpExchange::Outcome::Completed);
    EXPECT_EQ(status, 200);
    EXPECT_EQ(headers.find("100 Continue"), std::string::npos);
    EXPECT_NE(headers.find("X-Tidx: Z"), std::string::npos);
    EXPECT_EQ(body, "abc");
}

TEST_F(ExchangeWithRawPeer, HeadersHandlerStopsBeforeAnyBodyByte)
{
    peer.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello");
    HttpExchange e;
    aim(e);
    bool bodySeen = false;
    e.setHeadersHandler([](int, const std::string &) { return false; });
    // The assignment both records the call and yields the true that lets a body go on, so bodySeen
    // stays false only if the handler never ran.
    e.setBodyHandler([&](const char *, std::size_t) { return bodySeen = true; });
    const HttpExchange::Result r = e.perform();
    EXPECT_EQ(r.outcome, HttpExchange::Outcome::Stopped);
    EXPECT_TRUE(r.headersSeen);
    EXPECT_FALSE(bodySeen);
}

TEST_F(ExchangeWithRawPeer, BodyCutOffIsAFailureAfterTheHeaders)
{
    // Announces 100 bytes but holds 9. Those 9 still reach the body handler, so a receiver may
    // treat its data as complete only after perform() reports Completed.
    peer.setAnswer("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
    HttpExchange e;
    aim(e);
    std::string body;
    e.setBodyHandler([&](const char *d, std::size_t n) {
        body.append(d, n);
        return true;
    });
    const HttpExchange::Result r = e.perform();
    EXPECT_EQ(r.outcome, HttpExchange::Outcome::Failed);
    EXPECT_TRUE(r.headersSeen);
    EXPECT_EQ(body, "only part");
    EXPECT_NE(r.clientError, 0);
}

TEST_F(ExchangeWithRawPeer, UnreadableStatusLineIsABadStatus)
{
    // Bytes do arrive here, so the outcome must differ from both Unreachable and a transfer that
    // failed halfway.
    peer.setAnswer("garbage without a status\r\n\r\n");
    HttpExchange e;
    aim(e);
    EXPECT_EQ(e.perform().outcome, HttpExchange::Outcome::BadStatus);
}

TEST(Exchange, NothingListeningIsUnreachable)
{
    int port = 0;
    {
        // Starting a peer and destroying it at the end of the block yields a port number on which
        // nothing listens any more. The fixture is not used, as its own peer would be running.
        testsupport::RawHttpPeer closed;
        ASSERT_TRUE(closed.start());
        port = closed.port();
    }
    HttpExchange e;
    e.setEndpoint({"127.0.0.1", std::uint16_t(port), false});
    EXPECT_EQ(e.perform().outcome, HttpExchange::Outcome::Unreachable);
}

} // namespace
