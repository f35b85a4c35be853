// Keyframe and expression calls, and how a connection's source is named in the generated code.
#pragma once

#include <cstddef>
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

// The expression calls of a node's parameters, in parameter order.
std::vector<std::string> expressionCalls(const Emitter& emitter, const ModelNode& node);

// How the generated code names a connection's source: `variable` (nullptr when it has no name),
// the node whose declaration that variable needs (npos for "/obj"), and the subnetwork input
// (1 to 9) when the source is one, else 0.
struct ConnectionSource {
    static constexpr std::size_t npos = std::size_t(-1);
    const std::string* variable = nullptr;
    std::size_t node = npos;
    int subnetInput = 0;
};

// `hint` is a node to try before the path lookup (a chain's source is mostly the node before).
ConnectionSource findConnectionSource(const Emitter& emitter, const std::string& from,
                                      std::size_t hint = ConnectionSource::npos);

// The variable that names a connection's source, or a subnetwork (`subnetInput` 1 to 9) whose
// input it is; false when the source has no name in the generated code.
bool resolveConnectionSource(const Emitter& emitter, const std::string& from, std::string& variable,
                             int& subnetInput);

}  // namespace codegen
