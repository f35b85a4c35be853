/*
 * Accepts plain or TLS connections on a system-chosen port, gathers each socket's bytes until a
 * whole request has arrived, records it, then writes the next queued reply and closes. Everything
 * runs from Qt signals, so a test must keep its event loop turning and should enqueue replies
 * before the request comes in.
 */
#include "app/assistant/support/loopback_http_server.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpSocket>

LoopbackHttpServer::LoopbackHttpServer(const QByteArray& certificatePem, const QByteArray& keyPem) {
    if (certificatePem.isEmpty()) {
        server = new QTcpServer(this);
        connect(server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket* socket = server->nextPendingConnection()) {
                accept(socket);
            }
        });
    } else {
        auto* tls = new QSslServer(this);
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificate(QSslCertificate(certificatePem));
        // The key is read as RSA, so the PEM given must hold an RSA key.
        configuration.setPrivateKey(QSslKey(keyPem, QSsl::Rsa));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(configuration);
        connect(tls, &QSslServer::pendingConnectionAvailable, this, [this, tls] {
            while (QTcpSocket* socket = tls->nextPendingConnection()) {
                accept(socket);
            }
        });
        server = tls;
    }
    server->listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer() {
    server->close();
}

QString LoopbackHttpServer::baseUrl(const QString& scheme) const {
    return QStringLiteral("%1://127.0.0.1:%2/v1").arg(scheme).arg(port());
}

void LoopbackHttpServer::accept(QTcpSocket* socket) {
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Buffers are keyed by socket address, which a later socket may reuse; removing the entry
    // stops old bytes from leaking into a new request.
    connect(socket, &QObject::destroyed, this, [this, socket] { buffers.remove(socket); });
}

void LoopbackHttpServer::readFrom(QTcpSocket* socket) {
    const QByteArray more = socket->readAll();
    bytesReceived += more.size();
    QByteArray& buffer = buffers[socket];
    buffer += more;
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        // A request may come in several pieces, so the bytes stay buffered until the blank line
        // that ends the headers is seen.
        return;
    }
    RecordedRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
    request.method = start.value(0);
    request.path = start.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.insert(lines[i].left(colon).trimmed().toLower(),
                                   lines[i].mid(colon + 1).trimmed());
        }
    }
    const qsizetype length = request.headers.value("content-length").toLongLong();
    // Without a Content-Length the length is 0 and the headers are enough. With headerEnd at 50
    // and a length of 10, the request is complete at 64 bytes.
    if (buffer.size() < headerEnd + 4 + length) {
        return;
    }
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();
    requests.append(request);

    // Once the queue is empty, the answer is the default 200 with an empty body.
    const CannedReply reply = replies.isEmpty() ? CannedReply{} : replies.takeFirst();
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reply.reason + "\r\n";
    out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    for (const auto& [name, value] : reply.headers) {
        out += name + ": " + value + "\r\n";
    }
    out += "Connection: close\r\n\r\n" + reply.body;
    socket->write(out);
    // Closing waits until the pending reply has been written, so the client still gets all of it.
    socket->disconnectFromHost();
}
