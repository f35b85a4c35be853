// A message with images as the content parts of the two wire styles.
#pragma once

#include <QJsonArray>

#include "assistant/chat_message.h"

namespace graphassistant {

// One Base64 image part per image in attachment order (Anthropic "image" with a base64
// source, or OpenAI "image_url" with a data URL), then the message's text part.
QJsonArray imageContent(const ChatMessage& message, bool anthropicStyle);

}  // namespace graphassistant
