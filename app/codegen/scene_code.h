// Source code that rebuilds a node network through the engine API, from its graph document.
#pragma once

#include <string>
#include <vector>

namespace codegen {

enum class Language : int { Cpp = 0, CSharp = 1, Swift = 2 };

// "C++", "C#" or "Swift"; "" for any other value.
const char* languageName(Language language);

struct SceneCodeResult {
    bool ok = false;
    std::string code;
    std::string error;
    std::vector<std::string> warnings;
};

// Reads the graph document and writes the scene in the language; never throws for bad input.
SceneCodeResult generateSceneCode(const std::string& document, Language language,
                                  const std::string& sceneName);

}  // namespace codegen
