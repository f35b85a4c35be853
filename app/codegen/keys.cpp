/*
 * Turns the model's keyframes and expressions into chained call text, and finds the variable that
 * stands for a connection's source. A keyframe goes through keyText, which converts its numbers
 * with numberLiteral and hands the optional fields to appendKeyField; keyListText then lays the
 * finished texts out on one line or several. Expression texts are quoted with stringLiteral first.
 * The source lookup only reads emitter.model and returns pointers into it, so a ConnectionSource
 * must not outlive the model's nodes or a change to them.
 */
#include "codegen/keys.h"

#include "codegen/literals.h"
#include "codegen/number_literals.h"

namespace codegen {

namespace {

constexpr std::size_t kLineLimit = 116;

std::string keyText(const ModelKey& key, Language language) {
    const bool csharp = language == Language::CSharp;
    // An absent field stays empty.
    const auto real = [&](const std::string& number) {
        // Empty text means that the document had no such number. It is passed through unconverted
        // because appendKeyField takes emptiness as the sign to leave the call out.
        return number.empty() ? number : numberLiteral(number, NumberType::Double, language);
    };
    std::string text = csharp ? "new ZvKey(" : "Key(";
    // Time and value are written without a check for emptiness: readKey rejects a key that lacks
    // either number.
    text += real(key.time) + ", " + real(key.value) + ")";
    appendKeyField(text, csharp, "slope", "Slope", real(key.slope));
    appendKeyField(text, csharp, "accel", "Accel", real(key.accel));
    appendKeyField(text, csharp, "inValue", "InValue", real(key.inValue));
    appendKeyField(text, csharp, "inSlope", "InSlope", real(key.inSlope));
    appendKeyField(text, csharp, "inAccel", "InAccel", real(key.inAccel));
    if (key.autoSlope) {
        text += csharp ? ".AutoSlope()" : ".autoSlope()";
    }
    // The function name arrives in upper case and is empty for bezier, which therefore gets no
    // call. With EASEP and parameter 2, C++ gets ".fn(ZV_KEYFRAME_EASEP, 2)" and C# gets
    // ".Fn(ZV_KeyframeFunction.EASEP, 2)".
    if (!key.function.empty()) {
        text += csharp ? ".Fn(ZV_KeyframeFunction." : ".fn(ZV_KEYFRAME_";
        text += key.function;
        if (!key.functionParm.empty()) {
            text += ", " + real(key.functionParm);
        }
        text += ")";
    }
    return text;
}

}  // namespace

void appendKeyField(std::string& key, bool csharp, const char* lowerName, const char* upperName,
                    const std::string& text) {
    if (text.empty()) {
        return;
    }
    key += '.';
    key += csharp ? upperName : lowerName;
    key += '(';
    key += text;
    key += ')';
}

// The keys are rendered before anything is joined, since the choice between one line and several
// depends on their total length. With no keys the result is just head, opening and closing.
std::string keyListText(const Emitter& emitter, const std::string& head, const std::string& opening,
                        const std::vector<ModelKey>& keys, const std::string& closing,
                        const std::string& indent) {
    std::vector<std::string> texts;
    texts.reserve(keys.size());
    // The estimate is larger than the joined text: it adds the indent and 4 more characters, and
    // counts a ", " for the last key too. A list can therefore break slightly before the text
    // itself reaches kLineLimit.
    std::size_t estimate = head.size() + opening.size() + closing.size() + indent.size() + 4;
    for (const ModelKey& key : keys) {
        texts.push_back(keyText(key, emitter.language));
        estimate += texts.back().size() + 2;
    }
    std::string out = head + opening;
    if (estimate <= kLineLimit) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            out += (i ? ", " : "") + texts[i];
        }
        return out + closing;
    }
    // The first key starts on a new line, so blanks at the end of the opening would be left
    // dangling at the end of this one.
    while (!out.empty() && out.back() == ' ') {
        out.pop_back();
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        out += "\n" + indent + "        " + texts[i];
        if (i + 1 < texts.size()) {
            out += ",";
        }
    }
    return out + closing;
}

