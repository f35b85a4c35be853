/*
 * Builds the messages of a request from copies, so the stored conversation keeps its images and
 * text. The image window runs over the conversation first; repair messages and the system message
 * are then added around it, so neither counts towards the limit or gets trimmed.
 */
#include "assistant/conversation_request.h"

#include <QJsonDocument>

#include "assistant/prompt_texts.h"

namespace graphassistant {

QByteArray compactJson(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString systemText(bool buildRequest, const QJsonObject& context) {
    return baseInstructions() + (buildRequest ? buildInstructions() : askInstructions()) +
           QStringLiteral("\nLive Zorvan context:\n") + QString::fromUtf8(compactJson(context));
}

QList<ChatMessage> applyImageWindow(QList<ChatMessage> messages) {
    qsizetype budget = requestImageLimit;
    for (auto it = messages.rbegin(); it != messages.rend(); ++it) {
        if (it->images.isEmpty()) {
            continue;
        }
        if (it->images.size() <= budget) {
            budget -= it->images.size();
            continue;
        }
        // With a limit of 8, a newest message with 5 images keeps them, the one before with 6
        // keeps its first 3, and older ones with images lose theirs entirely.
        it->images.resize(budget);
        it->content += QStringLiteral("\n[Some earlier images are not included in this request.]");
        budget = 0;
    }
    return messages;
}

QList<ChatMessage> conversationRequest(const QList<ChatMessage>& conversation,
                                       const QList<ChatMessage>& repairMessages, const QJsonObject& context,
                                       bool buildRequest) {
    QList<ChatMessage> request = applyImageWindow(conversation);
    request.append(repairMessages);
    request.prepend({QStringLiteral("system"), systemText(buildRequest, context), {}});
    return request;
}

QList<ChatMessage> connectionCheckRequest() {
    return {{QStringLiteral("user"),
             QStringLiteral("Respond only with the JSON object {\"connected\":true}."),
             {}}};
}

}  // namespace graphassistant
