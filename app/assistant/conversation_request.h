// Assembles the message list of one model request: the system message (instructions of
// the mode and the live context), the kept conversation within the image window, then
// the messages of a running build repair.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include "assistant/chat_message.h"

namespace graphassistant {

inline constexpr int requestImageLimit = 8;
inline constexpr int conversationRequestTimeoutMs = 900000;
inline constexpr int connectionCheckTimeoutMs = 45000;

// Compact JSON with members in ascending key order, UTF-8.
QByteArray compactJson(const QJsonObject& object);
QString systemText(bool buildRequest, const QJsonObject& context);
// Keeps at most eight images counted from the newest message backwards; a message that
// loses images gets a note appended to its content.
QList<ChatMessage> applyImageWindow(QList<ChatMessage> messages);
QList<ChatMessage> conversationRequest(const QList<ChatMessage>& conversation,
                                       const QList<ChatMessage>& repairMessages, const QJsonObject& context,
                                       bool buildRequest);
// The connection check: one user message asking for {"connected":true}, nothing else.
QList<ChatMessage> connectionCheckRequest();

}  // namespace graphassistant
