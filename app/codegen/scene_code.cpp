#include "codegen/scene_code.h"

#include <bit>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "codegen/emitter.h"
#include "codegen/identifiers.h"

namespace codegen {

namespace {

// Non-empty texts in one table of views, open addressed: nothing is allocated per text.
class TextSet {
public:
    // Room for `count` texts at most.
    explicit TextSet(std::size_t count) : slots_(std::bit_ceil(count * 2 + 16)) {}

    bool contains(std::string_view text) const { return !slots_[slotOf(text, hashOf(text))].second.empty(); }
    void insert(std::string_view text) {
        const std::size_t hash = hashOf(text);
        slots_[slotOf(text, hash)] = {hash, text};
    }

private:
    static std::size_t hashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

    // The texts of others are compared only when their hashes agree.
    std::size_t slotOf(std::string_view text, std::size_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        std::size_t slot = hash & mask;
        while (!slots_[slot].second.empty() && (slots_[slot].first != hash || slots_[slot].second != text)) {
            slot = (slot + 1) & mask;
        }
        return slot;
    }

    // Each text with its hash; an empty view marks a free slot.
    std::vector<std::pair<std::size_t, std::string_view>> slots_;
};

// Gives every node an identifier that no earlier node has: its name, else its network's name joined
// to it, else that with a counter that continues where the same base stopped.
void assignIdentifiers(SceneModel& model) {
    // The views point into the nodes' identifiers, which stay in place while the nodes do; an
    // identifier is never empty.
    TextSet used(model.nodes.size());
    std::unordered_map<std::string, int> nextCounter;
    for (ModelNode& node : model.nodes) {
        node.identifier = makeIdentifier(node.name);
        if (!used.contains(node.identifier)) {
            used.insert(node.identifier);
            continue;
        }
        const std::string base = makeIdentifier(pathTail(node.parent) + "_" + node.name);
        std::string candidate = base;
        if (used.contains(candidate)) {
            int& k = nextCounter.try_emplace(base, 2).first->second;
            do {
                candidate = base + "_" + std::to_string(k++);
            } while (used.contains(candidate));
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