// One expression is addressed by its component index, while several go into one call as a list.
// Components that hold something else are not written here, except as placeholders between
// expressions.
std::string expressionCall(const Emitter& emitter, const ModelParm& parm) {
    std::vector<std::size_t> components;
    for (std::size_t i = 0; i < parm.values.size(); ++i) {
        if (parm.values[i].kind == ModelValue::Expression) {
            components.push_back(i);
        }
    }
    if (components.empty()) {
        return {};
    }
    const Language language = emitter.language;
    const bool csharp = language == Language::CSharp;
    const std::string name = stringLiteral(parm.name, language);
    const auto expression = [&](std::size_t i) {
        return stringLiteral(parm.values[i].text, language);
    };
    if (components.size() == 1) {
        const std::size_t c = components[0];
        // A lone expression on component 0 needs no index. On component 2 it becomes
        // ".ExprComponent(name, 2, text)" in C# and ".expr(name, 2, text)" elsewhere.
        if (c == 0) {
            return (csharp ? ".Expr(" : ".expr(") + name + ", " + expression(0) + ")";
        }
        return (csharp ? ".ExprComponent(" : ".expr(") + name + ", " + std::to_string(c) + ", " +
               expression(c) + ")";
    }
    const char* none = csharp ? "null" : language == Language::Cpp ? "nullptr" : "nil";
    std::vector<std::string> entries;
    // The position in the list is the component index, so gaps need a placeholder, but the list
    // may stop at the last expression. With expressions on 0 and 2 of four components, C++ gets
    // three entries: the first text, nullptr and the third text.
    for (std::size_t i = 0; i <= components.back(); ++i) {
        entries.push_back(parm.values[i].kind == ModelValue::Expression ? expression(i) : none);
    }
    // C# receives the entries as separate arguments, the other languages as one list literal.
    if (csharp) {
        std::string call = ".Expr(" + name;
        for (const std::string& entry : entries) {
            call += ", " + entry;
        }
        return call + ")";
    }
    return ".expr(" + name + ", " + listLiteral(emitter, entries) + ")";
}

std::vector<std::string> expressionCalls(const Emitter& emitter, const ModelNode& node) {
    std::vector<std::string> calls;
    for (const ModelParm& parm : node.parms) {
        std::string call = expressionCall(emitter, parm);
        if (!call.empty()) {
            calls.push_back(std::move(call));
        }
    }
    return calls;
}

// Three attempts in order: the hinted node, the whole path, then the path as a numbered input of
// its parent. An empty identifier counts as having no name in each of them.
ConnectionSource findConnectionSource(const Emitter& emitter, const std::string& from, std::size_t hint) {
    // Static because the result carries a pointer to the name, which has to stay valid after the
    // return.
    static const std::string root = "obj";
    const SceneModel& model = *emitter.model;
    // With every path once in the index, the hinted node is the one the index gives for its path.
    if (hint < model.nodes.size() && model.nodeIndex.size() == model.nodes.size() &&
        model.nodes[hint].path == from && from != "/obj" && !model.nodes[hint].identifier.empty()) {
        ConnectionSource source;
        source.variable = &model.nodes[hint].identifier;
        source.node = hint;
        return source;
    }
    // Writes to the source only on success, so a failed first attempt leaves nothing behind for
    // the second. For "/obj" the node stays npos.
    const auto named = [&](const std::string& path, ConnectionSource& source) {
        if (path == "/obj") {
            source.variable = &root;
            return true;
        }
        const auto found = model.nodeIndex.find(path);
        if (found == model.nodeIndex.end() || model.nodes[found->second].identifier.empty()) {
            return false;
        }
        source.variable = &model.nodes[found->second].identifier;
        source.node = found->second;
        return true;
    };
    ConnectionSource source;
    if (named(from, source)) {
        return source;
    }
    const std::string tail = pathTail(from);
    // Reached only when the whole path has no name, so a named node whose own name is "3" is
    // preferred to input 3. If the tail is "2" and the parent has a name, the result is the
    // parent's variable with subnetInput 2; "0" and "10" are refused.
    if (tail.size() != 1 || tail[0] < '1' || tail[0] > '9' || !named(parentPath(from), source)) {
        return {};
    }
    source.subnetInput = tail[0] - '0';
    return source;
}

bool resolveConnectionSource(const Emitter& emitter, const std::string& from, std::string& variable,
                             int& subnetInput) {
    // On failure the caller gets an empty variable and a subnetInput of 0, not leftovers from an
    // earlier call.
    const ConnectionSource source = findConnectionSource(emitter, from);
    subnetInput = source.subnetInput;
    variable = source.variable ? *source.variable : std::string();
    return source.variable != nullptr;
}

}  // namespace codegen
