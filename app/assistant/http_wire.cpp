/*
 * Translates between chat messages and the JSON of two HTTP services. The provider number selects
 * the wire style, and that style then decides the endpoint path, the key header, the body layout
 * and where the reply text is found. A base URL is checked before a path is added to it, so a
 * refused one never yields an endpoint. Everything here works on its arguments alone and sends
 * nothing itself.
 */
#include "assistant/http_wire.h"

#include <QJsonArray>

#include "assistant/image_content.h"

namespace graphassistant {

namespace {

bool isLoopbackHost(const QString& host) {
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1") ||
           host == QLatin1String("::1");
}

bool isAcceptedBaseUrl(const QUrl& url, const QString& apiKey) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment()) {
        return false;
    }
    const QString scheme = url.scheme();
    if (scheme == QLatin1String("https")) {
        return true;
    }
    // Plain HTTP is accepted without a key for any host, but with a key only for the three
    // loopback names, because the key travels in a header that HTTP does not encrypt.
    return scheme == QLatin1String("http") && (apiKey.isEmpty() || isLoopbackHost(url.host()));
}

}  // namespace

WireStyle wireStyle(int provider) {
    return provider == anthropicProvider ? WireStyle::Anthropic : WireStyle::OpenAi;
}

QString httpBaseUrl(const ProviderProfile& profile) {
    if (profile.provider == localProvider) {
        return profile.baseUrl.isEmpty() ? defaultLocalBaseUrl() : profile.baseUrl;
    }
    return profile.provider == anthropicProvider ? QStringLiteral("https://api.anthropic.com/v1")
                                                 : QStringLiteral("https://api.openai.com/v1");
}

QUrl httpEndpoint(const ProviderProfile& profile, QString* error) {
    QUrl url(httpBaseUrl(profile), QUrl::StrictMode);
    if (!isAcceptedBaseUrl(url, profile.apiKey)) {
        *error = QObject::tr("Enter a valid server URL. API keys require HTTPS except on localhost.");
        return {};
    }
    QString path = url.path(QUrl::FullyDecoded);
    // One trailing slash is dropped, so a base path of "/v1/" or "/v1" leads to the same
    // "/v1/chat/completions".
    if (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    path += wireStyle(profile.provider) == WireStyle::Anthropic ? QStringLiteral("/messages")
                                                                : QStringLiteral("/chat/completions");
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

QNetworkRequest httpRequest(const QUrl& endpoint, WireStyle style, const QString& apiKey) {
    QNetworkRequest request(endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // Redirects are not followed, so the key header goes only to the checked endpoint. A 3xx
    // status comes back as the reply and gets its own text in httpFailureText.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (style == WireStyle::Anthropic) {
        request.setRawHeader("anthropic-version", "2023-06-01");
        request.setRawHeader("x-api-key", apiKey.toUtf8());
    } else if (!apiKey.isEmpty()) {
        request.setRawHeader("Authorization", "Bearer " + apiKey.toUtf8());
    }
    return request;
}

QByteArray httpRequestBody(const QList<ChatMessage>& messages, WireStyle style, const QString& model) {
    const bool anthropic = style == WireStyle::Anthropic;
    // A size estimate for the writer: one UTF-16 unit takes at most three bytes in UTF-8, and 64
    // covers the surrounding JSON. A model name of 10 characters counts as 94.
    qsizetype expected = model.size() * 3 + 64;
    const ChatMessage* system = nullptr;
    for (const ChatMessage& message : messages) {
        expected += imageContentSize(message);
        // The Anthropic style takes the system text as a top-level field, not as a message. With
        // several system messages the last one is kept, while the loop below leaves all of them
        // out of the array.
        if (anthropic && message.role == QLatin1String("system")) {
            system = &message;
        }
    }
    JsonWriter writer(expected);
    writer.beginObject();
    if (anthropic) {
        writer.key("max_tokens").number(8192);
    }
    writer.key("messages").beginArray();
    for (const ChatMessage& message : messages) {
        if (anthropic && message.role == QLatin1String("system")) {
            continue;
        }
        writer.beginObject().key("content");
        if (message.images.isEmpty()) {
            writer.text(message.content);
        } else {
            imageContent(writer, message, anthropic);
        }
        writer.key("role").text(message.role);
        writer.endObject();
    }
    writer.endArray();
    writer.key("model").text(model);
    if (system != nullptr) {
        writer.key("system").text(system->content);
    }
    writer.endObject();
    return writer.take();
}

QString httpReplyText(const QJsonObject& body, WireStyle style) {
    if (style == WireStyle::Anthropic) {
        // The reply text may be split over several content parts, which are joined in order. Parts
        // without a text string add nothing.
        QString text;
        for (const QJsonValue& part : body.value("content").toArray()) {
            text += part.toObject().value("text").toString();
        }
        return text;
    }
    const QJsonArray choices = body.value("choices").toArray();
    if (choices.isEmpty()) {
        return {};
    }
    return choices.first().toObject().value("message").toObject().value("content").toString();
}

QString httpFailureText(int status, const QJsonObject& body, const QString& networkError) {
    if (status >= 300 && status <= 399) {
        return QObject::tr("The server redirected the request. Enter the final API base URL.");
    }
    // A body that is not JSON arrives here as an empty object, so the lookup gives an empty
    // message and the network layer's text is used.
    const QString message = body.value("error").toObject().value("message").toString();
    return message.isEmpty() ? networkError : message;
}

}  // namespace graphassistant
