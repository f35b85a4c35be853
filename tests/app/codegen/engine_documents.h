// Graph documents as the engine writes them, and their nodes by path for comparison.
#pragma once

#include <zorvan.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstring>
#include <string>

namespace codegentest {

// The engine's document after loading the text into a new session.
inline std::string engineDocument(const std::string& text) {
    int32_t session = -1;
    zvCreateSession(&session);
    std::string saved;
    if (zvLoadGraphString(uint32_t(session), text.c_str(), 0) == ZV_RESULT_SUCCESS) {
        int32_t length = 0;
        zvGetGraphStringBufLength(uint32_t(session), &length);
        saved.resize(std::size_t(length));
        zvGetGraphString(uint32_t(session), saved.data(), length);
        saved.resize(std::strlen(saved.c_str()));
    }
    zvCloseSession(uint32_t(session));
    return saved;
}

// The time and timeline members of a document, as compact JSON.
inline std::string timelineOf(const std::string& document) {
    const QJsonObject root = QJsonDocument::fromJson(QByteArray::fromStdString(document)).object();
    const QJsonObject members{{"time", root.value("time")}, {"timeline", root.value("timeline")}};
    return QJsonDocument(members).toJson(QJsonDocument::Compact).toStdString();
}

// The nodes of a document by path, without the Render flag, which has no call (the warnings say so).
inline QJsonObject nodesByPath(const std::string& document) {
    QJsonObject byPath;
    for (const QJsonValue& node :
         QJsonDocument::fromJson(QByteArray::fromStdString(document)).object().value("nodes").toArray()) {
        QJsonObject entry = node.toObject();
        QJsonObject flags = entry.value("flags").toObject();
        flags.remove("render");
        if (flags.isEmpty()) {
            entry.remove("flags");
        } else {
            entry.insert("flags", flags);
        }
        byPath.insert(entry.value("path").toString(), entry);
    }
    return byPath;
}

}  // namespace codegentest
