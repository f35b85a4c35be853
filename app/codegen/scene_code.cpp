#include "codegen/scene_code.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "codegen/emitter.h"
#include "codegen/identifiers.h"

namespace codegen {

namespace {

// Gives every node an identifier that no earlier node has: its name, else its network's name joined
// to it, else that with a counter that continues where the same base stopped.
void assignIdentifiers(SceneModel& model) {
    // The views point into the nodes' identifiers, which stay in place while the nodes do.
    std::unordered_set<std::string_view> used;
    std::unordered_map<std::string, int> nextCounter;
    used.reserve(model.nodes.size() * 2);
    for (ModelNode& node : model.nodes) {
        node.identifier = makeIdentifier(node.name);
        if (used.insert(node.identifier).second) {
            continue;
        }
        const std::string base = makeIdentifier(pathTail(node.parent) + "_" + node.name);
        std::string candidate = base;
        if (used.count(candidate)) {
            int& k = nextCounter.try_emplace(base, 2).first->second;
            do {
                candidate = base + "_" + std::to_string(k++);
            } while (used.count(candidate));
        }
        node.identifier = std::move(candidate);
        used.insert(node.identifier);
    }
}

}  // namespace

const char* languageName(Language language) {
    switch (language) {
        case Language::Cpp:
            return "C++";
        case Language::CSharp:
            return "C#";
        case Language::Swift:
            return "Swift";
    }
    return "";
}

SceneCodeResult generateSceneCode(const std::string& document, Language language,
                                  const std::string& sceneName) {
    SceneCodeResult result;
    SceneModel model;
    if (!readSceneModel(document, model, result.error)) {
        return result;
    }
    assignIdentifiers(model);
    // The code is about as long as the document, with the fixed texts on top.
    const std::size_t capacity = document.size() + 65536;
    const std::string name = sceneName.empty() ? std::string("ZorvanScene") : sceneName;
    if (language == Language::Cpp || language == Language::Swift) {
        std::ostringstream out = reservedStream(capacity);
        DemoEmitter emitter(&model, language);
        emitter.emit(out, name);
        result.code = std::move(out).str();
    } else if (language == Language::CSharp) {
        std::ostringstream out = reservedStream(capacity);
        CsEmitter emitter(&model);
        emitter.emit(out, name);
        result.code = std::move(out).str();
    }
    result.warnings = std::move(model.warnings);
    result.ok = true;
    return result;
}

}  // namespace codegen
