// The two HTTP wire styles of the model services: where a request goes, its headers and
// body, and the model's text or the failure text of a reply.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include "assistant/chat_message.h"
#include "assistant/provider_profile.h"

namespace graphassistant {

enum class WireStyle { OpenAi, Anthropic };

inline constexpr qint64 httpReplyLimit = 2097152;

WireStyle wireStyle(int provider);
// Provider 0 and 2 have fixed HTTPS roots; provider 1 uses its base URL or the local default.
QString httpBaseUrl(const ProviderProfile& profile);
// The endpoint for the profile, or an empty URL with *error set when the base URL is refused
// (not strictly valid, no host, user information, query or fragment, or a key over plain
// HTTP to anything but the loopback host).
QUrl httpEndpoint(const ProviderProfile& profile, QString* error);
QNetworkRequest httpRequest(const QUrl& endpoint, WireStyle style, const QString& apiKey);
QByteArray httpRequestBody(const QList<ChatMessage>& messages, WireStyle style, const QString& model);
QString httpReplyText(const QJsonObject& body, WireStyle style);
// The text of a failed reply: redirects have their own text, else the body's error message,
// else the network layer's description.
QString httpFailureText(int status, const QJsonObject& body, const QString& networkError);

}  // namespace graphassistant
