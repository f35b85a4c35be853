// Strips what models wrap around their JSON: a leading <think> reasoning block and a
// code fence (optionally labelled json) around the whole text.
#pragma once

#include <QString>

namespace graphassistant {

// Trims the text, drops a leading "<think>…</think>" block with the white space after it,
// and returns the inside of a fence that spans the whole rest, else the rest itself.
// One linear pass: the result equals that of the expressions
// "^<think>[\s\S]*?</think>\s*" and "^```(?:json)?\s*([\s\S]*?)\s*```$" (case-insensitive).
QString cleanModelReply(const QString& reply);

}  // namespace graphassistant
