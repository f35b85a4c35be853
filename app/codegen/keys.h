// Keyframe and expression calls, and how a connection's source is named in the generated code.
#pragma once

#include <string>
#include <vector>

#include "codegen/emitter.h"

namespace codegen {

// Appends ".name(text)" (".Name(text)" for C#) when the field's text is not empty.
void appendKeyField(std::string& key, bool csharp, const char* lowerName, const char* upperName,
                    const std::string& text);

// One keyframe call: head, opening, the keys, closing; one key per line when it does not fit.
std::string keyListText(const Emitter& emitter, const std::string& head, const std::string& opening,
                        const std::vector<ModelKey>& keys, const std::string& closing,
                        const std::string& indent);

// The expression call of a parameter; "" when no component holds an expression.
std::string expressionCall(const Emitter& emitter, const ModelParm& parm);

// The variable that names a connection's source, or a subnetwork (`subnetInput` 1 to 9) whose
// input it is; false when the source has no name in the generated code.
bool resolveConnectionSource(const Emitter& emitter, const std::string& from, std::string& variable,
                             int& subnetInput);

}  // namespace codegen
