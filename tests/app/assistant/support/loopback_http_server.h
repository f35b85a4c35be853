// A one-request-per-connection HTTP server on 127.0.0.1 (port 0) that records what it
// receives and answers with canned replies, in order; optionally over TLS.
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QSslServer>
#include <QString>
#include <QTcpServer>

struct RecordedRequest {
    QByteArray method;
    QByteArray path;
    QMap<QByteArray, QByteArray> headers;  // names in lower case
    QByteArray body;
};

struct CannedReply {
    int status = 200;
    QByteArray reason = "OK";
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

class LoopbackHttpServer : public QObject {
public:
    // With a certificate and key (PEM) the server speaks TLS only.
    explicit LoopbackHttpServer(const QByteArray& certificatePem = {}, const QByteArray& keyPem = {});
    ~LoopbackHttpServer() override;

    void enqueue(const CannedReply& reply) { replies.append(reply); }
    quint16 port() const { return server->serverPort(); }
    QString baseUrl(const QString& scheme = QStringLiteral("http")) const;

    QList<RecordedRequest> requests;
    // Bytes read from clients, decrypted when over TLS.
    qint64 bytesReceived = 0;

private:
    void accept(QTcpSocket* socket);
    void readFrom(QTcpSocket* socket);

    QTcpServer* server = nullptr;
    QList<CannedReply> replies;
    QMap<QTcpSocket*, QByteArray> buffers;
};
