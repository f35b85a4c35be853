// The HTTP client against a loopback server: what is posted, and how replies and failures
// are reported.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>

#include "app/assistant/support/assistant_test_support.h"
#include "app/assistant/support/loopback_http_server.h"
#include "assistant/http_client.h"
#include "assistant/http_wire.h"

using namespace graphassistant;

namespace {

// One system and one user message, without attachments. The two wire styles place the system text
// differently, so both roles are needed to check the bodies.
QList<ChatMessage> twoMessages() {
    return {{"system", "Be brief.", {}}, {"user", "Make a box", {}}};
}

// The smallest reply that the client reads text from. Compact output keeps the bytes around the
// content constant, which the size limit test relies on.
QByteArray openAiReply(const QString& content) {
    return QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{
                                                     {"message", QJsonObject{{"content", content}}}}}}})
        .toJson(QJsonDocument::Compact);
}

// An empty key stands for a server without authentication, so the default sends no authorization
// header.
ProviderProfile localProfile(const QString& baseUrl, const QString& key = {}) {
    ProviderProfile profile;
    profile.provider = localProvider;
    profile.baseUrl = baseUrl;
    profile.model = "m1";
    profile.apiKey = key;
    return profile;
}

// Each test gets its own server and client, so recorded requests and queued replies do not carry
// over between tests.
class HttpClientTest : public ::testing::Test {
protected:
    Outcome post(const ProviderProfile& profile, const QList<ChatMessage>& messages = twoMessages()) {
        Outcome outcome;
        // Attached before the request is made, because a refused URL is reported while requestHttp
        // is still running.
        outcome.attach(client);
        client.requestHttp(messages, profile);
        EXPECT_TRUE(outcome.wait());
        QTest::qWait(50);  // a second report would show here
        EXPECT_EQ(outcome.reports, 1);
        return outcome;
    }

    LoopbackHttpServer server;
    HttpClient client;
};

TEST_F(HttpClientTest, PostsCompactSortedBodyWithAndWithoutKey) {
    // One round with a key and one without, on the same server, which is why the recorded requests
    // are cleared at the start of each.
    for (const QString key : {"sk-test", ""}) {
        SCOPED_TRACE(key.toStdString());
        server.requests.clear();
        server.enqueue({200, "OK", "application/json", openAiReply("done"), {}});
        // The extra slash checks that the path is joined without doubling it: the server must
        // still see /v1/chat/completions.
        const Outcome outcome = post(localProfile(server.baseUrl() + "/", key));
        ASSERT_EQ(outcome.completed, QString("done"));
        ASSERT_EQ(server.requests.size(), 1);
        const RecordedRequest& request = server.requests.first();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/v1/chat/completions");
        EXPECT_EQ(request.headers.value("content-type"), "application/json");
        // Without a key the header has to be absent, not present with an empty token.
        EXPECT_EQ(request.headers.contains("authorization"), !key.isEmpty());
        if (!key.isEmpty()) {
            EXPECT_EQ(request.headers.value("authorization"), "Bearer sk-test");
        }
        // The body is compared byte for byte. QJsonObject writes its keys sorted, so "content"
        // comes before "role" and "messages" before "model", while the messages keep their order
        // in the array.
        EXPECT_EQ(
            request.body,
            R"({"messages":[{"content":"Be brief.","role":"system"},{"content":"Make a box","role":"user"}],)"
            R"("model":"m1"})");
    }
}

TEST_F(HttpClientTest, FailuresReportTheServiceOrNetworkText) {
    struct Case {
        const char* name;
        CannedReply reply;
        QString expected;  // empty: the network layer's text
        // Read only when expected is empty. The network layer's wording is not fixed here, so a
        // part of it is enough.
        const char* networkTextPart;
    };
    // Shared by the 401 and 302 rows: the same body supplies the failure text for the first and
    // must be passed over for the second.
    const QByteArray errorBody = R"({"error":{"message":"Incorrect API key provided"}})";
    const QString redirect = "The server redirected the request. Enter the final API base URL.";
    const Case cases[] = {
        {"401 with message",
         {401, "Unauthorized", "application/json", errorBody, {}},
         "Incorrect API key provided",
         ""},
        {"500 html",
         {500, "Internal Server Error", "text/html", "<html><body>oops</body></html>", {}},
         "",
         "Internal Server Error"},
        {"302 with message",
         {302, "Found", "application/json", errorBody, {{"Location", "/elsewhere"}}},
         redirect,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        server.enqueue(c.reply);
        const Outcome outcome = post(localProfile(server.baseUrl()));
        ASSERT_TRUE(outcome.failed.has_value());
        // An HTML page holds no JSON error message, so the text falls back to the network layer's,
        // and nothing of the page itself may reach the user.
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(outcome.failed->contains(c.networkTextPart)) << outcome.failed->toStdString();
            EXPECT_FALSE(outcome.failed->contains("oops"));
        } else {
            EXPECT_EQ(*outcome.failed, c.expected);
        }
        EXPECT_EQ(server.requests.size(), 1);  // a redirect is not followed
    }
}

TEST_F(HttpClientTest, EmptyChoicesPassAnEmptyText) {
    // A well-formed reply with no choices ends in an empty completed text, so whoever uses the
    // text has to deal with emptiness.
    server.enqueue({200, "OK", "application/json", R"({"choices":[]})", {}});
    EXPECT_EQ(post(localProfile(server.baseUrl())).completed, QString());
}

