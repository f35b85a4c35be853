/*
 * Sends one request at a time and hands its outcome to either the complete or the fail callback.
 * requestHttp prepares the request, send posts it, guardSize watches the body while it grows, and
 * finished reads it. The shared reply pointer marks the request in flight, so the earlier one must
 * have ended or been cancelled before the next send.
 */
#include "assistant/http_client.h"

#include <QJsonDocument>
#include <QNetworkReply>

namespace graphassistant {

HttpClient::HttpClient(QObject* parent) : QObject(parent), network(this) {}

void HttpClient::requestHttp(const QList<ChatMessage>& messages, const ProviderProfile& profile) {
    QString error;
    const QUrl endpoint = httpEndpoint(profile, &error);
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    const WireStyle style = wireStyle(profile.provider);
    send(httpRequest(endpoint, style, profile.apiKey), httpRequestBody(messages, style, profile.model),
         style);
}

void HttpClient::send(const QNetworkRequest& request, const QByteArray& body, WireStyle style) {
    reply = network.post(request, body);
    connect(reply, &QNetworkReply::readyRead, this, &HttpClient::guardSize);
    connect(reply, &QNetworkReply::finished, this, [this, style] { finished(style); });
}

void HttpClient::cancel() {
    if (!reply) {
        return;
    }
    // Abort emits finished at once, so reply is cleared and this object disconnected first;
    // otherwise finished would run for a cancelled request.
    QNetworkReply* cancelled = reply;
    reply = nullptr;
    cancelled->disconnect(this);
    cancelled->abort();
    cancelled->deleteLater();
}

void HttpClient::guardSize() {
    // Unread bytes stay buffered until finished, so bytesAvailable counts the whole body received
    // so far.
    if (reply && reply->bytesAvailable() > httpReplyLimit) {
        cancel();
        fail(tr("The provider response exceeded the size limit."));
    }
}

void HttpClient::finished(WireStyle style) {
    QNetworkReply* done = reply;
    // Cleared before the callbacks, so that one of them may start the next request.
    reply = nullptr;
    done->deleteLater();
    const int status = done->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QJsonObject body = QJsonDocument::fromJson(done->readAll()).object();
    if (status < 200 || status > 299 || done->error() != QNetworkReply::NoError) {
        fail(httpFailureText(status, body, done->errorString()));
        return;
    }
    complete(httpReplyText(body, style));
}

}  // namespace graphassistant
