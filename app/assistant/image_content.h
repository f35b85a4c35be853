// A message with images as the content parts of the two wire styles.
#pragma once

#include "assistant/chat_message.h"
#include "assistant/wire_json.h"

namespace graphassistant {

// One Base64 image part per image in attachment order (Anthropic "image" with a base64
// source, or OpenAI "image_url" with a data URL), then the message's text part, written as
// elements of the array being written.
void imageContentParts(JsonWriter& writer, const ChatMessage& message, bool anthropicStyle);
// The same parts as a JSON array of their own.
void imageContent(JsonWriter& writer, const ChatMessage& message, bool anthropicStyle);
// About the bytes that the message's content parts take.
qsizetype imageContentSize(const ChatMessage& message);

}  // namespace graphassistant
