#include "codegen/scene_code.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "codegen/emitter.h"
#include "codegen/identifiers.h"
#include "codegen/path_index.h"

namespace codegen {

namespace {

// The identifier that a node takes when its name is used: its network's name joined to it.
std::string qualifiedIdentifier(const ModelNode& node) {
    return makeIdentifier(pathTail(node.parent) + "_" + node.name);
}

// Gives every node an identifier that no earlier node has: its name, else its network's name joined
// to it, else that with a counter that continues where the same base stopped.
void assignIdentifiers(SceneModel& model) {
    std::vector<ModelNode>& nodes = model.nodes;
    // The nodes by identifier. The views point into the nodes' identifiers, which stay in place
    // while the nodes do.
    PathIndex used;
    used.reserve(nodes.size());
    std::unordered_map<std::string, int> nextCounter;
    // Candidates are made ahead of their node, so that the slots of the table they are looked up
    // in load meanwhile: the name two nodes ahead, the joined name one node ahead when its name is
    // used by then.
    const auto nameAhead = [&](std::size_t i) {
        if (i < nodes.size()) {
            nodes[i].identifier = makeIdentifier(nodes[i].name);
            used.prefetch(nodes[i].identifier);
        }
    };
    nameAhead(0);
    nameAhead(1);
    std::string base;
    std::string nextBase;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        ModelNode& node = nodes[i];
        nameAhead(i + 2);
        base.swap(nextBase);
        nextBase.clear();
        if (i + 1 < nodes.size() && used.find(nodes[i + 1].identifier) != used.end()) {
            nextBase = qualifiedIdentifier(nodes[i + 1]);
            used.prefetch(nextBase);
        }
        if (used.find(node.identifier) == used.end()) {
            used[node.identifier] = i;
            continue;
        }
        if (base.empty()) {
            base = qualifiedIdentifier(node);
        }
        std::string candidate = base;
        if (used.find(candidate) != used.end()) {
            int& k = nextCounter.try_emplace(base, 2).first->second;
            // A counter can complete a reserved name (M_SQRT1 and 2 make a macro).
            do {
                candidate = base + "_" + std::to_string(k++);
            } while (used.find(candidate) != used.end() || isReservedIdentifier(candidate));
        }
        node.identifier = std::move(candidate);
        used[node.identifier] = i;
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
        CppSwiftEmitter emitter(&model, language);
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
