// Posts one request list to an HTTP model service and reports the model's text or a
// failure, exactly once per request unless it is cancelled first.
#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <functional>

#include "assistant/chat_message.h"
#include "assistant/http_wire.h"
#include "assistant/provider_profile.h"

class QNetworkReply;

namespace graphassistant {

class HttpClient : public QObject {
public:
    explicit HttpClient(QObject* parent = nullptr);

    std::function<void(const QString&)> complete;
    std::function<void(const QString&)> fail;

    // A refused base URL fails at once; everything else is reported from the event loop.
    void requestHttp(const QList<ChatMessage>& messages, const ProviderProfile& profile);
    // Posts a prepared request; the reply is read in the given style.
    void send(const QNetworkRequest& request, const QByteArray& body, WireStyle style);
    // Disconnects and aborts the request in flight; nothing is reported for it.
    void cancel();
    bool inFlight() const { return reply != nullptr; }

private:
    void guardSize();
    void finished(WireStyle style);

    QNetworkAccessManager network;
    QNetworkReply* reply = nullptr;
};

}  // namespace graphassistant
