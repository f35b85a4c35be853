// The HTTP wire functions: accepted base URLs and endpoints, bodies and reply texts.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "assistant/http_wire.h"

using namespace graphassistant;

TEST(HttpWire, BaseUrlsAndEndpoints) {
    struct Case {
        int provider;
        const char* baseUrl;
        const char* key;
        const char* endpoint;  // empty: refused
    };
    const Case cases[] = {
        {1, "http://10.0.0.5:8080/v1", "", "http://10.0.0.5:8080/v1/chat/completions"},
        {1, "http://10.0.0.5:8080/v1", "k", ""},
        {1, "http://localhost:8080/v1", "k", "http://localhost:8080/v1/chat/completions"},
        {1, "http://127.0.0.1:8080/v1/", "k", "http://127.0.0.1:8080/v1/chat/completions"},
        {1, "http://[::1]:8080/v1", "k", "http://[::1]:8080/v1/chat/completions"},
        {1, "http://LOCALHOST/v1", "k", "http://localhost/v1/chat/completions"},
        {1, "http://127.0.0.2/v1", "k", ""},
        {1, "http://localhost.example/v1", "k", ""},
        {1, "https://models.example/api/v1?x=1", "", ""},
        {1, "https://models.example/api/v1#top", "", ""},
        {1, "https://user@models.example/v1", "", ""},
        {1, "https://user:pw@models.example/v1", "", ""},
        {1, "ftp://models.example/v1", "", ""},
        {1, "ftp://models.example/v1", "k", ""},
        {1, "file:///v1", "", ""},
        {1, "https:///v1", "", ""},
        {1, "not a url", "", ""},
        {1, "https://models.example/v1", "k", "https://models.example/v1/chat/completions"},
        {1, "", "", "http://localhost:11434/v1/chat/completions"},
        {1, "", "k", "http://localhost:11434/v1/chat/completions"},
        {0, "http://ignored.example", "k", "https://api.openai.com/v1/chat/completions"},
        {2, "http://ignored.example", "k", "https://api.anthropic.com/v1/messages"},
    };
    for (const Case& c : cases) {
        // The key is part of the trace because the same URL appears with and without one and gives
        // different results.
        SCOPED_TRACE(std::string(c.baseUrl) + " key " + c.key);
        ProviderProfile profile;
        profile.provider = c.provider;
        profile.baseUrl = c.baseUrl;
        profile.apiKey = c.key;
        QString error;
        const QUrl endpoint = httpEndpoint(profile, &error);
        // A refusal must show in both ways, an empty URL and the error text, since a caller may
        // check either.
        if (*c.endpoint == 0) {
            EXPECT_TRUE(endpoint.isEmpty());
            EXPECT_EQ(error, "Enter a valid server URL. API keys require HTTPS except on localhost.");
        } else {
            EXPECT_TRUE(error.isEmpty());
            // The comparison is on the final text, so it also covers the lowercased host,
            // LOCALHOST becoming localhost, and a trailing slash that must not be doubled.
            EXPECT_EQ(endpoint.toString().toStdString(), c.endpoint);
        }
    }
}

TEST(HttpWire, HeadersOfBothStyles) {
    const QUrl url("https://models.example/v1/messages");
    const QNetworkRequest anthropic = httpRequest(url, WireStyle::Anthropic, "");
    EXPECT_EQ(anthropic.rawHeader("anthropic-version"), "2023-06-01");
    EXPECT_TRUE(anthropic.hasRawHeader("x-api-key"));  // sent even when empty
    EXPECT_FALSE(anthropic.hasRawHeader("Authorization"));
    // Under the manual policy Qt hands a 3xx reply back instead of following it, which keeps the
    // key from being sent on to another address and lets the client report the redirect.
    EXPECT_EQ(anthropic.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              QNetworkRequest::ManualRedirectPolicy);
    // Unlike x-api-key above, this header is left out when the key is empty.
    EXPECT_FALSE(httpRequest(url, WireStyle::OpenAi, "").hasRawHeader("Authorization"));
    EXPECT_EQ(httpRequest(url, WireStyle::OpenAi, "sk").rawHeader("Authorization"), "Bearer sk");
    EXPECT_EQ(httpRequest(url, WireStyle::OpenAi, "sk").header(QNetworkRequest::ContentTypeHeader).toString(),
              "application/json");
}

TEST(HttpWire, BodiesWithImagesAndWithoutSystem) {
    // The three bytes "abc" encode to "YWJj" with no padding, which is the data expected in both
    // bodies below.
    const ImageAttachment png{"a.png", "abc", "image/png", {}};
    const QList<ChatMessage> check = {{"user", "hi", {png}}};
    // The image goes before the text in the content array. With no system message, the "system"
    // key is left out altogether instead of being sent empty.
    EXPECT_EQ(
        httpRequestBody(check, WireStyle::Anthropic, "c"),
        R"({"max_tokens":8192,"messages":[{"content":[{"source":{"data":"YWJj","media_type":"image/png",)"
        R"("type":"base64"},"type":"image"},{"text":"hi","type":"text"}],"role":"user"}],"model":"c"})");
    // This style carries the same image as a data URL, with the media type and the base64 text in
    // one string, and sets no max_tokens.
    EXPECT_EQ(
        httpRequestBody(check, WireStyle::OpenAi, "o"),
        R"({"messages":[{"content":[{"image_url":{"url":"data:image/png;base64,YWJj"},"type":"image_url"},)"
        R"({"text":"hi","type":"text"}],"role":"user"}],"model":"o"})");
}

TEST(HttpWire, ReplyTexts) {
    const auto object = [](const char* json) {
        return QJsonDocument::fromJson(json).object();
    };
    // Blocks of another type are skipped, so the texts on either side of the tool_use block join
    // to "ab".
    EXPECT_EQ(httpReplyText(object(R"({"content":[{"type":"text","text":"a"},{"type":"tool_use","id":"x"},)"
                                   R"({"type":"text","text":"b"}]})"),
                            WireStyle::Anthropic),
              "ab");
    // Further choices are ignored; their texts are not joined as the blocks above are.
    EXPECT_EQ(
        httpReplyText(object(R"({"choices":[{"message":{"content":"first"}},{"message":{"content":"2"}}]})"),
                      WireStyle::OpenAi),
        "first");
    EXPECT_EQ(httpReplyText(object(R"({"choices":[]})"), WireStyle::OpenAi), "");
    // An array at the top level turns into an empty object when read as one, so a reply of the
    // wrong shape gives empty text and no error.
    EXPECT_EQ(httpReplyText(object("[]"), WireStyle::Anthropic), "");
}

TEST(HttpWire, FailureTexts) {
    const QJsonObject withMessage = QJsonDocument::fromJson(R"({"error":{"message":"quota"}})").object();
    // The service's own message wins over the network layer's text, which is used when the reply
    // has none.
    EXPECT_EQ(httpFailureText(429, withMessage, "net"), "quota");
    EXPECT_EQ(httpFailureText(500, {}, "net"), "net");
    // Status 0 stands for a request that got no HTTP reply, where the network text is all there is
    // to show.
    EXPECT_EQ(httpFailureText(0, {}, "Connection refused"), "Connection refused");
    // Both ends of the 3xx range are tested. Here the redirect text wins even though the reply has
    // a message, as what helps the user is correcting the base URL.
    for (const int status : {300, 302, 399}) {
        EXPECT_EQ(httpFailureText(status, withMessage, "net"),
                  "The server redirected the request. Enter the final API base URL.");
    }
}