TEST_F(HttpClientTest, ReplySizeLimitIsTwoMebibytes) {
    // With empty content the frame is the fixed cost of the JSON, 40 bytes. A body of a given size
    // therefore needs size - 40 characters of text, and "x" takes one byte each with no escaping.
    const QByteArray frame = openAiReply("");
    // The limit itself is still accepted and one byte more is refused, which fixes the comparison
    // on both sides.
    for (const qint64 size : {httpReplyLimit, httpReplyLimit + 1}) {
        SCOPED_TRACE(size);
        // A valid reply whose text pads the body to the size.
        const QString content(size - frame.size(), QLatin1Char('x'));
        const QByteArray body = openAiReply(content);
        // Confirms the padding sum. If the frame changed shape, the two rounds would no longer sit
        // exactly on the boundary.
        ASSERT_EQ(body.size(), size);
        server.enqueue({200, "OK", "application/json", body, {}});
        const Outcome outcome = post(localProfile(server.baseUrl()));
        if (size == httpReplyLimit) {
            EXPECT_EQ(outcome.completed, content);
        } else {
            EXPECT_EQ(outcome.failed, QString("The provider response exceeded the size limit."));
        }
    }
}

TEST_F(HttpClientTest, RefusedUrlFailsAtOnceAndSendsNothing) {
    Outcome outcome;
    outcome.attach(client);
    // A key over plain HTTP to a host other than localhost. The failure is expected by the time
    // the call returns, so there is no wait before the checks.
    client.requestHttp(twoMessages(), localProfile("http://10.1.2.3:8000/v1", "sk-test"));
    EXPECT_EQ(outcome.failed,
              QString("Enter a valid server URL. API keys require HTTPS except on localhost."));
    EXPECT_FALSE(client.inFlight());
}

TEST_F(HttpClientTest, CancelledRequestReportsNothing) {
    server.enqueue({200, "OK", "application/json", openAiReply("late"), {}});
    Outcome outcome;
    outcome.attach(client);
    client.requestHttp(twoMessages(), localProfile(server.baseUrl()));
    // Cancelled before the event loop runs again, so the queued reply has not been handled yet.
    client.cancel();
    EXPECT_FALSE(client.inFlight());
    // Runs the event loop long enough for a late reply or an abort error to show up as a report;
    // cancelling must produce neither.
    QTest::qWait(200);
    EXPECT_EQ(outcome.reports, 0);
}

TEST_F(HttpClientTest, AnthropicStylePostsToMessages) {
    server.enqueue({200,
                    "OK",
                    "application/json",
                    R"({"content":[{"type":"text","text":"Hello"},{"type":"text","text":" there"}]})",
                    {}});
    Outcome outcome;
    outcome.attach(client);
    const QUrl endpoint(server.baseUrl() + "/messages");
    // Uses send directly because the endpoint for this style is fixed for its provider and ignores
    // baseUrl, so requestHttp could not be pointed at the loopback server.
    client.send(httpRequest(endpoint, WireStyle::Anthropic, "sk-ant"),
                httpRequestBody(twoMessages(), WireStyle::Anthropic, "c1"), WireStyle::Anthropic);
    ASSERT_TRUE(outcome.wait());
    // The text blocks are joined with nothing between them; the space comes from the second block
    // itself.
    EXPECT_EQ(outcome.completed, QString("Hello there"));
    ASSERT_EQ(server.requests.size(), 1);
    const RecordedRequest& request = server.requests.first();
    EXPECT_EQ(request.path, "/v1/messages");
    EXPECT_EQ(request.headers.value("x-api-key"), "sk-ant");
    EXPECT_EQ(request.headers.value("anthropic-version"), "2023-06-01");
    EXPECT_FALSE(request.headers.contains("authorization"));
    // The system message leaves the message list and becomes the top-level "system" field, so just
    // the user message remains in "messages".
    EXPECT_EQ(request.body,
              R"({"max_tokens":8192,"messages":[{"content":"Make a box","role":"user"}],"model":"c1",)"
              R"("system":"Be brief."})");
}

// TLS stays verified: a self-signed loopback server is refused before any request byte.
TEST(HttpClientTls, SelfSignedCertificateFailsTheHandshake) {
    // Without a TLS backend the connection would fail for another reason, so the test is skipped
    // instead of giving a misleading result.
    if (!QSslSocket::supportsSsl()) {
        GTEST_SKIP() << "no TLS backend";
    }
    QTemporaryDir dir;
    QProcess openssl;
    // Makes a certificate for one day in the temporary directory. The -nodes option leaves the key
    // without a passphrase, so the server can load it unattended, and the subject names the
    // loopback address.
    openssl.start("openssl",
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.filePath("key.pem"),
                   "-out", dir.filePath("cert.pem"), "-days", "1", "-subj", "/CN=127.0.0.1"});
    // Also fails when the openssl program cannot be started, so this test needs it on the PATH
    // wherever TLS is supported.
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();
    QFile cert(dir.filePath("cert.pem"));
    QFile key(dir.filePath("key.pem"));
    ASSERT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    LoopbackHttpServer server(cert.readAll(), key.readAll());
    // Queued so that a client that accepted the certificate would complete with "insecure" and
    // fail the checks below.
    server.enqueue({200, "OK", "application/json", openAiReply("insecure"), {}});

    HttpClient client;
    Outcome outcome;
    outcome.attach(client);
    client.requestHttp(twoMessages(), localProfile(server.baseUrl("https"), "sk-test"));
    ASSERT_TRUE(outcome.wait());
    ASSERT_TRUE(outcome.failed.has_value());
    EXPECT_TRUE(outcome.failed->startsWith("SSL handshake failed")) << outcome.failed->toStdString();
    // The request carries a key, so it matters that the connection ends in the handshake, before
    // the headers are sent.
    EXPECT_EQ(server.bytesReceived, 0);
    EXPECT_TRUE(server.requests.isEmpty());
}

}  // namespace
